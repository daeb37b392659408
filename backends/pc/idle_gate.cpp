#include "idle_gate.h"

void note_work(idle_gate &g) { g.worked = true; }

bool idle_poll(idle_gate &g, poll_kind kind, bool same_answer) {
    unsigned bit = 1u << kind;
    if (g.worked || !same_answer) {
        g.worked = false;
        g.polled = bit;
        return false;
    }
    if (g.polled & bit) {
        // A loop that reads the clock sleeps as it reads it, so that what it
        // works out from the second it wakes to is drawn in the same pass:
        // sleeping at another of its polls would draw the second before.
        unsigned clock = 1u << poll_clock;
        if ((g.polled & clock) && kind != poll_clock) return false;
        g.pass = g.polled;
        g.polled = bit;
        return true;
    }
    g.polled |= bit;
    return false;
}

bool polled_clock(const idle_gate &g) { return g.pass & (1u << poll_clock); }
