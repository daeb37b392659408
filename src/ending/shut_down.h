// The one orderly end of the game, reached from the first menu, from Esc
// during a board and from the host's quit request.
#pragma once

#include <cstdint>

// Text mode, exit text, save file, exit status 0.
[[noreturn]] void shut_down();

// Ends the program after a fatal message, with that message's status. Once
// start-up has called start_keeping_scores (the first menu is coming), the
// save file is written first.
[[noreturn]] void end_fatally(int status);
void start_keeping_scores();

// Prints the characters of a table laid out as exit_text: word 0 the count N,
// then N - 133 scrambled characters, unscrambled with the generator seeded by
// the seed.
void print_exit_text(const uint16_t *table, uint16_t seed);
