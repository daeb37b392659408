// The first menu, the three family menus, help and the options screen.
#pragma once

#include <cstdint>

struct region {
    int16_t id, x1, y1, x2, y2;
};

extern const region choose_regions[7];
extern const region pattern_regions[5];
extern const region clear_regions[5];
extern const region threed_regions[5];
extern const region option_rows[6];

// Position of the first record that strictly contains (x, y), or n.
int16_t hit_region(const region *table, int16_t n, int16_t x, int16_t y);
int16_t hit_option_row(int16_t x, int16_t y);

void choose_kind();
int16_t pattern_menu();
int16_t clear_menu();
int16_t threed_menu();
void show_menu_picture(const char *name);
void show_help();
void options_screen();
void draw_options_screen();
void draw_sounds_value();
void draw_difficulty_value();
void draw_timer_value();
