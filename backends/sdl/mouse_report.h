// The mouse as the driver reports it to a polling game: the position and the
// button state, with every change of the buttons kept in order, so that a
// slow loop still sees a press and release that both fell between two polls.
#pragma once

#include <cstdint>

struct button_change {
    int state;
    int16_t x, y;  // where the pointer was when it happened
};

struct mouse_report {
    int16_t x = 0, y = 0;  // live, mouse units
    int live = 0;          // bit 0 left, bit 1 right
    button_change changes[32];
    int head = 0, count = 0;
    // What the last read told the game: a queued change that is not the last
    // one is history, and so is the position that goes with it.
    bool historic = false;
    int16_t historic_x = 0, historic_y = 0;
};

void note_motion(mouse_report &m, int16_t x, int16_t y);
// A button went down or up; state holds every button's bit after it.
void note_buttons(mouse_report &m, int state);
// The next button state in order: the oldest unread change, else the live
// state.
int read_buttons(mouse_report &m);
void read_position(const mouse_report &m, int16_t *x, int16_t *y);
