#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "cube/drawing.h"
#include "cube/kinds.h"
#include "cube/kinds_test_seam.h"
#include "cube/model.h"
#include "cube/setup.h"
#include "cube/unit_picture.h"
#include "cube_solver.h"
#include "cube_test_support.h"
#include "display/buffers.h"
#include "pictures/archive.h"
#include "state/game_state.h"
#include "state/random.h"

namespace {

const int16_t designed_kinds[] = {10, 11, 13, 14};
const int16_t cube_kinds[] = {10, 11, 12, 13, 14};
const int16_t all_levels[] = {0, 3, 5, 6, 9, 10, 14, 30};
const int16_t difficulties[] = {2, 1, 0};

void set_up(int16_t kind, int16_t l, int16_t d, uint16_t seed) {
    current_kind = kind;
    level = l;
    difficulty = d;
    seed_random(seed);
    set_up_cube_kind();
}

int16_t cell_code(int c) {
    int n = cube_state.size;
    return cube_state.pattern[c / (n * n)][c / n % n][c % n];
}

// What a code toggles: pressed at the middle of a board of 3, where every
// pattern of uniform_patterns lies whole on the board. Codes alike here
// are alike everywhere, since they name offsets from the pressed cell.
using lit_cells = std::array<uint8_t, sizeof cube_state.lit>;
lit_cells toggled_by(int16_t code) {
    cube_board kept_board = cube_state;
    cube_state.size = 3;
    cube_reset(code);
    cube_press(1, 1, 1);
    lit_cells lit;
    std::memcpy(lit.data(), cube_state.lit, lit.size());
    cube_state = kept_board;
    return lit;
}

// What every kind must leave: a size and unit that the drawing is made for,
// every cell lit, and the codes of the kind's own idea.
TEST(cube_kinds, boards_as_the_rest_of_the_game_expects) {
    keep_settings kept;
    for (int16_t kind : designed_kinds)
        for (int16_t l : all_levels)
            for (int16_t d : difficulties)
                for (uint16_t seed = 1; seed <= 25; ++seed) {
                    set_up(kind, l, d, seed);
                    int n = cube_state.size;
                    SCOPED_TRACE(testing::Message()
                                 << "kind " << kind << " level " << l << " difficulty " << d << " seed " << seed);
                    ASSERT_TRUE(n >= 3 && n <= 5);
                    ASSERT_TRUE(cube_state.unit >= 0 && cube_state.unit < unit_count);
                    ASSERT_EQ(unit_projection[cube_state.unit].drawn_for, n);
                    ASSERT_EQ(cube_solved(), 1);
                    for (int c = 0; c < n * n * n; ++c) {
                        int16_t code = cell_code(c);
                        int j = c / n % n;
                        if (kind == 10) {
                            ASSERT_TRUE(code <= 5 || code == 34) << code;
                        }
                        if (kind == 11) {
                            ASSERT_EQ(code, cell_code(0));
                            ASSERT_TRUE(code & ray_form);
                            // one sign an axis: no press toggles a whole line
                            for (int axis = 0; axis < 3; ++axis) ASSERT_NE((code >> (2 * axis)) & 3, 3);
                        }
                        if (kind == 13 || kind == 14) {
                            ASSERT_NE(std::find(std::begin(uniform_patterns), std::end(uniform_patterns), code),
                                      std::end(uniform_patterns));
                        }
                        if (kind == 13) {
                            ASSERT_EQ(code, cube_state.pattern[0][j][0]);  // one pattern a layer
                        }
                    }
                }
}

// The codes widen with level and difficulty as kind 12's do.
TEST(cube_kinds, choices_widen_with_level_and_difficulty) {
    keep_settings kept;
    struct stage_case {
        int16_t level, difficulty;
        size_t line_codes, ray_directions, uniform_codes, layer_codes;
    };
    // The layers take 31 as one with 29: it toggles the same cells.
    const stage_case cases[] = {
        {0, 2, 2, 1, 2, 2}, {5, 2, 2, 1, 2, 2}, {6, 2, 4, 2, 4, 3}, {10, 2, 7, 3, 8, 7},
        {0, 1, 4, 2, 4, 3}, {5, 1, 7, 3, 8, 7}, {0, 0, 7, 3, 8, 7},
    };
    for (const stage_case &c : cases) {
        std::set<int16_t> lines, mixed, layers;
        std::set<int> directions;
        for (uint16_t seed = 1; seed <= 40; ++seed) {
            set_up(10, c.level, c.difficulty, seed);
            for (int cell = 0; cell < 27; ++cell) lines.insert(cell_code(cell));
            set_up(11, c.level, c.difficulty, seed);
            directions.insert(__builtin_popcount(cell_code(0) & 63));
            set_up(13, c.level, c.difficulty, seed);
            for (int cell = 0; cell < 27; ++cell) layers.insert(cell_code(cell));
            set_up(14, c.level, c.difficulty, seed);
            for (int cell = 0; cell < 27; ++cell) mixed.insert(cell_code(cell));
        }
        SCOPED_TRACE(testing::Message() << "level " << c.level << " difficulty " << c.difficulty);
        EXPECT_EQ(lines.size(), c.line_codes);
        EXPECT_EQ(directions, std::set<int>{static_cast<int>(c.ray_directions)});
        EXPECT_EQ(layers.size(), c.layer_codes);
        EXPECT_EQ(mixed.size(), c.uniform_codes);
    }
}

// Neighbouring layers of kind 13 never toggle alike, at every stage and
// size; and over many boards the layers use every behaviour that kind 12's
// codes have at that stage, so leaving out a twin narrows nothing.
TEST(cube_kinds, layers_differ_in_what_they_toggle) {
    keep_settings kept;
    struct stage_case {
        int16_t level, difficulty;
    };
    const stage_case cases[] = {{0, 2}, {6, 2}, {10, 2}, {20, 2}, {0, 1}, {5, 1}, {12, 1}, {0, 0}, {10, 0}};
    for (const stage_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " difficulty " << c.difficulty);
        std::set<lit_cells> uniform_kinds, layer_kinds;
        std::set<int16_t> sizes;
        for (uint16_t seed = 1; seed <= 1500; ++seed) {
            set_up(12, c.level, c.difficulty, seed);
            uniform_kinds.insert(toggled_by(cube_state.pattern[0][0][0]));
            set_up(13, c.level, c.difficulty, seed);
            sizes.insert(cube_state.size);
            lit_cells below;
            below.fill(2);  // no layer toggles like this: there is none below the first
            for (int j = 0; j < cube_state.size; ++j) {
                lit_cells layer = toggled_by(cube_state.pattern[0][j][0]);
                ASSERT_NE(layer, below) << "seed " << seed << " layer " << j << " toggles like the one below";
                layer_kinds.insert(layer);
                below = layer;
            }
        }
        EXPECT_EQ(layer_kinds, uniform_kinds);
        EXPECT_EQ(sizes.size(), c.level < 5 ? 1u : c.level < 10 ? 2u : 3u);
    }
}

