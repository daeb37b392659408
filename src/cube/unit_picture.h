// The unit pictures that cube boards are drawn with, and where each unit puts
// the sprite of a cell.
#pragma once

#include <cstdint>

constexpr int unit_count = 14;
constexpr int16_t sprite_side = 40;  // lit sprite at (0, 0), dark at (40, 0)

// Sprite corner of cell (i, j, k): x0 + i*ix + j*jx + k*kx, likewise y.
struct unit_record {
    int16_t x0, y0;
    int16_t ix, iy;
    int16_t jx, jy;
    int16_t kx, ky;
    int16_t drawn_for;  // the cube size the picture was made for
    int16_t end;        // always 0
};

extern const unit_record unit_projection[unit_count];

void cell_position(const unit_record &unit, int16_t i, int16_t j, int16_t k, int16_t *x, int16_t *y);

// "unit4.lbm" for unit 0 up to "unit17.lbm" for unit 13.
void unit_picture_name(int16_t unit, char *name);
// The unit picture of cube_state.unit into sprite_sheet, then a fresh tint.
void load_unit_picture();
// A random hue for palette entries 16-127, taken from their green level.
void tint_unit_palette(uint8_t *palette);
