// The off-screen buffers, present for the whole run and zero at start.
#pragma once

#include <cstdint>

constexpr int screen_width = 320;
constexpr int screen_height = 200;
constexpr int picture_size = screen_width * screen_height;  // 64000
constexpr int palette_size = 768;

extern uint8_t work_picture[picture_size];
extern uint8_t picture_palette[palette_size];
extern uint8_t board_palette[palette_size];
extern uint8_t lit_image[picture_size];
extern uint8_t unlit_image[picture_size];
extern uint8_t glyph_sheet[picture_size];
extern uint8_t glyph_palette[palette_size];

// Cube boards reuse the flat boards' two images.
inline uint8_t (&sprite_sheet)[picture_size] = lit_image;
inline uint8_t (&pick_buffer)[picture_size] = unlit_image;
