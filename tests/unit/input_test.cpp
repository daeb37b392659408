/*
 * Feeds scripted, timed mouse and key events to the virtual PC and checks what the polling and
 * waiting calls report, then checks how screen points map to menu regions. The mouse and keyboard
 * tests begin with start_pc(); the region test needs no virtual PC.
 */
#include <gtest/gtest.h>

#include "input/keyboard.h"
#include "input/mouse.h"
#include "shell/menus_test_seam.h"
#include "virtual_pc.h"

namespace {

void start_pc(std::vector<vpc_event> events = {}) {
    vpc_start(vpc_options{}, std::move(events));
    // Cleared first, so that a value left by an earlier test cannot pass for a detected mouse.
    mouse_present = 0;
    detect_mouse();
}

}  // namespace

TEST(Mouse, ButtonCodesAndPositions) {
    // Event times are in microseconds. The loops below end only because the calls in them move the
    // virtual clock on.
    start_pc({{0, vpc_move, 639, 199}, {1000000, vpc_down, 2}, {2000000, vpc_down, 1}, {3000000, vpc_up, 1}});
    int16_t x = -7, y = -7;
    EXPECT_EQ(poll_button(&x, &y), 0);
    EXPECT_EQ(x, -7);  // written only when a button is down
    while (vpc_now_us() < 1000000) poll_button(&x, &y);
    EXPECT_EQ(poll_button(&x, &y), 2);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 199);
    while (vpc_now_us() < 2000000) poll_button(&x, &y);
    EXPECT_EQ(poll_button(&x, &y), 1);  // both down: left wins
    while (vpc_now_us() < 3000000) poll_button(&x, &y);
    EXPECT_EQ(poll_button(&x, &y), 2);

    // Button 2 is still held here, so the 0 comes from the missing mouse alone.
    mouse_present = 0;
    EXPECT_EQ(poll_button(&x, &y), 0);
}

TEST(Mouse, WaitClickNeedsARelease) {
    // Held from before: the wait lets it go, then takes the next press.
    start_pc({{0, vpc_down, 1}, {500000, vpc_up, 1}, {900000, vpc_down, 2}});
    EXPECT_EQ(wait_click(), 2);
    EXPECT_GE(vpc_now_us(), 900000);
}

TEST(Mouse, PointerFollowsTheDriversCounter) {
    // The driver's counter goes -1 after the reset, 0 on show, 0 again on the second show, then
    // -1, -2, -1, 0; the pointer shows only at 0.
    start_pc();
    EXPECT_FALSE(vpc_pointer_visible());  // hidden after the reset
    show_pointer();
    EXPECT_TRUE(vpc_pointer_visible());
    show_pointer();  // already showing: nothing changes
    hide_pointer();
    EXPECT_FALSE(vpc_pointer_visible());  // one hide still hides
    hide_pointer();
    show_pointer();
    EXPECT_FALSE(vpc_pointer_visible());  // two hides need two shows
    show_pointer();
    EXPECT_TRUE(vpc_pointer_visible());
}

TEST(Keyboard, ExtendedKeysCountByTheirSecondCode) {
    start_pc({{0, vpc_key, 'q'}, {0, vpc_key, 0}, {0, vpc_key, 81}, {0, vpc_key, 27}});
    EXPECT_EQ(poll_key(), 'q');
    EXPECT_EQ(poll_key(), 81);  // Page Down acts like Q
    EXPECT_EQ(poll_key(), 27);
    EXPECT_EQ(poll_key(), 0);
}

TEST(Regions, BordersBelongToNoRegion) {
    struct {
        int16_t x, y, expected;
    } cases[] = {
        {100, 50, 0}, {24, 50, 7}, {246, 50, 7},  {100, 13, 7}, {100, 82, 7}, {25, 14, 0},
        {245, 81, 0}, {600, 5, 3}, {639, 199, 4}, {10, 5, 5},   {50, 190, 6}, {300, 88, 7},
    };
    // The result is an index from 0, and the region count, 7, means no hit. Region 0 takes x 25 to
    // 245 and y 14 to 81; one pixel further out misses.
    for (const auto &c : cases) EXPECT_EQ(hit_region(choose_regions, 7, c.x, c.y), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(hit_option_row(100, 60), 0);
    EXPECT_EQ(hit_option_row(100, 140), 3);
    EXPECT_EQ(hit_option_row(100, 66), 6);
    EXPECT_EQ(hit_option_row(20, 190), 6);
    EXPECT_EQ(hit_option_row(399, 195), 5);
}
