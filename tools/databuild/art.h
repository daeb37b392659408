// Pieces the screens share: the menu palette, the night-sky background,
// panels behind the choices, small boards pressed with the real shapes and
// small cubes drawn with the real unit sprites.
#pragma once

#include "canvas.h"
#include "sources.h"

// Fixed entries of the menu palette.
enum menu_colour : int {
    shadow_colour = 3,
    gold_colour = 4,
    cyan_colour = 5,
    orange_colour = 6,
    red_colour = 7,
    green_colour = 8,
    blue_colour = 9,
    pale_colour = 10,
    panel_colour = 11,
    border_colour = 12,
    dim_colour = 13,
    well_colour = 14,  // behind a shape diagram
};
constexpr int sky_first = 16, sky_count = 48;
// Six ramps of 32 entries from 64 on, dark to light; the last one is grey.
constexpr int ramp_count = 32;
constexpr int ramp_first(int n) { return 64 + 32 * n; }

void menu_palette(picture &pic);
void set_ramp_hue(picture &pic, int ramp, rgb dark, rgb light);
void draw_sky(picture &pic, uint32_t seed);

// A menu region given in mouse units (two a pixel column), as pixels.
struct rect {
    int x, y, w, h;
};
rect region_rect(int x1, int y1, int x2, int y2);
// The panel lies on the region's border: the border belongs to no region.
void draw_panel(picture &pic, rect r);

// A small flat board: cols x rows cells, lit cells in their ramp's
// gradient, dark cells black, a white outline round the board.
struct flat_preview {
    int cols = 4, rows = 4;
    int ramp[16][16] = {};
    int shape[16][16] = {};
    bool lit[16][16] = {};
};
void start_flat_preview(flat_preview &b, int cols, int rows, int shape, int ramp);
// A press with the shape the cell carries, as the game toggles it.
void press_flat_preview(flat_preview &b, const art_sources &src, int col, int row);
// The pressed cell, when given, is framed in white.
void draw_flat_preview(picture &pic, const flat_preview &b, int x, int y, int cell, int pressed_col = -1,
                       int pressed_row = -1);
// A shape as a small diagram: the cells it toggles round the pressed cell.
constexpr int shape_icon_size = 19;
void draw_shape_icon(picture &pic, const art_sources &src, int shape, int x, int y, int ramp);
// The mouse pointer's arrow with its tip at (x, y).
void draw_pointer(picture &pic, int x, int y);

// A small cube: the unit's sprites composed as the game does, then shrunk
// into r; lit cells take the ramp of their cell, dark cells the grey ramp.
struct cube_preview {
    int unit = 0, size = 3;
    unsigned char lit[6][6][6] = {};
    int ramp[6][6][6] = {};
};
void start_cube_preview(cube_preview &c, int unit, int ramp);
void draw_cube_preview(picture &pic, const cube_preview &c, rect r);

// A shaded ball from the grey ramp, for decoration.
void draw_ball(picture &pic, double cx, double cy, double radius, int ramp);

// A heading: caption letters at scale, each row coloured down the ramp,
// outlined and with a drop shadow, centred on cx.
void draw_heading(picture &pic, const art_sources &src, const std::string &text, int cx, int y, int scale, int ramp);
// A floor of cells running away from the viewer, some lit, some dark,
// between rows top and bottom of the picture.
void draw_cell_floor(picture &pic, int top, int bottom, int ramp, uint32_t seed);
