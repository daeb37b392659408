// The high-contrast picture: on the first board of many seeds of every
// family each lit colour stands at least 3:1 against the dark cells, and
// the game played is the normal one to the byte (boards, record, save).
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <string>
#include <vector>

#include "cube/unit_picture.h"
#include "display/contrast.h"
#include "pictures/archive.h"
#include "shell/menus_test_seam.h"
#include "support/runner.h"
#include "support/script.h"

namespace {

std::string centre(const region &r) {
    return std::to_string((r.x1 + r.x2) / 2) + " " + std::to_string((r.y1 + r.y2) / 2);
}

enum family { pattern, clear, threed };
const char *const family_names[] = {"pattern", "clear", "threed"};

// The family's first kind from the menus, its first board shot, a click
// beside the board (a flat board answers it with a sweep) and Esc.
std::string first_board_script(family f) {
    const region *kinds = f == pattern ? pattern_regions : f == clear ? clear_regions : threed_regions;
    int t = menu_ms;
    std::string script = at(t, "click " + centre(choose_regions[f]));
    script += at(t += 1000, "click " + centre(kinds[0]));
    script += at(t += 1000, "click 300 100");  // past the score table
    script += at(t += 1000, "shot board");
    script += at(t += 500, "click 4 4");
    script += at(t += 1000, "key 27");
    return script;
}

// The colour table entries each look of a cube cell shows: the lit and the
// dark sprites of every unit picture (they share one layout of colours).
struct cube_looks {
    bool lit[256] = {}, dark[256] = {};
};

cube_looks read_cube_looks() {
    cube_looks looks;
    static uint8_t sheet[64000], palette[768];
    for (int16_t u = 0; u < unit_count; ++u) {
        char name[16];
        unit_picture_name(u, name);
        EXPECT_EQ(read_picture(data_file("pelmorix.img").c_str(), name, sheet, palette), picture_ok);
        for (int y = 0; y < sprite_side; ++y)
            for (int x = 0; x < sprite_side; ++x) {
                looks.lit[sheet[y * 320 + x]] = true;
                looks.dark[sheet[y * 320 + x + sprite_side]] = true;
            }
    }
    looks.lit[0] = looks.dark[0] = false;  // transparent
    return looks;
}

// A shot's colour as the game set it (six bits), for the luminance.
double luminance_of(const shot &s, int index) {
    uint8_t six[3];
    for (int c = 0; c < 3; ++c) six[c] = static_cast<uint8_t>((s.palette[3 * index + c] * 63 + 127) / 255);
    return relative_luminance(six);
}

// The lowest ratio of a lit colour on the board against the brightest dark
// colour the board's palette holds (black for a flat board).
double worst_lit_ratio(const shot &s, family f, const cube_looks &looks) {
    double brightest_dark = luminance_of(s, 0);
    if (f == threed)
        for (int i = 1; i < 256; ++i)
            if (looks.dark[i]) brightest_dark = std::max(brightest_dark, luminance_of(s, i));
    double worst = 1e9;
    for (uint8_t index : s.pixels) {
        bool lit = f == threed ? looks.lit[index] : index >= 16 && index <= 240;
        if (lit) worst = std::min(worst, contrast_ratio(luminance_of(s, index), brightest_dark));
    }
    return worst;
}

}  // namespace

TEST(HighContrast, EveryLitCellStandsThreeToOneAndTheGameIsTheSame) {
    const cube_looks looks = read_cube_looks();
    for (int l = 0; l < 256; ++l) ASSERT_FALSE(looks.lit[l] && looks.dark[l]) << "entry " << l << " is both";
    constexpr int seeds = 40;
    for (family f : {pattern, clear, threed}) {
        const std::string script = first_board_script(f);
        int below_normal = 0;
        // The runs of a family a few at a time, a normal and a high one a seed.
        std::vector<run_result> runs;
        std::vector<std::future<run_result>> running;
        auto finish = [&] {
            for (auto &r : running) runs.push_back(r.get());
            running.clear();
        };
        for (int seed = 0; seed < seeds; ++seed)
            for (bool high : {false, true}) {
                if (running.size() == 6) finish();
                std::string tag = std::string(family_names[f]) + "-" + std::to_string(seed) + (high ? "-high" : "");
                std::vector<std::string> args = {"--clock", std::to_string(1000000 + 7919 * seed), "--record",
                                                 "record.txt"};
                if (high) args.insert(args.end(), {"--contrast", "high"});
                std::string dir = fresh_run_dir(tag);
                running.push_back(std::async(std::launch::async,
                                             [dir, script, args] { return run_in(dir, script, {.args = args}); }));
            }
        finish();
        for (int seed = 0; seed < seeds; ++seed) {
            SCOPED_TRACE(std::string(family_names[f]) + " seed " + std::to_string(seed));
            const run_result &normal = runs[static_cast<size_t>(2 * seed)];
            const run_result &high = runs[static_cast<size_t>(2 * seed + 1)];
            ASSERT_EQ(normal.status, 0) << normal.err;
            ASSERT_EQ(high.status, 0) << high.err;
            shot plain, raised;
            ASSERT_TRUE(read_shot(normal.dir + "/shots/board.png", plain));
            ASSERT_TRUE(read_shot(high.dir + "/shots/board.png", raised));
            // The same board in other colours: every pixel's index is the same.
            EXPECT_EQ(plain.pixels, raised.pixels);
            double ratio = worst_lit_ratio(raised, f, looks);
            EXPECT_GE(ratio, 3.0);
            below_normal += worst_lit_ratio(plain, f, looks) < 3.0;
            EXPECT_EQ(read_file_bytes(normal.dir + "/pelmorix.dat"), read_file_bytes(high.dir + "/pelmorix.dat"));
            EXPECT_EQ(read_file_bytes(normal.dir + "/record.txt"), read_file_bytes(high.dir + "/record.txt"));
            EXPECT_EQ(normal.trace, high.trace);
        }
        // The seeds hold boards that the normal picture leaves hard to read.
        EXPECT_GT(below_normal, 0) << family_names[f];
    }
}
