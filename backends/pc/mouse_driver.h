// The mouse driver as a polling game sees it: the pointer's show/hide
// counter, its position clamped to the driver's range, and the buttons, with
// every change kept in order, so that a change made while the host slept
// between two polls still reaches the game. The game's own waits lose what
// the PC lost: forget_button_changes drops what is queued, and only the
// buttons as they are now remain.
#pragma once

#include <cstdint>

struct button_change {
    int state;
    int16_t x, y;  // where the pointer was when it happened
};

constexpr int button_queue_size = 32;

struct mouse_driver {
    int pointer = -1;      // the driver's counter: the pointer shows at 0
    int16_t x = 0, y = 0;  // live, mouse units
    int live = 0;          // bit 0 left, bit 1 right
    button_change changes[button_queue_size];
    int head = 0, count = 0;
    // What the last read told the game: a queued change that is not the last
    // one is history, and so is the position that goes with it.
    bool historic = false;
    int16_t historic_x = 0, historic_y = 0;
};

// The reset leaves the pointer hidden, at -1; every hide counts down, a show
// counts up but never past 0.
void reset_mouse(mouse_driver &m);
void show_pointer_count(mouse_driver &m);
void hide_pointer_count(mouse_driver &m);
bool pointer_visible(const mouse_driver &m);

// The pointer moved; x is clamped to 0..639, y to 0..199.
void note_motion(mouse_driver &m, int x, int y);
// The game put the pointer there itself: clamped as a motion is, and what the
// game reads next is the new place.
void place_pointer(mouse_driver &m, int x, int y);
// A button went down or up; state holds every button's bit after it.
void note_buttons(mouse_driver &m, int state);
// The next button state in order: the oldest unread change, else the live
// state.
int read_buttons(mouse_driver &m);
void read_position(const mouse_driver &m, int16_t *x, int16_t *y);
void forget_button_changes(mouse_driver &m);
