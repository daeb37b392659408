/*
 * Checks cube set-up by predicting it: expect_uniform_board makes the same random draws from the
 * same seed, and the real set-up must reach the same board and leave the generator in the same
 * state. Each comparison seeds, predicts, saves the generator state, seeds again and runs the real
 * code. A draw added, dropped or moved on either side shifts every later value, so the prediction
 * has to follow the set-up's order exactly. The level and difficulty are shared globals that both
 * sides read, so they are set before either runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <vector>

#include "cube/drawing.h"
#include "cube/kinds.h"
#include "cube/model.h"
#include "cube/setup.h"
#include "cube_test_support.h"
#include "display/buffers.h"
#include "pictures/archive.h"
#include "platform/pc.h"
#include "state/countdown.h"
#include "state/game_state.h"
#include "state/random.h"

namespace {

// The draws of a kind-12 board written out afresh, straight from the
// generator: what the set-up must arrive at, draw for draw.
struct expected_board {
    int16_t size = 0, unit = 0, code = 0, count = 0;
    int16_t factor[3] = {};
    bool strengthened = false;  // all three factors came out below 128
    std::vector<std::array<int16_t, 3>> presses;
};

// Gives 0 to n - 1 and uses up one generator step; n must not be zero.
int16_t draw(int n) { return static_cast<int16_t>(next_random() % n); }

// Pass with_tint only when the whole board is set up. set_up_cube_kind alone draws no tint, and
// the extra draws would put the count and the presses out of step.
expected_board expect_uniform_board(bool with_tint) {
    // Indexed by board size, so the first three lists are empty. Repeats weight the choice: unit 0
    // fills four of the ten places for size 3, and unit 7 four of the six for size 4.
    static const std::vector<int16_t> units[6] = {
        {}, {}, {}, {0, 0, 0, 1, 0, 3, 9, 10, 11, 12}, {7, 7, 7, 6, 7, 8}, {4, 5, 13}};
    // The order matters because lower levels choose from the front of the list: two choices allow
    // only 28 and 29, four allow 28 to 31.
    static const int16_t codes[8] = {28, 29, 30, 31, 26, 27, 24, 25};
    expected_board b;
    // Below level 5 the size is fixed and nothing is drawn, so the unit is the first draw there.
    b.size = level < 5 ? 3 : level < 10 ? static_cast<int16_t>(3 + draw(2)) : static_cast<int16_t>(3 + draw(3));
    const auto &list = units[b.size];
    b.unit = list[draw(static_cast<int>(list.size()))];
    int choices = 8;
    if (difficulty == 2) choices = level < 6 ? 2 : level < 10 ? 4 : 8;
    if (difficulty == 1) choices = level < 5 ? 4 : 8;
    b.code = codes[draw(choices)];
    if (with_tint) {
        // The first factor is drawn from 255 values and the other two from 256, so it stops at
        // 254.
        b.factor[0] = draw(255);
        b.factor[1] = draw(256);
        b.factor[2] = draw(256);
        // Three low factors cost two more draws: one picks a factor, the other moves it into 128
        // to 255. Factors of 100, 20 and 127 take this branch, while 100, 20 and 128 do not.
        if (b.factor[0] < 128 && b.factor[1] < 128 && b.factor[2] < 128) {
            b.strengthened = true;
            int which = draw(3);
            b.factor[which] = static_cast<int16_t>(128 + draw(128));
        }
    }
    // Level 0 skips the draw, which would divide by zero. Level 5 gives 5 to 9.
    int c = level == 0 ? 1 : draw(level) + level;
    if (difficulty == 1) c = 2 * c + 2;
    if (difficulty == 0) c += b.size * b.size * b.size / 2;
    // The count is always made odd, after the difficulty has been applied. At level 5 on medium, a
    // draw of 2 gives 7, then 2 * 7 + 2 = 16, then 17.
    if (c % 2 == 0) ++c;
    b.count = static_cast<int16_t>(c);
    for (int p = 0; p < c; ++p) {
        std::array<int16_t, 3> cell;
        for (auto &coordinate : cell) coordinate = draw(b.size);
        b.presses.push_back(cell);
    }
    return b;
}

const int16_t test_levels[] = {0, 4, 5, 10};
const int16_t test_difficulties[] = {2, 1, 0};

TEST(cube_setup, uniform_kind_draws_in_order) {
    keep_settings kept;
    for (int16_t d : test_difficulties)
        for (int16_t l : test_levels) {
            difficulty = d;
            level = l;
            std::set<int16_t> sizes, codes;
            for (uint16_t seed = 1; seed <= 60; ++seed) {
                seed_random(seed);
                expected_board want = expect_uniform_board(false);
                uint32_t after = random_state();
                seed_random(seed);
                current_kind = 12;
                set_up_cube_kind();
                ASSERT_EQ(cube_state.size, want.size) << "level " << l << " difficulty " << d << " seed " << seed;
                ASSERT_EQ(cube_state.unit, want.unit);
                ASSERT_EQ(cube_state.pattern[0][0][0], want.code);
                // scramble_count reads the board size, so it can only be called after the kind is
                // set up.
                int16_t count = scramble_count();
                ASSERT_EQ(count, want.count);
                cube_random_presses(count);
                // Equal states show that the presses used three draws each, in step with the
                // prediction, even though their cells are not compared here.
                ASSERT_EQ(random_state(), after);
                sizes.insert(cube_state.size);
                codes.insert(cube_state.pattern[0][0][0]);
                for (int i = 0; i < cube_state.size; ++i)
                    for (int j = 0; j < cube_state.size; ++j)
                        for (int k = 0; k < cube_state.size; ++k) ASSERT_EQ(cube_state.pattern[i][j][k], want.code);
            }
            // What the levels promise, over sixty boards.
            if (l == 0 || l == 4) {
                EXPECT_EQ(sizes, std::set<int16_t>{3});
            }
            if (l == 5) {
                EXPECT_EQ(sizes, (std::set<int16_t>{3, 4}));
            }
            if (l == 10) {
                EXPECT_EQ(sizes, (std::set<int16_t>{3, 4, 5}));
            }
            if (l == 0 && d == 2) {
                // An exact set, so both codes must turn up within the sixty seeds and no other
                // may.
                EXPECT_EQ(codes, (std::set<int16_t>{28, 29}));
            }
        }
}

TEST(cube_setup, scramble_counts_at_level_0) {
    keep_settings kept;
    level = 0;
    cube_state.size = 3;
    const int16_t expected[3] = {15, 5, 1};  // hard 1 + 27 / 2 = 14 made odd, medium 2 + 2 made odd, easy 1
    for (int16_t d : test_difficulties) {
        difficulty = d;
        uint32_t before = random_state();
        EXPECT_EQ(scramble_count(), expected[d]) << "difficulty " << d;
        EXPECT_EQ(random_state(), before) << "level 0 draws nothing";
    }
    // 125 / 2 rounds down to 62, and the total is already odd, so nothing is added.
    cube_state.size = 5;
    difficulty = 0;
    EXPECT_EQ(scramble_count(), 63);  // 1 + 62
}

// The whole set-up against an archive of known unit pictures: the kind's
// draws, then the tint's, then the count's and the presses', then the
// countdown, and the board on the screen with its tinted palette.
TEST(cube_setup, whole_board_in_order) {
    keep_settings kept;
    in_unit_archive_folder folder;
    static uint8_t pixels[picture_size], original[palette_size];
    // The path is relative, so the folder guard above has to exist first. Every unit name in the
    // archive holds the same picture, so this one palette serves whichever unit is drawn.
    ASSERT_EQ(read_picture("pelmorix.img", "unit4.lbm", pixels, original), picture_ok);
    timer_on = 1;
    current_kind = 12;
    int strengthened = 0;
    for (int16_t d : test_difficulties)
        for (int16_t l : test_levels)
            for (uint16_t seed = 100; seed < 110; ++seed) {
                difficulty = d;
                level = l;
                seed_random(seed);
                expected_board want = expect_uniform_board(true);
                uint32_t after = random_state();
                cube_board board = {};
                board.size = want.size;
                // The model functions work only on the shared cube_state, so the expected board is
                // swapped in, reset and pressed there, then swapped back out. The set-up under
                // test starts from the state it would have had anyway.
                std::swap(board, cube_state);
                cube_reset(want.code);
                for (auto &p : want.presses) cube_press(p[0], p[1], p[2]);
                std::swap(board, cube_state);

                vpc_start({}, {});
                seed_random(seed);
                set_up_cube_board();
                ASSERT_EQ(random_state(), after) << "level " << l << " difficulty " << d << " seed " << seed;
                ASSERT_EQ(cube_state.unit, want.unit);
                ASSERT_EQ(std::memcmp(cube_state.lit, board.lit, sizeof board.lit), 0);
                // Five seconds go for every five full levels: levels 0 and 4 give 60, level 5
                // gives 55 and level 10 gives 50.
                EXPECT_EQ(time_left, 60 - 5 * (l / 5));
                strengthened += want.strengthened;
                for (int e = 0; e < 256; ++e)
                    for (int c = 0; c < 3; ++c) {
                        int want_value = original[3 * e + c];
                        // Entries 16 to 127 are recoloured from their green component alone, and
                        // the rest must stay as read. Entry 16 has green (255 - 16) / 4 = 59, so a
                        // factor of 128 gives 59 * 128 / 256 = 29.
                        if (e >= 16 && e < 128) want_value = original[3 * e + 1] * want.factor[c] / 256;
                        ASSERT_EQ(picture_palette[3 * e + c], want_value) << "entry " << e;
                    }
                ASSERT_EQ(std::memcmp(screen, work_picture, picture_size), 0);
                ASSERT_EQ(std::memcmp(vpc_colour_table(), picture_palette, palette_size), 0);
                // The table must turn each id back into the coordinates it was numbered from. On a
                // size-4 board, cell (1, 2, 3) is 16 + 8 + 3 + 1 = 28.
                for (int id = 1; id <= want.size * want.size * want.size; ++id)
                    ASSERT_EQ(cell_id_table[id][0] * want.size * want.size + cell_id_table[id][1] * want.size +
                                  cell_id_table[id][2] + 1,
                              id);
            }
    EXPECT_GT(strengthened, 0);  // the seeds reach the second branch of the tint
}

}  // namespace
