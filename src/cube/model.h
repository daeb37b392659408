// The cube board: N x N x N cells, each lit or dark, each carrying the code of
// the pattern its press toggles.
#pragma once

#include <cstdint>

constexpr int cube_max_size = 6;  // keeps every cell id within one byte

// Ray form: bits 0-5 add the rays +i, -i, +j, -j, +k, -k; bit 9 leaves the
// pressed cell out. Without bit 8 the low byte names a table pattern.
constexpr int16_t ray_form = 0x100;
constexpr int16_t ray_skip_pressed = 0x200;
constexpr int16_t ray_plus_i = 1, ray_minus_i = 2, ray_plus_j = 4, ray_minus_j = 8, ray_plus_k = 16, ray_minus_k = 32;

struct cube_board {
    int16_t size;  // N, 1-6
    int16_t unit;  // which unit picture and projection draw it
    uint8_t lit[cube_max_size][cube_max_size][cube_max_size];
    int16_t pattern[cube_max_size][cube_max_size][cube_max_size];
};

extern cube_board cube_state;

// Flips one cell if it lies on the board; the only write to lit.
void cube_toggle(int16_t i, int16_t j, int16_t k);
// Applies the pattern of a cell on the board.
void cube_press(int16_t i, int16_t j, int16_t k);
// Every lit byte to 0, then every board cell lit with the code.
void cube_reset(int16_t code);
// 1 when every board cell is lit.
int16_t cube_solved();
