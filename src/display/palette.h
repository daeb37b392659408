// The colour table: loading palettes, and the retrace waits that pace it.
#pragma once

#include <cstdint>

// Returns just after a retrace has begun (one already running is let end).
void wait_retrace_start();
// Returns just after a retrace has ended.
void wait_retrace_end();

void load_dac(const uint8_t *palette);
void apply_board_palette();
void blackout_palette();
void whiten_palette();
// Entries 0, 1, 2 and 15 of a palette buffer get the lettering's colours.
void set_lettering_colours(uint8_t *palette);
