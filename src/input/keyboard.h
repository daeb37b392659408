// Keyboard polls.
#pragma once

#include <cstdint>

// 0 when no key waits; otherwise the code, an extended key by its second
// code. The keys that act on the pointer (arrows, Enter, Space) act here and
// give 0.
int16_t poll_key();
// The next typed key as it is, Enter and Space too, for the name entry; 0
// when none waits. extended is set for an extended key (its second code).
int16_t poll_typed_key(int16_t *extended);
// Reads one waiting key for a look at the buttons: a pointer key acts, any
// other is kept, in order, for the next poll_key or the name entry.
void take_key_for_pointer();
// Drops the codes already waiting: a key typed on one screen does not act on
// the next.
void drop_waiting_keys();
// Ends the game in order when the host asked for it (window closed, signal).
void answer_quit_request();
