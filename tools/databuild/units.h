// The fourteen looks of a cube cell (unit4.lbm ... unit17.lbm), drawn with
// the game's own projections (cube/unit_projection.h).
#pragma once

#include "canvas.h"
#include "cube/unit_projection.h"

constexpr int sprite_size = 40;
constexpr int lit_first = 16, lit_count = 112;     // tinted by the game from green
constexpr int dark_first = 128, dark_count = 128;  // kept as they are

extern const char *const unit_look_names[unit_count];

// The unit picture: lit sprite at (0, 0), dark sprite at (40, 0).
void make_unit_picture(int unit, picture &pic);

// A board as the game composes it: cells in i, j, k order, lit or dark.
// lit(i, j, k) is read from the array [6][6][6].
void compose_cube(const picture &unit_pic, int unit, int size, const unsigned char lit[6][6][6], picture &out);
