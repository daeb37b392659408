// Start-up and the endless main loop.
#pragma once

#include <cstdint>

// Runs the whole game; never returns.
[[noreturn]] void run_game();

// 1 when a host may ask for the text's series at the start (a series code,
// or "today"): it names any other text as no code.
int can_ask_for_series(const char *text);

// Reads the clock and seeds the generator with its low 16 bits.
void seed_from_clock();

// The host's choice of picture: 1 for high contrast (every lit cell well
// clear of the dark ones), 0 for the colours as drawn. Before run_game, or
// between boards: a board takes it when it is set up.
void choose_contrast(int16_t high);
