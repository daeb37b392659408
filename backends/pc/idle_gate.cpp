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
        g.pass = g.polled;
        g.polled = bit;
        return true;
    }
    g.polled |= bit;
    return false;
}

bool polled_clock(const idle_gate &g) { return g.pass & (1u << poll_clock); }
