// The five threed kinds: what the cells of a new board carry.
#pragma once

#include <cstdint>

// The neighbour and corner codes that kinds 12, 13 and 14 draw from; a board's
// choice widens from the first two to all eight with level and difficulty.
extern const int16_t uniform_patterns[8];
// The uniform codes for kind 13's layers with each behaviour once (31, which
// toggles what 29 does, left out): 2, 3 or 7 of them by stage.
extern const int16_t layer_patterns[7];
// Whole lines, the cross of three lines, then whole planes.
extern const int16_t line_patterns[7];

// 0, 1 or 2: how far along the lists a board of this level and difficulty
// may reach (the steps of kind 12: 2, 4 or all 8 patterns).
int16_t pattern_stage();

// Size, unit and patterns of a new board of current_kind, every cell lit.
void set_up_cube_kind();

void set_up_line_cube();     // kind 10
void set_up_ray_cube();      // kind 11
void set_up_uniform_cube();  // kind 12
void set_up_layer_cube();    // kind 13
void set_up_mixed_cube();    // kind 14
