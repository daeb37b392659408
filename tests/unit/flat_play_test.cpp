#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "display/buffers.h"
#include "flat/board.h"
#include "flat/board_colours.h"
#include "flat/flat_play.h"
#include "flat/generators.h"
#include "input/mouse.h"
#include "platform/pc.h"
#include "state/countdown.h"
#include "state/game_state.h"
#include "state/random.h"
#include "unit/flat_test_support.h"
#include "virtual_pc.h"

namespace {

constexpr int64_t ms = 1000;

// Presses are counted by the draws they take: one for the count, two a press.
TEST(flat_scramble, press_counts_by_difficulty) {
    struct {
        int base, cols, rows, diff, first_draw_parity, presses;
    } const cases[] = {
        {0, 4, 4, 2, 0, 1},     {0, 4, 4, 1, 1, 3},  {0, 4, 4, 0, 0, 17},  // level 0
        {5, 4, 4, 2, 0, 5},     {5, 4, 4, 2, 1, 7},                        // level 10, easy
        {5, 4, 4, 1, 0, 11},    {5, 4, 4, 1, 1, 13}, {5, 16, 16, 0, 0, 261},
        {5, 16, 16, 0, 1, 263}, {1, 5, 4, 2, 0, 1},  {2, 6, 6, 0, 1, 39},
    };
    set_shape(1, {{0, 0}});
    for (const auto &k : cases) {
        make_board(k.cols, k.rows, 1);
        scramble_base = static_cast<int16_t>(k.base);
        difficulty = static_cast<int16_t>(k.diff);
        uint16_t seed = find_seed([&](draw_sequence &d) { return d.next() % 2 == k.first_draw_parity; });
        seed_random(seed);
        scramble_flat_board();
        EXPECT_EQ(random_state(), state_after(seed, 1 + 2 * k.presses))
            << "base " << k.base << " difficulty " << k.diff << " presses " << k.presses;
    }
    difficulty = 2;
}

// Each press is a column draw then a row draw; a hole uses up its press and
// presses nothing, though shape 0 would reach the cell left of it.
TEST(flat_scramble, random_presses_follow_the_draws) {
    set_shape(0, {{-1, 0}});
    set_shape(1, {{0, 0}, {1, 0}});
    make_board(3, 3, 1);
    flat_board.shape[1][1] = hole;
    flat_board.lit[1][1] = 0;
    uint8_t want[3][3];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) want[c][r] = flat_board.lit[c][r];
    draw_sequence d(777);
    int holes_hit = 0;
    for (int k = 0; k < 37; ++k) {
        int c = d.below(3), r = d.below(3);
        if (c == 1 && r == 1) {
            ++holes_hit;
            continue;
        }
        want[c][r] ^= 1;
        if (c + 1 < 3 && !(c + 1 == 1 && r == 1)) want[c + 1][r] ^= 1;
    }
    ASSERT_EQ(holes_hit % 2, 1);  // an even count would undo a press of shape 0
    seed_random(777);
    random_presses(37);
    EXPECT_EQ(random_state(), d.state);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_EQ(flat_board.lit[c][r], want[c][r]) << c << "," << r;
}

TEST(flat_scramble, solved_ignores_holes_and_positions_off_the_board) {
    make_board(4, 3, 1);
    EXPECT_EQ(flat_board_solved(), 1);
    flat_board.shape[2][2] = hole;
    flat_board.lit[2][2] = 0;
    flat_board.shape[4][0] = 1;  // beyond the last column
    flat_board.lit[4][0] = 0;
    EXPECT_EQ(flat_board_solved(), 1);
    flat_board.lit[3][2] = 0;
    EXPECT_EQ(flat_board_solved(), 0);
}

class flat_pointer : public ::testing::Test {
protected:
    void SetUp() override {
        vpc_start({}, {});
        detect_mouse();
        show_pointer();
        set_shape(1, {{0, 0}});
        make_board(5, 4, 1, 10, 10, 10);
        std::memset(lit_image, 50, picture_size);
        std::memset(unlit_image, 0, picture_size);
        std::memset(screen, 50, picture_size);
    }
    // The one dark cell after a press, or (-1, -1).
    static std::pair<int, int> pressed() {
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 4; ++r)
                if (!flat_board.lit[c][r]) return {c, r};
        return {-1, -1};
    }
};