// Kind 13's draws, written out: r(c) for the first layer's index into
// 28, 29, 30, 26, 27, 24, 25, then r(c - 1) a layer, the index moving on by
// one more than the draw; c is 2, 3 or 7 by stage.
TEST(cube_kinds, layers_draw_in_order) {
    keep_settings kept;
    const int16_t codes[7] = {28, 29, 30, 26, 27, 24, 25};
    for (int16_t d : difficulties)
        for (int16_t l : all_levels)
            for (uint16_t seed = 1; seed <= 40; ++seed) {
                level = l;
                difficulty = d;
                int c = pattern_stage() == 0 ? 2 : pattern_stage() == 1 ? 3 : 7;
                seed_random(seed);
                choose_cube_size();
                int16_t size = cube_state.size, unit = cube_state.unit;
                std::vector<int16_t> want;
                int index = static_cast<int>(next_random() % c);
                want.push_back(codes[index]);
                for (int j = 1; j < size; ++j) {
                    index = (index + 1 + static_cast<int>(next_random() % (c - 1))) % c;
                    want.push_back(codes[index]);
                }
                uint32_t after = random_state();
                set_up(13, l, d, seed);
                SCOPED_TRACE(testing::Message() << "level " << l << " difficulty " << d << " seed " << seed);
                ASSERT_EQ(random_state(), after);
                ASSERT_EQ(cube_state.size, size);
                ASSERT_EQ(cube_state.unit, unit);
                for (int j = 0; j < size; ++j) ASSERT_EQ(cube_state.pattern[size - 1][j][size - 1], want[j]);
            }
}

// Which cells of each unit show a pixel, from the game's own unit pictures
// when the data has been built, else every cell.
cube_cells pickable_cells() {
    static std::map<int, cube_cells> known;
    int key = cube_state.unit * 8 + cube_state.size;
    if (!known.count(key)) {
        std::string archive = std::string(PELMORIX_DATA_DIR) + "/pelmorix.img";
        static uint8_t palette[palette_size];
        cube_cells all;
        for (int c = 0; c < cube_state.size * cube_state.size * cube_state.size; ++c) all[c] = true;
        char name[16];
        unit_picture_name(cube_state.unit, name);
        if (read_picture(archive.c_str(), name, sprite_sheet, palette) == picture_ok) {
            build_pick_buffer();
            known[key] = cube_pickable_cells();
        } else {
            known[key] = all;
        }
    }
    return known[key];
}

// No kind starts solved or beyond the player at level 0, whatever the
// difficulty, and the fewest presses grow with the level.
TEST(cube_kinds, level_0_is_neither_trivial_nor_impossible) {
    keep_settings kept;
    for (int16_t kind : cube_kinds)
        for (int16_t d : difficulties) {
            double fewest_at[2] = {};
            for (int pass = 0; pass < 2; ++pass)
                for (uint16_t seed = 1; seed <= 30; ++seed) {
                    int16_t l = pass == 0 ? 0 : 10;
                    set_up(kind, l, d, seed);
                    static uint8_t palette[palette_size];
                    tint_unit_palette(palette);
                    cube_random_presses(scramble_count());
                    press_solution s = solve_presses(cube_press_matrix(), cube_dark_cells(), pickable_cells(), 18);
                    SCOPED_TRACE(testing::Message()
                                 << "kind " << kind << " level " << l << " difficulty " << d << " seed " << seed);
                    ASSERT_GE(s.presses, 0) << "no presses of the visible cells solve it";
                    if (l == 0) {
                        ASSERT_GE(s.presses, 1);
                    }
                    fewest_at[pass] += s.presses;
                }
            EXPECT_GT(fewest_at[1], fewest_at[0]) << "kind " << kind << " difficulty " << d;
        }
}

}  // namespace
