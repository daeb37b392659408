// When a busy-polling game may be put to sleep: a poll comes round again with
// the same answer and nothing was drawn, coloured, sounded or waited for since
// it last came round. One sleep per pass of the loop, however many different
// polls the loop makes; a loop that reads the clock sleeps at that read.
#pragma once

enum poll_kind { poll_retrace, poll_buttons, poll_position, poll_keys, poll_clock, poll_kinds };

struct idle_gate {
    unsigned polled = 0;  // the kinds polled since the last sleep or work
    bool worked = true;
    unsigned pass = 0;  // the kinds the loop polled in the pass that let it sleep
};

// The game did something a loop that only polls would not do.
void note_work(idle_gate &g);
// A poll of the kind; true when it may sleep until the next event or retrace.
bool idle_poll(idle_gate &g, poll_kind kind, bool same_answer);
// Whether the loop that may sleep now reads the clock (it must then wake at
// the clock's next second).
bool polled_clock(const idle_gate &g);
