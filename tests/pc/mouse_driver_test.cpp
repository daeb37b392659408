#include "mouse_driver.h"

#include <gtest/gtest.h>

namespace {

TEST(MouseDriver, PressAndReleaseBetweenTwoPollsAreBothSeen) {
    mouse_driver m;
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

TEST(MouseDriver, HeldButtonReadsLive) {
    mouse_driver m;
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

TEST(MouseDriver, AQueueNobodyReadsKeepsTheLatestState) {
    mouse_driver m;
    for (int i = 0; i < 100; ++i) note_buttons(m, i % 2);
    note_buttons(m, 1);
    int last = -1;
    for (int i = 0; i < 40; ++i) last = read_buttons(m);
    EXPECT_EQ(last, 1);
}

TEST(MouseDriver, TheGamesOwnWaitLosesWhatCameAndWent) {
    mouse_driver m;
    note_buttons(m, 1);
    note_buttons(m, 0);  // a click inside the wait
    note_buttons(m, 2);  // and a press still held when it ends
    forget_button_changes(m);
    EXPECT_EQ(read_buttons(m), 2);
    EXPECT_EQ(read_buttons(m), 2);
}

TEST(MouseDriver, PositionStaysInTheDriversRangeAndCounterFollowsIt) {
    mouse_driver m;
    note_motion(m, 700, -5);
    int16_t x, y;
    read_position(m, &x, &y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 0);

    reset_mouse(m);
    EXPECT_FALSE(pointer_visible(m));  // hidden after the reset
    show_pointer_count(m);
    EXPECT_TRUE(pointer_visible(m));
    show_pointer_count(m);  // already showing: nothing changes
    hide_pointer_count(m);
    EXPECT_FALSE(pointer_visible(m));  // one hide still hides
    hide_pointer_count(m);
    show_pointer_count(m);
    EXPECT_FALSE(pointer_visible(m));  // two hides want two shows
    show_pointer_count(m);
    EXPECT_TRUE(pointer_visible(m));
}

// The game's own "set position": clamped like a motion, and read at once,
// even just after a change the game read from the queue.
TEST(MouseDriver, TheGamePutsThePointerWhereItIsReadNext) {
    mouse_driver m;
    note_motion(m, 100, 50);
    note_buttons(m, 1);
    note_motion(m, 200, 60);
    note_buttons(m, 0);
    EXPECT_EQ(read_buttons(m), 1);  // history: where the press was
    place_pointer(m, 700, -3);
    int16_t x, y;
    read_position(m, &x, &y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(read_buttons(m), 0);  // the release still comes, in order
}

}  // namespace
