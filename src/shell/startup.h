// Start-up, the endless main loop and the one orderly end.
#pragma once

#include <cstdint>

// Runs the whole game; never returns.
[[noreturn]] void run_game();

// Text mode, exit text, save file, exit status 0.
[[noreturn]] void shut_down();

// Ends the program after a fatal message, with that message's status. Once
// the first menu has come, the save file is written first.
[[noreturn]] void end_fatally(int status);

// Reads the clock and seeds the generator with its low 16 bits.
void seed_from_clock();

// Prints the characters of a table laid out as exit_text: word 0 the count N,
// then N - 133 scrambled characters, unscrambled with the generator seeded by
// the seed.
void print_exit_text(const uint16_t *table, uint16_t seed);
