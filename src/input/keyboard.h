// Keyboard polls.
#pragma once

#include <cstdint>

// 0 when no key waits; otherwise the code, an extended key by its second code.
int16_t poll_key();
// Drops the codes already waiting: a key typed on one screen does not act on
// the next.
void drop_waiting_keys();
// Ends the game in order when the host asked for it (window closed, signal).
void answer_quit_request();
