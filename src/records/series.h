// A series of boards of one kind, the level rising with every solved board.
#pragma once

#include <cstdint>

void run_flat_series();
void run_cube_series();
// The kind, the difficulty and the random state of a code's series (or
// "today", the day's series by the calendar clock), for the series to run
// next: 1, or 0 when the text is neither. After that series
// end_coded_series gives the player's difficulty back.
int16_t start_coded_series(const char *code);
void end_coded_series();
void pulse_highlight();
