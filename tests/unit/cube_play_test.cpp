#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cube/cube_play.h"
#include "cube/drawing.h"
#include "cube/model.h"
#include "cube_test_support.h"
#include "display/buffers.h"
#include "input/mouse.h"
#include "platform/pc.h"
#include "state/countdown.h"
#include "state/game_state.h"

namespace {

// A size-3 board of unit 0 where every press toggles only its own cell,
// with the given cells dark, on a virtual PC that plays the events.
void start_board(std::vector<vpc_event> events, std::vector<int> dark_ids, int16_t board_level = 0) {
    vpc_start({}, std::move(events));
    mouse_present = 0;
    detect_mouse();
    fill_test_sheet(sprite_sheet);
    std::memset(&cube_state, 0, sizeof cube_state);
    cube_state.size = 3;
    cube_state.unit = 0;
    cube_reset(0x100);
    for (int id : dark_ids)
        cube_toggle(static_cast<int16_t>((id - 1) / 9), static_cast<int16_t>((id - 1) / 3 % 3),
                    static_cast<int16_t>((id - 1) % 3));
    build_pick_buffer();
    level = board_level;
    start_countdown();
    draw_cube_board();
}

// Mouse units of a pixel that picks the cell.
std::pair<int, int> spot_of(int id) {
    fill_test_sheet(sprite_sheet);
    cube_state.size = 3;
    cube_state.unit = 0;
    build_pick_buffer();
    for (int p = 0; p < picture_size; ++p)
        if (pick_buffer[p] == id) return {2 * (p % screen_width), p / screen_width};
    ADD_FAILURE() << "no pixel picks " << id;
    return {0, 0};
}

int dark_cells() {
    int dark = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) dark += !cube_state.lit[i][j][k];
    return dark;
}

size_t tones() {
    size_t n = 0;
    for (const std::string &line : vpc_trace()) n += line.find(" tone ") != std::string::npos;
    return n;
}

struct cube_play : ::testing::Test {
    keep_settings kept;
    void SetUp() override {
        timer_on = 1;
        sounds_on = 1;
    }
};

TEST_F(cube_play, a_press_solves_only_once_the_button_is_up) {
    auto [x, y] = spot_of(14);
    std::vector<vpc_event> events;
    add_click(events, 500, x, y, 400);
    start_board(events, {14});
    EXPECT_EQ(play_cube_board(), board_solved);
    EXPECT_GE(vpc_now_us(), 900000);
    EXPECT_EQ(dark_cells(), 0);
    EXPECT_GT(tones(), 0u);  // the sweep of the press
}

TEST_F(cube_play, the_background_presses_nothing_but_is_tested) {
    std::vector<vpc_event> events;
    add_click(events, 300, 0, 0);
    start_board(events, {});  // the scramble left it solved
    EXPECT_EQ(play_cube_board(), board_solved);
    EXPECT_EQ(dark_cells(), 0);
    EXPECT_EQ(tones(), 0u);

    events.clear();
    add_click(events, 300, 0, 0);
    events.push_back(mouse_event(600, vpc_key, 0));
    events.push_back(mouse_event(600, vpc_key, 81));  // Page Down acts as Q
    start_board(events, {5});
    EXPECT_EQ(play_cube_board(), board_quit);
    EXPECT_EQ(dark_cells(), 1);
    EXPECT_EQ(tones(), 0u);
}

// One press per button press, whatever the pointer crosses while it is held.
TEST_F(cube_play, holding_presses_one_cell) {
    auto [x1, y1] = spot_of(14);
    auto [x2, y2] = spot_of(27);
    std::vector<vpc_event> events;
    add_click(events, 300, x1, y1, 500);
    events.push_back(mouse_event(500, vpc_move, x2, y2));
    events.push_back(mouse_event(1000, vpc_key, 'q'));
    start_board(events, {});
    EXPECT_EQ(play_cube_board(), board_quit);
    EXPECT_EQ(dark_cells(), 1);
    EXPECT_EQ(cube_state.lit[1][1][1], 0);  // id 14
}

TEST_F(cube_play, time_running_out_while_held_is_a_time_out) {
    auto [x, y] = spot_of(14);
    std::vector<vpc_event> events;
    add_click(events, 500, x, y, 15000);
    start_board(events, {14}, 50);  // 10 seconds
    EXPECT_EQ(play_cube_board(), board_timed_out);
    EXPECT_EQ(dark_cells(), 0);  // solved, but the button was still down
    EXPECT_EQ(time_left, 0);
    EXPECT_LT(vpc_now_us(), 12000000);
}

TEST_F(cube_play, without_the_timer_the_board_never_times_out) {
    timer_on = 0;
    std::vector<vpc_event> events;
    events.push_back(mouse_event(15000, vpc_key, 'Q'));
    start_board(events, {3}, 50);
    std::memset(screen, 0x77, 64000);
    EXPECT_EQ(play_cube_board(), board_quit);
    EXPECT_EQ(time_left, 10);
    for (int p = 0; p < 64000; ++p) ASSERT_EQ(screen[p], 0x77) << "nothing drawn at " << p;
}

}  // namespace
