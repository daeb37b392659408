// One cube board: per-kind set-up, unit picture, pick buffer, scramble.
#pragma once

#include <cstdint>

void set_up_cube_board();

// The sizes 3-5 and the units drawn for each.
extern const int16_t unit_choices_3[10];
extern const int16_t unit_choices_4[6];
extern const int16_t unit_choices_5[3];

// size from level, then a unit made for that size.
void choose_cube_size();
// The unit picture with a fresh tint, then the pick buffer.
void prepare_unit();
// Random presses for this level, difficulty and size; always odd.
int16_t scramble_count();
