#include "retrace_clock.h"

#include <gtest/gtest.h>

namespace {

// Polls from start to end every step microseconds; counts the rises.
int rises(retrace_clock &c, int64_t start, int64_t end, int64_t step) {
    int count = 0, last = 0;
    for (int64_t t = start; t < end; t += step) {
        int bit = read_retrace(c, t);
        count += bit && !last;
        last = bit;
    }
    return count;
}

TEST(DesktopRetrace, FastPollSeesEachFrameOnceAndOnlyInItsPulse) {
    retrace_clock c;
    anchor_retrace(c, 1000);
    int64_t high = 0;
    int last = 0, count = 0;
    for (int64_t t = 1000; t < 1000 + 10 * retrace_frame_us; ++t) {
        int bit = read_retrace(c, t);
        if (bit) {
            ++high;
            EXPECT_LT((t - 1000) % retrace_frame_us, retrace_pulse_us) << t;
        }
        count += bit && !last;
        last = bit;
    }
    EXPECT_EQ(count, 10);
    EXPECT_EQ(high, 10 * retrace_pulse_us);
}

TEST(DesktopRetrace, SlowPollStillSeesEveryRetrace) {
    retrace_clock c;
    anchor_retrace(c, 0);
    // 3 ms between polls misses every 64-microsecond pulse on a plain clock.
    EXPECT_EQ(rises(c, 5, 70 * retrace_frame_us, 3000), 70);
}

TEST(DesktopRetrace, PollSlowerThanTheFramesSeesEdgesInTurn) {
    retrace_clock c;
    anchor_retrace(c, 0);
    // Each poll alternates: a latched retrace, then its end.
    EXPECT_EQ(read_retrace(c, 20000), 1);
    EXPECT_EQ(read_retrace(c, 40000), 0);
    EXPECT_EQ(read_retrace(c, 60000), 1);
    EXPECT_EQ(read_retrace(c, 60010), 0);  // that frame was seen already
}

TEST(DesktopRetrace, AnswerChangesAtThePulseEndAndTheNextFrame) {
    retrace_clock c;
    anchor_retrace(c, 500);
    EXPECT_EQ(read_retrace(c, 510), 1);
    EXPECT_EQ(retrace_change_us(c, 510), 500 + retrace_pulse_us);
    EXPECT_EQ(read_retrace(c, 600), 0);
    EXPECT_EQ(retrace_change_us(c, 600), 500 + retrace_frame_us);
    EXPECT_EQ(next_retrace_us(c, 600), 500 + retrace_frame_us);
    // A frame that began unseen changes the answer at once.
    EXPECT_EQ(retrace_change_us(c, 500 + retrace_frame_us + 900), 500 + retrace_frame_us + 900);
}

TEST(DesktopRetrace, FramesRunAtSeventyHertz) {
    retrace_clock c;
    anchor_retrace(c, 0);
    EXPECT_EQ(rises(c, 0, 1000000, 1), 71);  // 70.086 a second, the first at 0
}

}  // namespace
