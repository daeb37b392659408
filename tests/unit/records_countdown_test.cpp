#include <gtest/gtest.h>

#include "platform/pc.h"
#include "state/countdown.h"
#include "state/game_state.h"
#include "virtual_pc.h"

namespace {

class records_countdown : public ::testing::Test {
protected:
    void start_pc(uint32_t clock_at_zero) {
        vpc_options options;
        options.clock_at_zero = clock_at_zero;
        options.limit_us = 400 * 1000000LL;
        vpc_start(options, {});
    }
    void SetUp() override {
        saved_timer = timer_on;
        saved_level = level;
        timer_on = 1;
        level = 0;
    }
    void TearDown() override {
        timer_on = saved_timer;
        level = saved_level;
    }
    int16_t saved_timer = 0, saved_level = 0;
};

// However far into its clock second the set-up falls, the full limit shows
// for more than one second and less than two.
TEST_F(records_countdown, full_limit_shows_between_one_and_two_seconds) {
    for (int offset_ms : {0, 1, 300, 500, 999}) {
        SCOPED_TRACE(offset_ms);
        start_pc(1000000);
        wait_ms(offset_ms);
        start_countdown();
        int64_t started = vpc_now_us();
        ASSERT_EQ(time_left, 60);
        while (update_countdown() == 0 && time_left == 60) {
        }
        int64_t shown = vpc_now_us() - started;
        EXPECT_EQ(time_left, 59);
        EXPECT_GT(shown, 1000000);
        EXPECT_LT(shown, 2000000);
    }
}

// One second less for every clock second after that, and the time runs out at
// the first call in the second countdown_start + time_limit.
TEST_F(records_countdown, falls_by_one_a_second_and_runs_out_at_the_limit) {
    start_pc(5000);
    wait_ms(400);
    start_countdown();
    EXPECT_EQ(countdown_start, 5001u);
    int16_t last = time_left;
    int32_t runs_out_at = -1;
    for (int step = 0; step < 4 * 70; ++step) {
        wait_ms(250);
        uint32_t second = clock_seconds();
        int16_t out = update_countdown();
        EXPECT_TRUE(time_left == last || time_left == last - 1) << second;
        last = time_left;
        if (second >= 5002) {
            EXPECT_EQ(time_left, 60 - static_cast<int>(second - 5001)) << second;
        }
        if (out) {
            runs_out_at = static_cast<int32_t>(second);
            break;
        }
    }
    EXPECT_EQ(runs_out_at, 5061);
    EXPECT_EQ(time_left, 0);
    EXPECT_EQ(update_countdown(), 1);  // and stays out
}

// A call that comes late, after a sweep or a redraw that blocked past the
// last second, still finds the time run out, at 0 and not below.
TEST_F(records_countdown, a_late_call_finds_the_time_run_out) {
    start_pc(5000);
    start_countdown();
    wait_ms(75 * 1000);
    EXPECT_EQ(update_countdown(), 1);
    EXPECT_EQ(time_left, 0);
}

TEST_F(records_countdown, limit_shrinks_by_five_every_five_levels_down_to_ten) {
    struct {
        int16_t level, limit;
    } cases[] = {{0, 60},  {4, 60},  {5, 55},  {9, 55},  {10, 50},  {24, 40},  {25, 35},
                 {45, 15}, {49, 15}, {50, 10}, {51, 10}, {100, 10}, {999, 10}, {32767, 10}};
    for (auto c : cases) {
        start_pc(1000000);
        level = c.level;
        start_countdown();
        EXPECT_EQ(time_limit, c.limit) << "level " << c.level;
        EXPECT_EQ(time_left, c.limit) << "level " << c.level;
    }
}

// The clock's low 16 bits (and its full 32 bits) may wrap between the set-up
// and a later reading; only the difference counts.
TEST_F(records_countdown, clock_wrap_keeps_the_elapsed_time) {
    for (uint32_t clock : {0x1fffdu, 0x1fffeu, 0x1ffffu, 0xfffffffeu, 0xffffffffu, 0x7ffffu}) {
        SCOPED_TRACE(clock);
        start_pc(clock);
        start_countdown();
        wait_ms(7000);
        EXPECT_EQ(update_countdown(), 0);
        EXPECT_EQ(time_left, 54);  // 7 seconds on, 6 of them counted
        wait_ms(54000);
        EXPECT_EQ(update_countdown(), 1);
        EXPECT_EQ(time_left, 0);
    }
}

TEST_F(records_countdown, timer_off_never_runs_out_and_leaves_time_left) {
    start_pc(1000000);
    timer_on = 0;
    start_countdown();  // still started: the set-up calls it whatever the option says
    EXPECT_EQ(time_left, 60);
    time_left = 42;
    for (int i = 0; i < 6; ++i) {
        wait_ms(60000);
        EXPECT_EQ(update_countdown(), 0);
        EXPECT_EQ(time_left, 42);
    }
}

}  // namespace
