// Test seam of the menus: the regions they compare clicks with, for the
// tests to click them. The game reaches the menus through shell/menus.h.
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
// The id of the option row under (x, y), or 6.
int16_t hit_option_row(int16_t x, int16_t y);
// The regions that do nothing, as bits: the first menu's region 3, the
// options' rows 3 and 4. The arrows pass them by.
constexpr uint16_t choose_dead_regions = 1u << 3;
constexpr uint16_t option_dead_rows = 1u << 3 | 1u << 4;
// The arrows go from choice to choice: the centres of the regions but the dead.
void aim_at_regions(const region *table, int16_t n, uint16_t dead);
// Draws the options screen with the current values and shows it.
void draw_options_screen();
