#include "idle_gate.h"

#include <gtest/gtest.h>

namespace {

TEST(IdleGate, LoopOfSeveralPollsSleepsOncePerPass) {
    idle_gate g;
    const poll_kind loop[] = {poll_clock, poll_keys, poll_buttons};
    int sleeps = 0;
    for (int pass = 0; pass < 10; ++pass)
        for (poll_kind k : loop) sleeps += idle_poll(g, k, true);
    EXPECT_EQ(sleeps, 9);  // not in the first pass
}

// A board's loop draws the time, reads the clock, the keys and the buttons:
// woken at the clock's next second it must read the clock before it draws,
// whichever poll its passes began at after the last work.
TEST(IdleGate, ALoopThatReadsTheClockSleepsAtThatRead) {
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        idle_gate g;
        const poll_kind loop[] = {poll_clock, poll_keys, poll_buttons};
        int sleeps = 0;
        for (int i = start; i < start + 30; ++i) {
            poll_kind k = loop[i % 3];
            bool slept = idle_poll(g, k, true);
            if (slept) {
                EXPECT_EQ(k, poll_clock) << "poll " << i;
            }
            sleeps += slept;
        }
        EXPECT_GE(sleeps, 8);
        EXPECT_TRUE(polled_clock(g));
    }
}

TEST(IdleGate, WorkOrAChangedAnswerKeepsItAwake) {
    idle_gate g;
    idle_poll(g, poll_buttons, true);
    idle_poll(g, poll_buttons, true);
    note_work(g);  // drawn, coloured, sounded or waited
    EXPECT_FALSE(idle_poll(g, poll_buttons, true));
    EXPECT_TRUE(idle_poll(g, poll_buttons, true));
    EXPECT_FALSE(idle_poll(g, poll_buttons, false));
    EXPECT_TRUE(idle_poll(g, poll_buttons, true));
}

TEST(IdleGate, LoopThatWorksEveryPassNeverSleeps) {
    idle_gate g;
    for (int pass = 0; pass < 10; ++pass) {
        note_work(g);
        EXPECT_FALSE(idle_poll(g, poll_buttons, true));
    }
}

}  // namespace

namespace {

TEST(IdleGate, KnowsWhetherTheSleepingLoopReadsTheClock) {
    idle_gate g;
    for (poll_kind k : {poll_clock, poll_buttons, poll_clock}) idle_poll(g, k, true);
    EXPECT_TRUE(polled_clock(g));
    idle_gate menu;
    for (int i = 0; i < 3; ++i) idle_poll(menu, poll_buttons, true);
    EXPECT_FALSE(polled_clock(menu));
}

}  // namespace
