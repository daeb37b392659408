// The play loop of a cube board.
#pragma once

#include <cstdint>

// 0 time out, 1 solved, 3 quit with q or Q. Esc ends the program.
int16_t play_cube_board();
