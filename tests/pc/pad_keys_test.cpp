#include "pad_keys.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t up = 0x4800, down = 0x5000, left = 0x4b00, right = 0x4d00;
constexpr int64_t ms = 1000;

TEST(PadKeys, AHeldDirectionRepeatsAfter400MsThenEvery120) {
    pad_keys p;
    EXPECT_EQ(pad_next_due(p), -1);
    EXPECT_EQ(pad_press(p, pad_down, true, 0), down);
    EXPECT_EQ(pad_press(p, pad_down, true, 5 * ms), 0);  // reported again: still one press
    EXPECT_EQ(pad_next_due(p), 400 * ms);
    EXPECT_EQ(pad_repeat(p, 399 * ms), 0);
    EXPECT_EQ(pad_repeat(p, 400 * ms), down);
    EXPECT_EQ(pad_repeat(p, 400 * ms), 0);
    EXPECT_EQ(pad_next_due(p), 520 * ms);
    EXPECT_EQ(pad_repeat(p, 525 * ms), down);  // a late look keeps the beat
    EXPECT_EQ(pad_next_due(p), 640 * ms);
    EXPECT_EQ(pad_press(p, pad_down, false, 700 * ms), 0);
    EXPECT_EQ(pad_next_due(p), -1);
    EXPECT_EQ(pad_repeat(p, 760 * ms), 0);
}

TEST(PadKeys, AHostThatComesLateGetsOneWordNotTheMissedOnes) {
    pad_keys p;
    pad_press(p, pad_left, true, 0);
    EXPECT_EQ(pad_repeat(p, 2000 * ms), left);
    EXPECT_EQ(pad_repeat(p, 2000 * ms), 0);
    EXPECT_EQ(pad_next_due(p), 2120 * ms);

    // Late by less than two beats: still one word, and the beat starts
    // afresh from the look.
    pad_keys q;
    pad_press(q, pad_right, true, 0);
    EXPECT_EQ(pad_repeat(q, 600 * ms), right);
    EXPECT_EQ(pad_repeat(q, 600 * ms), 0);
    EXPECT_EQ(pad_repeat(q, 660 * ms), 0);
    EXPECT_EQ(pad_next_due(q), 720 * ms);
}

TEST(PadKeys, ButtonsTypeTheirKeyOnceWhenTheyGoDown) {
    struct {
        int control;
        uint16_t word;
    } cases[] = {{pad_a, 0x1c0d}, {pad_b, 0x1071}, {pad_start, 0x011b}, {pad_y, 0x2368}};
    for (auto c : cases) {
        pad_keys p;
        EXPECT_EQ(pad_press(p, c.control, true, 0), c.word) << c.control;
        EXPECT_EQ(pad_next_due(p), -1) << c.control;  // no repeat
        EXPECT_EQ(pad_press(p, c.control, false, 10 * ms), 0) << c.control;
        EXPECT_EQ(pad_press(p, c.control, true, 20 * ms), c.word) << c.control;
    }
    pad_keys p;
    EXPECT_EQ(pad_press(p, pad_controls, true, 0), 0);
    EXPECT_EQ(pad_press(p, -1, true, 0), 0);
}

TEST(PadKeys, TheStickTypesPastHalfWayAndHoldsItsDirectionNearTheEdges) {
    // One stick's path, in order: the word each position types.
    struct {
        int x, y;
        uint16_t word;
    } path[] = {
        {12000, 0, 0},         // inside the dead zone
        {20000, 0, right},     // half way out
        {14000, 3000, 0},      // back a little: still right, nothing new
        {20000, -18000, 0},    // towards a diagonal: right is kept
        {20000, -26000, 0},    // past it, but less than 4:3: still right
        {19000, -26000, up},   // clearly up now
        {-5000, -12000, 0},    // still up, inside the push but outside the release zone
        {0, -9000, 0},         // released
        {-9000, 0, 0},         // inside: nothing
        {-30000, 1000, left},  // left
        {-30000, 30000, 0},    // the diagonal: left is kept
        {0, 32767, down},      // down
        {0, 0, 0},             // centred
        {0, -32768, up},       // the full reach
    };
    pad_keys p;
    int64_t t = 0;
    for (auto step : path) {
        t += 50 * ms;
        EXPECT_EQ(pad_stick_moved(p, step.x, step.y, t), step.word) << step.x << ", " << step.y;
    }
    EXPECT_EQ(pad_next_due(p), t + 400 * ms);
    EXPECT_EQ(pad_stick_moved(p, 0, 0, t + 10 * ms), 0);
    EXPECT_EQ(pad_next_due(p), -1);
}

TEST(PadKeys, TheLastDirectionPushedRepeatsAndOnlyItsReleaseStopsIt) {
    pad_keys p;
    EXPECT_EQ(pad_stick_moved(p, 30000, 0, 0), right);
    EXPECT_EQ(pad_press(p, pad_up, true, 100 * ms), up);  // the D-pad takes over
    EXPECT_EQ(pad_repeat(p, 400 * ms), 0);
    EXPECT_EQ(pad_repeat(p, 500 * ms), up);
    EXPECT_EQ(pad_stick_moved(p, 0, 0, 550 * ms), 0);  // the stick's release leaves the D-pad's repeat
    EXPECT_EQ(pad_repeat(p, 620 * ms), up);
    EXPECT_EQ(pad_press(p, pad_right, true, 630 * ms), right);
    EXPECT_EQ(pad_press(p, pad_up, false, 640 * ms), 0);  // not the one repeating
    EXPECT_EQ(pad_repeat(p, 1030 * ms), right);
    EXPECT_EQ(pad_press(p, pad_right, false, 1040 * ms), 0);
    EXPECT_EQ(pad_next_due(p), -1);  // up is no longer held either

    // The stick and the D-pad on one direction: the stick's release leaves
    // the D-pad's repeat of it.
    pad_keys q;
    EXPECT_EQ(pad_stick_moved(q, 30000, 0, 0), right);
    EXPECT_EQ(pad_press(q, pad_right, true, 100 * ms), right);
    EXPECT_EQ(pad_stick_moved(q, 0, 0, 200 * ms), 0);
    EXPECT_EQ(pad_next_due(q), 500 * ms);
    EXPECT_EQ(pad_repeat(q, 500 * ms), right);
}

TEST(PadKeys, APadThatIsGoneLeavesNothingHeldOrRepeating) {
    pad_keys p;
    pad_press(p, pad_up, true, 0);
    pad_press(p, pad_a, true, 0);
    pad_stick_moved(p, -30000, 0, 0);
    pad_forget(p);
    EXPECT_EQ(pad_next_due(p), -1);
    EXPECT_EQ(pad_repeat(p, 1000 * ms), 0);
    // The same pad plugged in again with the buttons still down types at once.
    EXPECT_EQ(pad_press(p, pad_up, true, 2000 * ms), up);
    EXPECT_EQ(pad_press(p, pad_a, true, 2000 * ms), 0x1c0d);
    EXPECT_EQ(pad_stick_moved(p, -30000, 0, 2000 * ms), left);
}

}  // namespace
