// Putting whole pictures on the screen, the opening fade and the fixed screens.
#pragma once

#include <cstdint>

void copy_to_screen(const uint8_t *pixels);
void show_picture(const uint8_t *pixels, const uint8_t *palette);
void update_picture(const uint8_t *pixels, const uint8_t *palette);
void opening_fade();
void show_logo();
void show_title();
void show_credits();
void show_time_up();