TEST_F(flat_pointer, maps_mouse_units_to_cells) {
    struct {
        int x, y, col, row;
    } const cases[] = {
        {20, 10, 0, 0},   {21, 10, 0, 0},     {19, 10, -1, -1},   // x halved; the outline left of the board
        {20, 9, -1, -1},  {119, 49, 4, 3},    {120, 20, -1, -1},  // above; the last cell; right outline
        {20, 50, -1, -1}, {639, 199, -1, -1}, {58, 35, 1, 2},
    };
    for (const auto &k : cases) {
        make_board(5, 4, 1, 10, 10, 10);
        press_at_pointer(static_cast<int16_t>(k.x), static_cast<int16_t>(k.y));
        EXPECT_EQ(pressed(), std::make_pair(k.col, k.row)) << k.x << "," << k.y;
    }
    // A click on a hole presses nothing, whatever the table holds for the
    // hole's id or for shape 0: here offsets to the cells beside it.
    make_board(5, 4, 1, 10, 10, 10);
    flat_board.shape[1][2] = hole;
    set_shape(hole, {{1, 0}});
    set_shape(0, {{-1, 0}});
    press_at_pointer(58, 35);
    EXPECT_EQ(pressed(), std::make_pair(-1, -1));
}

TEST_F(flat_pointer, press_redraws_on_the_screen) {
    press_at_pointer(58, 35);
    EXPECT_EQ(screen[(10 + 20) * 320 + 20], 0);
    EXPECT_EQ(screen[(10 + 29) * 320 + 29], 0);
    EXPECT_EQ(screen[(10 + 20) * 320 + 30], 50);
    EXPECT_TRUE(vpc_pointer_visible());
}

// The play loop against scripted input. The board: 5 x 4 of shape (0, 0).
class flat_play : public ::testing::Test {
protected:
    void start(std::vector<vpc_event> events, int lvl = 0, int64_t limit = 30000 * ms) {
        vpc_options options;
        options.limit_us = limit;
        vpc_start(options, std::move(events));
        detect_mouse();
        show_pointer();
        set_shape(1, {{0, 0}});
        make_board(5, 4, 1, 10, 10, 10);
        level = static_cast<int16_t>(lvl);
        sounds_on = 0;
        timer_on = 1;
        std::memset(glyph_sheet, 0, picture_size);
        std::memset(screen, 9, picture_size);
        start_countdown();
    }
    void TearDown() override {
        level = 0;
        timer_on = 1;
        sounds_on = 0;
    }
    static vpc_event move(int64_t at, int x, int y) { return {at, vpc_move, x, y, {}}; }
    static vpc_event down(int64_t at, int bit = 1) { return {at, vpc_down, bit, 0, {}}; }
    static vpc_event up(int64_t at, int bit = 1) { return {at, vpc_up, bit, 0, {}}; }
    static vpc_event key(int64_t at, int code) { return {at, vpc_key, code, 0, {}}; }
    static int trace_lines_with(const std::string &event) {
        const auto &trace = vpc_trace();
        return static_cast<int>(std::count_if(trace.begin(), trace.end(), [&](const std::string &line) {
            return line.find(event) != std::string::npos;
        }));
    }
    // Mouse units of the centre of a cell.
    static int mx(int col) { return 2 * (10 + 10 * col + 5); }
    static int my(int row) { return 10 + 10 * row + 5; }
};

TEST_F(flat_play, q_and_Q_quit_other_keys_are_ignored) {
    for (int code : {'q', 'Q'}) {
        start({key(5 * ms, 'x'), key(6 * ms, 0), key(6 * ms, 72), key(7 * ms, 'a'), key(20 * ms, code)});
        EXPECT_EQ(play_flat_board(), board_quit);
        EXPECT_GE(vpc_now_us(), 20 * ms);
    }
    // An extended key counts by its second code: 0 then 81 is Q.
    start({key(5 * ms, 0), key(5 * ms, 81)});
    EXPECT_EQ(play_flat_board(), board_quit);
}

// A click still held from the screen before presses nothing; the countdown
// is drawn meanwhile.
TEST_F(flat_play, held_click_is_waited_out) {
    start({move(0, mx(2), my(1)), down(0), up(500 * ms), key(600 * ms, 'q')});
    EXPECT_EQ(play_flat_board(), board_quit);
    EXPECT_EQ(flat_board_solved(), 1);
    EXPECT_EQ(screen[10 * 320 + 26], 0);  // the last place of the time counter
}

