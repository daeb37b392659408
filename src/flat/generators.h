// Building a fresh, fully lit flat board for current_kind and level.
#pragma once

#include <cstdint>

extern const int8_t single_shapes[6];
extern const int8_t mixed_shapes[15];
extern const int8_t pair_shapes[11];
extern const int8_t scatter_shapes[15];
// Top-left, top-right, bottom-left, bottom-right.
extern const int8_t quadrant_sets[12][4];

// (level + 1) / 2, set by every generator; the scramble grows from it.
extern int16_t scramble_base;

// Resets the board, then runs the generator of current_kind (0-9).
void generate_flat_board();
// Every grid position a dark hole.
void reset_flat_board();
void size_clear_board();
void size_pattern_board();
// Kinds 5-9: one shape on every cell of a clear-family board.
void fill_clear_board(int16_t s);
