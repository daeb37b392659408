// A whole series played with keys alone: the arrows and Enter through the
// menus, two boards undone, the third lost to the clock, a name typed into
// the table, and the quit corner. Its record plays back to the same end.
#include <gtest/gtest.h>

#include <string>

#include "flat/shapes.h"
#include "support/bytes.h"
#include "support/flat_replay.h"
#include "support/runner.h"
#include "support/script.h"
#include "virtual_pc.h"

namespace {

constexpr uint32_t clock_at_zero = 1000000 + 777;

const std::string up = "key 0 72", down = "key 0 80", left = "key 0 75", right = "key 0 77";
const std::string enter = "key 13";

struct key_script {
    std::string text;
    int64_t t = 0;
    void add(const std::string &event, int64_t gap = 100) {
        text += at(t, event);
        t += gap;
    }
    // From anywhere to the place (c, r): the top-left place first, since
    // from off the board the first arrow goes to the nearest place, and at
    // an edge an arrow changes nothing.
    void go_to(const flat_board_record &b, int c, int r) {
        for (int i = 0; i < b.cols; ++i) add(left);
        for (int i = 0; i < b.rows; ++i) add(up);
        for (int i = 0; i < c; ++i) add(right);
        for (int i = 0; i < r; ++i) add(down);
    }
    void undo(const replayed_board &board) {
        for (auto [c, r] : board.undo) {
            go_to(board.board, c, r);
            add(enter, 300);
        }
    }
};

}  // namespace

TEST(KeysSeries, AClassicSeriesFromTheFirstMenuToTheTableWithKeysAlone) {
    vpc_start({}, {});
    ASSERT_EQ(read_shape_file(data_file("pelmorix.pcs").c_str()), 0);
    seed_random(static_cast<uint16_t>(clock_at_zero & 0xffff));
    difficulty = 2;
    replayed_board first = replay_board(5, 0), second = replay_board(5, 1);

    key_script s;
    // The mouse is moved once, onto the threed family, and never used again:
    // the arrows start from there, and the record must say so.
    s.t = 13900;
    s.add("move 300 100");
    s.add(up);  // the clear family, above
    s.add(enter, 1500);
    s.add(down);  // from its second kind to the middle one, back up, then the first
    s.add(up);
    s.add(left);
    s.add(enter, 1500);
    s.add("shot table", 500);
    s.add(enter, 1500);  // past the table: the first board
    s.add("shot first");
    s.undo(first);
    s.t += 1500;  // the lit board pulses
    s.add(enter, 1500);
    s.undo(second);
    s.t += 1500;
    s.add(enter);  // the third board: its 60 s run out
    s.t += 65000;
    s.add("shot timed_out");
    s.add(enter, 1000);  // on the board as it stood
    s.add("shot time_up");
    s.add(enter, 1500);  // on the time-up picture: the name entry
    s.add("shot entry");
    s.add("text keys");  // Space would be typed here, not clicked
    s.add(enter, 1500);
    // The first menu again, the pointer where it was on the board.
    s.add(right);
    s.add(right);
    s.add(down);
    s.add("shot quit");
    s.add(enter, 1000);

    std::string dir = fresh_run_dir("played");
    run_result run =
        run_in(dir, s.text, {.args = {"--clock", std::to_string(clock_at_zero), "--record", dir + "/session.txt"}});
    ASSERT_EQ(run.status, 0) << run.err << "\n" << s.text;
    EXPECT_NE(run.out.find("Thank you for playing Pelmorix."), std::string::npos);
    EXPECT_FALSE(shot_pixels(run, "timed_out") == archive_pixels("time.lbm"));
    EXPECT_TRUE(shot_pixels(run, "time_up") == archive_pixels("time.lbm"));

    std::string save = read_file_bytes(dir + "/pelmorix.dat");
    ASSERT_EQ(save.size(), 2192u);
    int best_easy = 5 * 9 + 2 * 3;
    EXPECT_EQ(std::string(save.c_str() + 16 * best_easy), "keys");
    EXPECT_EQ(le32_at(save, 16 * best_easy + 12), 1) << "two lit boards, the third lost";

    // The record holds keys and the one move, and plays back to the same
    // save file.
    std::string record = read_file_bytes(dir + "/session.txt");
    EXPECT_NE(record.find("move 300 100"), std::string::npos);
    std::string again = fresh_run_dir("replayed");
    run_result replay = run_in(again, record, {.args = {"--clock", std::to_string(clock_at_zero)}});
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_TRUE(read_file_bytes(again + "/pelmorix.dat") == save);
}
