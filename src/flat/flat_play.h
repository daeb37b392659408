// One flat board: set-up and play.
#pragma once

#include <cstdint>

void set_up_flat_board();
// 0 time out, 1 solved, 3 quit with q or Q. Esc ends the program.
int16_t play_flat_board();

// The scramble: an odd number of random presses, more on harder settings.
void scramble_flat_board();
void random_presses(int16_t count);
// 1 when every cell of the board is lit.
int16_t flat_board_solved();
// Presses the cell under the pointer (x in mouse units 0-639), if any.
void press_at_pointer(int16_t x, int16_t y);
