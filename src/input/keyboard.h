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
// other is kept, in order, for the next poll_key or the name entry. Not while
// a board is played: its loop reads the keys itself with poll_key, once a
// pass, so keys typed while a button is held wait in the buffer for it.
void take_key_for_pointer();
// 1 while a board's loop reads the keys.
extern int16_t board_reads_keys;
// Drops the codes already waiting: a key typed on one screen does not act on
// the next.
void drop_waiting_keys();
// Ends the game in order when the host asked for it (window closed, signal).
void answer_quit_request();
