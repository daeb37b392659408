// A gamepad as a keyboard: the D-pad and the left stick type arrows, A types
// Enter, B "q", Y "h" (a hint) and Start Esc. A direction types its arrow when it is pushed,
// again 400 ms later, then every 120 ms while it is held, as a key's
// typematic repeat does. Every host feeds it what its pad reports and types
// what it gives into the PC's keyboard buffer, so a record holds keys only
// and a pad plays the same on every host.
#pragma once

#include <cstdint>

// The D-pad's four directions, then the four buttons that type a key.
enum pad_control { pad_up, pad_down, pad_left, pad_right, pad_a, pad_b, pad_start, pad_y, pad_controls };

// The stick's reach on each axis, as SDL and the standard mapping scaled up
// give it: -32768..32767, y growing downwards.
constexpr int pad_stick_push = 16384;     // half way out: a direction
constexpr int pad_stick_release = 11000;  // back inside this: none
constexpr int64_t pad_first_repeat_us = 400000;
constexpr int64_t pad_repeat_us = 120000;

struct pad_keys {
    bool held[pad_controls] = {};
    int stick = -1;      // the stick's direction (pad_up..pad_right), or -1
    int repeating = -1;  // the direction whose arrow repeats, or -1
    bool from_stick = false;
    int64_t due_us = 0;  // when it types next
};

// The BIOS word a control types: an arrow (0 and its scan code) or a key.
uint16_t pad_word(int control);
// A control went down or up; the word to type now, or 0.
uint16_t pad_press(pad_keys &p, int control, bool down, int64_t now_us);
// The left stick moved; the word to type now, or 0.
uint16_t pad_stick_moved(pad_keys &p, int x, int y, int64_t now_us);
// The repeat that fell due by now, or 0. A host that comes late gets one
// word, not the ones it missed.
uint16_t pad_repeat(pad_keys &p, int64_t now_us);
// When pad_repeat has the next word, or -1 while nothing repeats.
int64_t pad_next_due(const pad_keys &p);
// The pad is gone: nothing is held, nothing repeats.
void pad_forget(pad_keys &p);
