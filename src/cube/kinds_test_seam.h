// Test seam of the threed kinds: the codes that kinds 12, 13 and 14 draw
// from, for the tests to check each drawn code against. The game reaches the
// kinds through cube/kinds.h.
#pragma once

#include <cstdint>

// The neighbour and corner codes; a board's choice widens from the first two
// to all eight with level and difficulty.
extern const int16_t uniform_patterns[8];
// The uniform codes for kind 13's layers with each behaviour once (31, which
// toggles what 29 does, left out): 2, 3 or 7 of them by stage.
extern const int16_t layer_patterns[7];
// 0, 1 or 2: how far along the lists a board of this level and difficulty
// may reach (the steps of kind 12: 2, 4 or all 8 patterns).
int16_t pattern_stage();
