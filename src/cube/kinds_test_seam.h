// Test seam of the threed kinds: the codes that kinds 12, 13 and 14 draw
// from, for the tests to check each drawn code against. The game reaches the
// kinds through cube/kinds.h.
#pragma once

#include <cstdint>

// The neighbour and corner codes; a board's choice widens from the first two
// to all eight with level and difficulty.
extern const int16_t uniform_patterns[8];
