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
