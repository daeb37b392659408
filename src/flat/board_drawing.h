// Drawing flat cells and boards, and the clearing done at board set-up.
#pragma once

#include <cstdint>

// Copy the cell's rectangle from lit_image or unlit_image into the
// destination (work_picture or the screen); the pointer is not touched.
void draw_cell_lit(int16_t col, int16_t row, uint8_t *destination);
void draw_cell_dark(int16_t col, int16_t row, uint8_t *destination);
// Composes outline, cells and level counter in work_picture and shows it.
void draw_flat_board();
void clear_unlit_image();
void clear_buffer(uint8_t *buffer);
// The screen goes black, with the pointer hidden meanwhile.
void clear_screen();
