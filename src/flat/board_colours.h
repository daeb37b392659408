// The colour scheme of a flat board: three random corner colours spread as a
// gradient over the cells, in lit_image and board_palette.
#pragma once

#include <cstdint>

// Red, green, blue, each 0-255 (four times the display's scale).
struct corner_colour {
    int16_t c[3];
};

// The colour grid covers 15 columns by 15 rows, entries 16-240.
constexpr int colour_grid = 15;
constexpr int first_cell_colour = 16;

// Three draws, red first; a corner too dark in red and green is drawn again.
void draw_corner(corner_colour &k);
// Brings Q + S - P into 0-255 for every component, drawing only where needed.
void correct_corners(corner_colour &p, corner_colour &q, corner_colour &s);
// The palette index that a cell shows when lit.
uint8_t cell_colour_index(int16_t col, int16_t row);
// Every cell's rectangle of lit_image filled with its palette index.
void fill_lit_image();
// Entries 0-240 of board_palette: black, white, then the gradient.
void build_board_palette(const corner_colour &p, const corner_colour &q, const corner_colour &s);
// High contrast: the gradient lifted well clear of the dark cells' black.
void raise_board_contrast();
// Draws the corners, fills lit_image, builds and loads board_palette.
void set_board_colours();
