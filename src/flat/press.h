// The flat press rule: a press toggles every cell its shape's offsets reach.
#pragma once

#include <cstdint>

// Applies the offset list of shape s at (col, row). A non-zero redraw shows
// every toggled cell on the screen as soon as it flips.
void press_cell(int16_t col, int16_t row, int16_t s, int16_t redraw);
// Flips one cell; positions that are no cell of the board are ignored.
void toggle_cell(int16_t col, int16_t row, int16_t redraw);
