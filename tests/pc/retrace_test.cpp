#include "retrace.h"

#include <gtest/gtest.h>

namespace {

TEST(Retrace, PulseOpensEachFrameAtSeventyHertz) {
    int rises = 0, high = 0;
    bool last = false;
    for (int64_t t = 0; t < 1000000; ++t) {
        bool bit = in_retrace_pulse(t);
        if (bit) {
            ++high;
            EXPECT_LT(t % retrace_frame_us, retrace_pulse_us) << t;
        }
        rises += bit && !last;
        last = bit;
    }
    EXPECT_EQ(rises, 71);  // 70.086 a second, the first at 0
    EXPECT_EQ(high, 70 * retrace_pulse_us + retrace_pulse_us);
}

TEST(Retrace, AnswerChangesAtThePulseEndOrTheNextFrame) {
    struct {
        int64_t now;
        int answer;
        int64_t change;
    } cases[] = {
        {10, 1, retrace_pulse_us},
        {100, 0, retrace_frame_us},
        {retrace_frame_us + 5, 1, retrace_frame_us + retrace_pulse_us},
        {retrace_frame_us + 5, 0, 2 * retrace_frame_us},  // a poll that saw it low waits for the next
        {3 * retrace_frame_us - 1, 0, 3 * retrace_frame_us},
    };
    for (const auto &c : cases) EXPECT_EQ(retrace_change_us(c.now, c.answer), c.change) << c.now;
    EXPECT_EQ(retrace_frame_at(retrace_frame_us * 7 + 3), 7);
    EXPECT_EQ(retrace_frame_start(7), retrace_frame_us * 7);
}

}  // namespace
