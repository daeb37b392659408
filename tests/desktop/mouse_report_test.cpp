/*
 * Checks that button changes between two polls are not lost. Each test feeds motions and button
 * states into a fresh mouse_report, then reads them back with read_buttons before read_position,
 * because the position is expected to belong to the state just returned.
 */
#include "mouse_report.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopMouse, PressAndReleaseBetweenTwoPollsAreBothSeen) {
    mouse_report m;
    note_motion(m, 100, 50);
    note_buttons(m, 1);
    note_motion(m, 300, 120);
    note_buttons(m, 0);
    note_motion(m, 400, 150);
    EXPECT_EQ(read_buttons(m), 1);
    int16_t x, y;
    read_position(m, &x, &y);  // where the press was, not where the pointer is
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(read_buttons(m), 0);
    read_position(m, &x, &y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 150);
    EXPECT_EQ(read_buttons(m), 0);
}

TEST(DesktopMouse, HeldButtonReadsLive) {
    mouse_report m;
    note_buttons(m, 2);
    EXPECT_EQ(read_buttons(m), 2);
    note_motion(m, 10, 20);
    int16_t x, y;
    read_position(m, &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    note_buttons(m, 3);
    EXPECT_EQ(read_buttons(m), 3);
    EXPECT_EQ(read_buttons(m), 3);
}

TEST(DesktopMouse, AQueueNobodyReadsKeepsTheLatestState) {
    mouse_report m;
    // With 101 notes against 40 reads, older changes may be dropped, but the newest state must
    // still come out.
    for (int i = 0; i < 100; ++i) note_buttons(m, i % 2);
    note_buttons(m, 1);
    int last = -1;
    for (int i = 0; i < 40; ++i) last = read_buttons(m);
    EXPECT_EQ(last, 1);
}

}  // namespace
