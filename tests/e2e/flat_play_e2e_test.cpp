#include <gtest/gtest.h>

#include <filesystem>

#include <map>
#include <string>

#include "display/buffers.h"
#include "flat/board.h"
#include "flat/board_colours.h"
#include "flat/board_drawing.h"
#include "flat/flat_play.h"
#include "flat/generators.h"
#include "flat/shapes.h"
#include "state/game_state.h"
#include "state/random.h"
#include "state/save_file.h"
#include "support/flat_replay.h"
#include "support/runner.h"
#include "support/script.h"
#include "unit/flat_test_support.h"
#include "virtual_pc.h"

namespace {

// The centre pixel of every cell: its gradient colour when lit, else black.
void expect_board_shown(const shot &s, const flat_board_record &b, bool all_lit) {
    for (int16_t c = 0; c < b.cols; ++c)
        for (int16_t r = 0; r < b.rows; ++r) {
            int x = b.left + c * b.cell_w + b.cell_w / 2, y = b.top + r * b.cell_h + b.cell_h / 2;
            int want = all_lit || b.lit[c][r] ? cell_colour_index(c, r) : 0;
            EXPECT_EQ(s.pixels[y * 320 + x], want) << "cell " << c << "," << r;
        }
}

// Start-up, the clear family, its first kind, the score table, then a hard
// board undone cell by cell; the next board follows, and Esc ends the game.
TEST(flat_e2e, undo_the_scramble_and_the_next_board_comes) {
    const uint32_t clock = 1000000 + 4321;
    const auto seed = static_cast<uint16_t>(clock & 0xffff);

    // Hard difficulty comes from the save file.
    std::string dir = fresh_run_dir();
    reset_records();
    difficulty = 0;
    uint8_t save[save_file_size];
    encode_save_file(save);
    write_file_bytes(dir + "/pelmorix.dat", std::string(reinterpret_cast<char *>(save), save_file_size));

    vpc_start({}, {});
    ASSERT_EQ(read_shape_file(data_file("pelmorix.pcs").c_str()), 0);
    seed_random(seed);
    replayed_board first = replay_board(5, 0);
    replayed_board next = replay_board(5, 1);
    difficulty = 2;
    ASSERT_FALSE(first.undo.empty());

    std::string script =
        click(15000, 436, 46) + click(16000, 144, 34) + click(17000, 10, 190) + "at 18000 shot scrambled\n";
    int64_t t = 18500;
    const flat_board_record &b = first.board;
    for (auto [c, r] : first.undo) {
        int x = b.left + c * b.cell_w + b.cell_w / 2, y = b.top + r * b.cell_h + b.cell_h / 2;
        script += click(t, 2 * x, y);
        t += 300;
    }
    script += "at " + std::to_string(t) + " shot solved\n";
    script += click(t + 1500, 10, 190);
    script += "at " + std::to_string(t + 2500) + " shot next\n";
    script += "at " + std::to_string(t + 3000) + " key 27\n";

    run_result run = run_in(dir, script, {.args = {"--clock", std::to_string(clock)}});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Thank you for playing Pelmorix."), std::string::npos);

    shot scrambled, solved, following;
    ASSERT_TRUE(read_shot(dir + "/shots/scrambled.png", scrambled));
    ASSERT_TRUE(read_shot(dir + "/shots/solved.png", solved));
    ASSERT_TRUE(read_shot(dir + "/shots/next.png", following));
    expect_board_shown(scrambled, first.board, false);
    expect_board_shown(solved, first.board, true);
    expect_board_shown(following, next.board, false);
}

// Without the shape file the game ends at once, before the display is set.
TEST(flat_e2e, missing_shape_file) {
    run_result run = run_game_script("", {.copy_img = false, .copy_pcs = false});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Unable to open pelmorix.pcs\nLooked in the current folder (" +
                           std::filesystem::canonical(run.dir).string() + ")\n");
    EXPECT_EQ(trace_events(run), (std::vector<std::string>{"mode text", "exit 1"}));
    EXPECT_FALSE(file_exists(run.dir + "/pelmorix.dat"));
}

}  // namespace
