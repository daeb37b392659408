// A desktop session recorded with --record replays in the runner to the same
// save file and the same last screen: two boards of the clear family's first
// kind solved, the third lost on time, a name typed, the table, quit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "flat/board.h"
#include "flat/flat_play.h"
#include "flat/press.h"
#include "flat/shapes.h"
#include "session_support.h"
#include "state/game_state.h"
#include "state/random.h"
#include "support/runner.h"
#include "virtual_pc.h"
#include "window_support.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct cell_point {
    int x = -1, y = -1;  // picture pixels
};

// The cell whose press lights a board that one random press scrambled, on
// the game's own code: boards of the first two levels on easy take one press.
cell_point solving_cell() {
    flat_board_record scrambled = flat_board;
    for (int16_t col = 0; col < flat_board.cols; ++col)
        for (int16_t row = 0; row < flat_board.rows; ++row) {
            int8_t s = flat_board.shape[col][row];
            if (s == hole) continue;
            press_cell(col, row, s, 0);
            bool solved = flat_board_solved() == 1;
            flat_board = scrambled;
            if (solved)
                return {flat_board.left + col * flat_board.cell_w + flat_board.cell_w / 2,
                        flat_board.top + row * flat_board.cell_h + flat_board.cell_h / 2};
        }
    return {};
}

// The two boards the desktop game will set up, from the seed its clock gives.
void first_two_boards(const std::string &dir, uint32_t clock, cell_point cells[2]) {
    fs::path here = fs::current_path();
    fs::current_path(dir);
    vpc_start(vpc_options{}, {});
    load_shape_table();
    fs::current_path(here);
    seed_random(static_cast<uint16_t>(clock & 0xffff));
    current_kind = 5;
    difficulty = 2;
    timer_on = 1;
    for (int16_t board = 0; board < 2; ++board) {
        level = board;
        set_up_flat_board();
        cells[board] = solving_cell();
        // The player's press, as the game will make it.
        int16_t col = static_cast<int16_t>((cells[board].x - flat_board.left) / flat_board.cell_w);
        int16_t row = static_cast<int16_t>((cells[board].y - flat_board.top) / flat_board.cell_h);
        press_cell(col, row, flat_board.shape[col][row], 0);
    }
}

TEST(DesktopRecord, ASeriesReplaysToTheSameSaveAndLastScreen) {
    if (!have_tools()) GTEST_SKIP() << "needs Xvfb, xdotool and xwd";
    std::string dir = fresh_dir();
    pid_t pid = start_timed_game(dir, {"--record", "session.txt"});
    running_game guard{pid};
    std::string window = find_window(pid);
    ASSERT_FALSE(window.empty()) << file_text(dir + "/stderr.txt");
    window_shot shot;
    ASSERT_LT(wait_for_picture(window, dir, decode("choose.lbm"), 0, 40s, shot), 300);
    uint32_t clock = recorded_clock(dir + "/session.txt");
    ASSERT_NE(clock, 0u) << file_text(dir + "/session.txt");
    cell_point cells[2];
    first_two_boards(dir, clock, cells);
    ASSERT_GE(cells[0].x, 0);
    ASSERT_GE(cells[1].x, 0);

    const std::string record = dir + "/session.txt";
    ASSERT_TRUE(click_seen(window, shot, 200, 40, record, 10s));   // the clear family
    ASSERT_TRUE(click_seen(window, shot, 70, 30, record, 10s));    // its first kind: the score table
    ASSERT_TRUE(click_seen(window, shot, 150, 100, record, 10s));  // past the table: the first board
    for (const cell_point &c : cells) {
        ASSERT_LT(wait_for_picture(window, dir, replayed_screen(record, 1500), 0, 20s, shot), 300);
        ASSERT_TRUE(click_seen(window, shot, c.x, c.y, record, 10s));  // lit: the pulse, then a click
        ASSERT_TRUE(click_seen(window, shot, 160, 195, record, 20s));
    }
    // The third board runs out of its 60 seconds: the countdown starts in the
    // clock second after the set-up, and the time is up two seconds after
    // that one ends at the latest.
    ASSERT_TRUE(wait_for_game_time(dir + "/stderr.txt", last_event_ms(record) + 62500)) << "the game told no time";
    ASSERT_TRUE(click_seen(window, shot, 160, 100, record, 10s));  // on the board as the time ran out
    ASSERT_TRUE(click_seen(window, shot, 160, 100, record, 10s));  // past the time-up picture: the name
    ASSERT_LT(wait_for_picture(window, dir, replayed_screen(record, 1500), 0, 20s, shot), 300);
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window + " type --delay 60 Tester").c_str()), 0);
    ASSERT_EQ(std::system("xdotool key Return"), 0);  // the table with the name, then the first menu
    ASSERT_LT(wait_for_picture(window, dir, decode("choose.lbm"), 0, 10s, shot), 300);
    window_shot last;
    ASSERT_TRUE(take_shot(window, dir + "/last.xwd", last));
    click_picture(window, shot, 296, 193);  // quit
    int status = wait_for_exit(pid, 20s);
    guard.pid = -1;
    ASSERT_EQ(status, 0) << file_text(dir + "/stderr.txt");
    std::string saved = read_file_bytes(dir + "/pelmorix.dat");
    ASSERT_EQ(saved.size(), 2192u);
    ASSERT_NE(saved.find("tester"), std::string::npos) << "the name did not reach the table";  // lettered in lower case

    // The replay, with a shot at the quit click.
    replayed_session replayed = replay_session(record, time_of_last(record, "down"));
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.save, saved);
    EXPECT_LT(mismatches(last, replayed.screen), 300);
}

}  // namespace
