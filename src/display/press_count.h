// With the countdown off, the place of the time shows how many presses the
// board has taken, in the same small digits.
#pragma once

#include <cstdint>

extern int16_t board_presses;

// A new board: no presses yet.
void start_press_count();
// One press more; shown on the screen at once while the countdown is off.
void count_press();
// The count in the time's place of a buffer while the countdown is off.
void draw_press_count(uint8_t *buffer);