TEST_F(flat_play, click_that_solves_returns_after_the_release) {
    start({move(0, mx(3), my(2)), down(10 * ms), up(400 * ms)});
    flat_board.lit[3][2] = 0;
    EXPECT_EQ(play_flat_board(), board_solved);
    EXPECT_GE(vpc_now_us(), 400 * ms);
    EXPECT_LT(vpc_now_us(), 401 * ms);
    EXPECT_EQ(flat_board.lit[3][2], 1);
}

// Holding the button presses once; the right button counts as a click.
TEST_F(flat_play, one_press_per_click) {
    start({move(0, mx(1), my(1)), down(10 * ms, 2), up(900 * ms, 2), key(950 * ms, 'q')});
    flat_board.lit[1][1] = 0;
    flat_board.lit[4][3] = 0;
    EXPECT_EQ(play_flat_board(), board_quit);
    EXPECT_EQ(flat_board.lit[1][1], 1);
    EXPECT_EQ(flat_board.lit[4][3], 0);
}

// A board the scramble left lit is solved by the first click, even off it;
// the sweep sounds for that click too.
TEST_F(flat_play, lit_board_ends_at_the_first_click) {
    start({move(0, 600, 190), down(10 * ms), up(30 * ms)});
    sounds_on = 1;
    EXPECT_EQ(play_flat_board(), board_solved);
    EXPECT_EQ(trace_lines_with("tone 200"), 1);
    EXPECT_EQ(trace_lines_with("tone 496"), 1);
}

TEST_F(flat_play, time_runs_out) {
    start({}, 50);
    flat_board.lit[0][0] = 0;
    int64_t begin = vpc_now_us();
    EXPECT_EQ(time_limit, 10);
    EXPECT_EQ(play_flat_board(), board_timed_out);
    EXPECT_EQ(time_left, 0);
    double seconds = static_cast<double>(vpc_now_us() - begin) / 1e6;
    EXPECT_GT(seconds, 10.0);
    EXPECT_LE(seconds, 11.001);  // within a poll of the eleventh second
    EXPECT_EQ(screen[10 * 320 + 26], 0);
}

TEST_F(flat_play, time_runs_out_while_a_button_is_held) {
    start({move(0, mx(0), my(0)), down(0)}, 50);
    flat_board.lit[0][0] = 0;
    EXPECT_EQ(play_flat_board(), board_timed_out);
    EXPECT_EQ(flat_board.lit[0][0], 0);  // the held click never pressed
}

// With the countdown off the time is neither drawn nor run out.
TEST_F(flat_play, timer_off) {
    start({key(12000 * ms, 'q')}, 50);
    timer_on = 0;
    flat_board.lit[0][0] = 0;
    EXPECT_EQ(play_flat_board(), board_quit);
    EXPECT_GE(vpc_now_us(), 12000 * ms);
    EXPECT_EQ(screen[10 * 320 + 26], 9);
}

// The set-up draws in the order generate, colours, scramble, and leaves the
// board shown with the pointer and the full time.
TEST(flat_set_up, draws_in_order_and_shows_the_board) {
    vpc_start({}, {});
    detect_mouse();
    for (int s = 0; s < 127; ++s) set_shape(s, {{0, 0}, {1, 0}});
    current_kind = 2;
    level = 7;
    difficulty = 1;
    seed_random(4321);
    generate_flat_board();
    set_board_colours();
    scramble_flat_board();
    uint32_t want_state = random_state();
    flat_board_record want_board = flat_board;

    std::memset(screen, 77, picture_size);
    std::memset(unlit_image, 5, picture_size);
    seed_random(4321);
    set_up_flat_board();
    EXPECT_EQ(random_state(), want_state);
    EXPECT_EQ(std::memcmp(&flat_board, &want_board, sizeof flat_board), 0);
    EXPECT_EQ(time_left, 55);
    EXPECT_TRUE(vpc_pointer_visible());
    EXPECT_EQ(std::count(unlit_image, unlit_image + picture_size, 0), picture_size);
    EXPECT_EQ(std::count(screen, screen + picture_size, 77), 0);
    EXPECT_EQ(screen[(flat_board.top - 1) * 320 + flat_board.left], 15);
    difficulty = 2;
    level = 0;
}

}  // namespace
