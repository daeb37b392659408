// Start-up and the endless main loop.
#pragma once

#include <cstdint>

// Runs the whole game; never returns.
[[noreturn]] void run_game();

// Reads the clock and seeds the generator with its low 16 bits.
void seed_from_clock();

// The host's choice of picture: 1 for high contrast (every lit cell well
// clear of the dark ones), 0 for the colours as drawn. Before run_game, or
// between boards: a board takes it when it is set up.
void choose_contrast(int16_t high);
