// Start-up and the endless main loop.
#pragma once

#include <cstdint>

// Runs the whole game; never returns.
[[noreturn]] void run_game();

// Reads the clock and seeds the generator with its low 16 bits.
void seed_from_clock();
