// Every flat kind, chosen from the menus on each difficulty in turn, shows a
// board that answers a click, and q leads back to the first menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/menus_test_seam.h"
#include "support/runner.h"
#include "support/script.h"

namespace {

// The board's pixels, leaving out the time and level counters.
std::vector<uint8_t> board_pixels(const shot &s) {
    std::vector<uint8_t> pixels = s.pixels;
    for (int y : {10, 100})
        for (int row = y; row < y + 8; ++row)
            for (int x = 8; x < 35; ++x) pixels[row * 320 + x] = 0;
    return pixels;
}

std::string centre(const region &r) {
    return std::to_string((r.x1 + r.x2) / 2) + " " + std::to_string((r.y1 + r.y2) / 2);
}

}  // namespace

TEST(EveryKind, EachFlatKindPlaysFromTheMenus) {
    for (int kind = 0; kind < 10; ++kind) {
        int t = 14000;
        std::string script;
        // Options: easy, then one click per step towards medium and hard.
        script += at(t, "click 50 193");
        for (int i = 0; i < kind % 3; ++i) script += at(t += 500, "click 100 84");
        script += at(t += 500, "click 100 188");
        script += at(t += 1000, "click " + centre(choose_regions[kind < 5 ? 0 : 1]));
        script += at(t += 1000, "click " + centre(kind < 5 ? pattern_regions[kind % 5] : clear_regions[kind % 5]));
        script += at(t += 1000, "click 300 100");  // past the score table
        script += at(t += 1000, "shot board");
        script += at(t += 500, "click 320 100");  // the middle of the board
        script += at(t += 1000, "shot pressed");
        script += at(t += 500, "key 113");
        script += at(t += 1000, "shot menu");
        script += at(t += 500, "click 600 195");
        auto run = run_in(fresh_run_dir(std::to_string(kind)), script);
        ASSERT_EQ(run.status, 0) << "kind " << kind << ": " << run.err;
        shot board, pressed, menu;
        ASSERT_TRUE(read_shot(run.dir + "/shots/board.png", board));
        ASSERT_TRUE(read_shot(run.dir + "/shots/pressed.png", pressed));
        ASSERT_TRUE(read_shot(run.dir + "/shots/menu.png", menu));
        EXPECT_NE(board_pixels(board), board_pixels(pressed)) << "kind " << kind << ": the click changed nothing";
        EXPECT_EQ(pressed.palette, board.palette) << "kind " << kind;
        EXPECT_NE(menu.pixels, board.pixels) << "kind " << kind;
        std::string saved = read_file_bytes(run.dir + "/pelmorix.dat");
        ASSERT_EQ(saved.size(), 2192u);
        EXPECT_EQ(saved[2164], static_cast<char>(2 - kind % 3)) << "kind " << kind;
    }
}
