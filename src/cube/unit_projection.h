// Where each of the fourteen unit pictures puts the sprite of a cube cell.
// The game draws boards with it and the data builder draws the pictures with
// it, so the two always agree.
#pragma once

#include <cstdint>

constexpr int unit_count = 14;  // unit4.lbm ... unit17.lbm

// Sprite corner of cell (i, j, k): x0 + i*ix + j*jx + k*kx, likewise y.
struct unit_record {
    int16_t x0, y0;
    int16_t ix, iy;
    int16_t jx, jy;
    int16_t kx, ky;
    int16_t drawn_for;  // the cube size the picture was made for
    int16_t end;        // always 0
};

inline constexpr const unit_record unit_projection[unit_count] = {
    {100, 70, -25, 10, 0, -30, 70, 35, 3, 0},  //
    {100, 70, -25, 10, 0, -30, 70, 35, 3, 0},  //
    {100, 70, -25, 10, 0, -30, 70, 35, 3, 0},  //
    {100, 60, -22, 14, 0, -27, 65, 35, 3, 0},  //
    {80, 50, -8, 4, 0, -10, 37, 25, 5, 0},     //
    {80, 45, -8, 4, 0, -10, 43, 29, 5, 0},     //
    {100, 70, -10, 7, 0, -20, 47, 25, 4, 0},   //
    {100, 70, -10, 7, 0, -20, 47, 25, 4, 0},   //
    {100, 70, -10, 7, 0, -20, 53, 25, 4, 0},   //
    {100, 70, -25, 10, 0, -30, 70, 35, 3, 0},  //
    {100, 70, -25, 10, 0, -30, 70, 35, 3, 0},  //
    {100, 70, -25, 10, 0, -30, 70, 35, 3, 0},  //
    {100, 70, -25, 10, 0, -30, 70, 35, 3, 0},  //
    {80, 50, -8, 4, 0, -10, 37, 25, 5, 0},     //
};
