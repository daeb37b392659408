// A series of boards of one kind, the level rising with every solved board.
#pragma once

void run_flat_series();
void run_cube_series();
void pulse_highlight();
