// A series of boards of one kind, the level rising with every solved board.
#pragma once

void run_flat_series();
void run_cube_series();
// The series of a code (or "today", the day's series by the calendar clock);
// nothing when the text is neither.
void run_coded_series(const char *code);
void pulse_highlight();
