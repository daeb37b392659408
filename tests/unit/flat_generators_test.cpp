/*
 * Checks the boards generated for each kind and level against a second, independent reckoning. A
 * draw_sequence started from the same seed replays the expected draws in order, and its final
 * state must equal random_state(), so a draw too many, too few or out of place fails even when the
 * board looks right. The size helpers advance the sequence they are given, which makes the order
 * of calls in a test part of what it checks. Where a case needs particular draws, find_seed looks
 * for a seed that gives them. The boards themselves are read from the global flat_board.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "flat/board.h"
#include "flat/generators.h"
#include "state/game_state.h"
#include "state/random.h"
#include "unit/flat_test_support.h"

namespace {

struct expected_size {
    int cols, rows, cell_w, cell_h;
};

// The sizes as the rules for each band give them, from the given draws.
expected_size clear_size(int lvl, draw_sequence &d) {
    // Columns are drawn before rows. At level 12 the spread is 12 / 4 = 3, giving sides of 4 to 6;
    // below level 8 the clamp holds it at 2. The 318 and 198 leave one pixel on either side of the
    // screen for the outline. From level 30 the cell size is drawn too, 8 to 11, and from level 50
    // the height takes a fourth draw of its own.
    expected_size e{};
    if (lvl < 30) {
        int s = std::clamp(lvl / 4, 2, 10);
        e.cols = d.below(s) + 4;
        e.rows = d.below(s) + 4;
        e.cell_w = e.cell_h = std::min(318 / e.cols, 198 / e.rows);
    } else {
        e.cols = d.below(12) + 4;
        e.rows = d.below(12) + 4;
        e.cell_w = d.below(4) + 8;
        e.cell_h = lvl < 50 ? e.cell_w : d.below(4) + 8;
    }
    return e;
}

expected_size pattern_size(int lvl, draw_sequence &d) {
    int n;
    if (lvl < 30)
        n = d.below(std::clamp(lvl / 4, 2, 10)) + 4;
    else if (lvl < 50)
        n = d.below(12) + 4;
    else
        n = d.below(8) + 6;
    // An odd side grows to the next even one, 5 to 6 and 15 to 16, so the halves and quarters of
    // the layouts come out equal. Below level 30 the cell size follows from n and takes no draw:
    // 198 / 6 = 33.
    n = (n + 1) / 2 * 2;
    int cell = lvl < 30 ? 198 / n : d.below(4) + 8;
    return {n, n, cell, cell};
}

// Kind and level are globals that generate_flat_board reads, so they are set first. Seeding comes
// right before the call so that the draws start exactly at the seed.
void generate(int kind, int lvl, uint16_t seed) {
    current_kind = static_cast<int16_t>(kind);
    level = static_cast<int16_t>(lvl);
    seed_random(seed);
    generate_flat_board();
}

// Every cell lit and of a shape, every other position a dark hole.
void expect_well_formed() {
    // The loops cover the whole grid, not just the board, so cells left over from an earlier,
    // larger board are caught.
    for (int c = 0; c < grid_columns; ++c)
        for (int r = 0; r < grid_rows; ++r) {
            bool inside = c < flat_board.cols && r < flat_board.rows;
            if (inside) {
                ASSERT_NE(flat_board.shape[c][r], hole) << c << "," << r;
                ASSERT_EQ(flat_board.lit[c][r], 1) << c << "," << r;
            } else {
                ASSERT_EQ(flat_board.shape[c][r], hole) << c << "," << r;
                ASSERT_EQ(flat_board.lit[c][r], 0) << c << "," << r;
            }
        }
}

void expect_size(const expected_size &e) {
    EXPECT_EQ(flat_board.cols, e.cols);
    EXPECT_EQ(flat_board.rows, e.rows);
    EXPECT_EQ(flat_board.cell_w, e.cell_w);
    EXPECT_EQ(flat_board.cell_h, e.cell_h);
    // The board is centred and the division truncates: 5 columns of 49 give (320 - 245) / 2 = 37.
    EXPECT_EQ(flat_board.left, (320 - e.cols * e.cell_w) / 2);
    EXPECT_EQ(flat_board.top, (200 - e.rows * e.cell_h) / 2);
}

void expect_every_cell(int s) {
    for (int c = 0; c < flat_board.cols; ++c)
        for (int r = 0; r < flat_board.rows; ++r) ASSERT_EQ(flat_board.shape[c][r], s) << c << "," << r;
}

// The worked example: 5 columns by 4 rows at level 0.
TEST(flat_generators, clear_level_0_five_by_four) {
    // With a spread of 2, a draw of 1 gives 5 columns and a draw of 0 gives 4 rows. The cell side
    // is then min(318 / 5, 198 / 4) = min(63, 49) = 49.
    uint16_t seed = find_seed([](draw_sequence &d) { return d.below(2) == 1 && d.below(2) == 0; });
    generate(5, 0, seed);
    expect_well_formed();
    EXPECT_EQ(flat_board.cols, 5);
    EXPECT_EQ(flat_board.rows, 4);
    EXPECT_EQ(flat_board.cell_w, 49);
    EXPECT_EQ(flat_board.cell_h, 49);
    EXPECT_EQ(flat_board.left, 37);
    EXPECT_EQ(flat_board.top, 2);
    expect_every_cell(53);
    EXPECT_EQ(scramble_base, 0);
    EXPECT_EQ(random_state(), state_after(seed, 2));
}

// Kind 5 (no shape draw) and kind 9 (one shape draw first) across the bands.
TEST(flat_generators, clear_family_sizes_and_draws_by_band) {
    // The levels lie on both sides of the edges at 12, 30 and 50. Level 11 still has a spread of 2
    // and level 12 has 3.
    for (int lvl : {0, 11, 12, 28, 29, 30, 49, 50, 200})
        for (uint16_t seed : {uint16_t{1}, uint16_t{777}, uint16_t{40000}, uint16_t{65535}}) {
            SCOPED_TRACE("level " + std::to_string(lvl) + " seed " + std::to_string(seed));
            draw_sequence d(seed);
            expected_size e = clear_size(lvl, d);
            generate(5, lvl, seed);
            expect_well_formed();
            expect_size(e);
            expect_every_cell(53);
            EXPECT_EQ(random_state(), d.state);

            // Kind 9 needs a fresh sequence from the same seed, because its shape draw shifts the
            // size draws along by one.
            draw_sequence d9(seed);
            int s = d9.below(36) + 52;
            e = clear_size(lvl, d9);
            generate(9, lvl, seed);
            expect_well_formed();
            expect_size(e);
            expect_every_cell(s);
            EXPECT_EQ(random_state(), d9.state);
        }
}

TEST(flat_generators, clear_kinds_draw_their_shape_before_the_size) {
    struct {
        // Shapes run from base to base + spread - 1, so kind 6 gives 52 to 55 and kind 8 gives 64
        // to 73.
        int kind, base, spread;
    } const cases[] = {{6, 52, 4}, {7, 52, 12}, {8, 64, 10}};
    for (const auto &k : cases)
        for (uint16_t seed : {uint16_t{5}, uint16_t{999}, uint16_t{31337}}) {
            draw_sequence d(seed);
            int s = d.below(k.spread) + k.base;
            expected_size e = clear_size(3, d);
            generate(k.kind, 3, seed);
            expect_size(e);
            expect_every_cell(s);
            EXPECT_EQ(random_state(), d.state);
        }
}

// The largest sides each band can reach, and that it does reach them.
TEST(flat_generators, side_ranges_by_level_band) {
    struct band {
        // The upper ends follow from the spread: kind 5 at level 29 has 29 / 4 = 7, so 4 + 6 = 10.
        // Kind 0 at level 50 draws 6 to 13, and 13 rounds up to 14.
        int kind, lvl, min_side, max_side;
    } const bands[] = {
        {5, 11, 4, 5}, {5, 12, 4, 6},  {5, 29, 4, 10}, {5, 30, 4, 15}, {5, 50, 4, 15}, {0, 0, 4, 6},   {0, 11, 4, 6},
        {0, 12, 4, 6}, {0, 28, 4, 10}, {0, 29, 4, 10}, {0, 30, 4, 16}, {0, 49, 4, 16}, {0, 50, 6, 14},
    };
    for (const auto &b : bands) {
        SCOPED_TRACE("kind " + std::to_string(b.kind) + " level " + std::to_string(b.lvl));
        std::set<int> sides;
        bool oblong = false;
        for (uint16_t seed = 0; seed < 2000; ++seed) {
            generate(b.kind, b.lvl, seed);
            sides.insert(flat_board.cols);
            sides.insert(flat_board.rows);
            oblong |= flat_board.cell_w != flat_board.cell_h;
            if (b.kind == 0) {
                ASSERT_EQ(flat_board.cols, flat_board.rows);
                ASSERT_EQ(flat_board.cols % 2, 0);
            }
        }
        EXPECT_EQ(*sides.begin(), b.min_side);
        EXPECT_EQ(*sides.rbegin(), b.max_side);
        // Width and height are drawn apart just for kind 5 from level 50, so 2000 seeds must show
        // unequal cells there and none in the other bands.
        EXPECT_EQ(oblong, b.kind == 5 && b.lvl >= 50);
    }
}

// n drawn as 15 grows to 16: the one board larger than the colour grid.
TEST(flat_generators, pattern_board_of_sixteen) {
    // A draw of 11 gives n = 15, which rounds to 16, and a draw of 3 gives cells of 11. The board
    // is then 176 pixels square, hence left 72 and top 12.
    uint16_t seed = find_seed([](draw_sequence &d) {
        d.next();  // the shape
        return d.below(12) + 4 == 15 && d.below(4) == 3;
    });
    draw_sequence d(seed);
    int s = single_shapes[d.below(6)];
    generate(0, 30, seed);
    expect_well_formed();
    expect_size({16, 16, 11, 11});
    EXPECT_EQ(flat_board.left, 72);
    EXPECT_EQ(flat_board.top, 12);
    expect_every_cell(s);
    EXPECT_EQ(random_state(), state_after(seed, 3));
}

TEST(flat_generators, single_and_mixed_shapes_by_level) {
    struct {
        int kind, lvl;
        std::set<int> ids;
    } const cases[] = {
        {0, 5, {2, 3}},
        {0, 6, {2, 3, 16, 17, 18, 19}},
        {1, 5, {2, 3, 16, 17, 18, 19, 111}},
        {1, 14, {2, 3, 16, 17, 18, 19, 111, 112, 113, 114, 110, 115}},
        {1, 15, {2, 3, 16, 17, 18, 19, 111, 112, 113, 114, 110, 115, 116, 117, 118}},
    };
    for (const auto &k : cases) {
        std::set<int> seen;
        for (uint16_t seed = 0; seed < 500; ++seed) {
            draw_sequence d(seed);
            // Skips the shape draw, which comes before the size; the shape is read from the board
            // instead.
            d.next();
            expected_size e = pattern_size(k.lvl, d);
            generate(k.kind, k.lvl, seed);
            expect_size(e);
            EXPECT_EQ(random_state(), d.state);
            seen.insert(flat_board.shape[0][0]);
            expect_every_cell(flat_board.shape[0][0]);
        }
        // Comparing whole sets fails both on an id that should not appear at this level and on one
        // that 500 seeds never produced.
        EXPECT_EQ(seen, k.ids) << "kind " << k.kind << " level " << k.lvl;
    }
}

// Which cells of an n x n board carry B in each two-shape layout.
bool pair_layout_has_b(int layout, int c, int r, int n) {
    switch (layout) {
        case 0:
            return c >= n / 2;
        case 1:
            return r >= n / 2;
        case 2:
            return c % 2 == 0;
        default:
            return r % 2 == 0;
    }
}

TEST(flat_generators, pair_layouts) {
    for (int layout = 0; layout < 4; ++layout) {
        // Below level 10 the layout draw has two outcomes, from level 10 four, so the two stripe
        // layouts need level 10.
        int lvl = layout < 2 ? 9 : 10;
        uint16_t seed = find_seed([&](draw_sequence &d) {
            if (d.below(lvl < 10 ? 2 : 4) != layout) return false;
            // The compiler may evaluate the two operands in either order, which does not matter
            // for an inequality. Without this condition A and B could be the same shape and a
            // wrong layout would pass.
            return d.below(11) != d.below(11);  // A and B differ
        });
        SCOPED_TRACE("layout " + std::to_string(layout));
        draw_sequence d(seed);
        d.next();
        // Declarators are initialised from left to right, so A takes the earlier draw. The size is
        // drawn after both.
        int a = pair_shapes[d.below(11)], b = pair_shapes[d.below(11)];
        expected_size e = pattern_size(lvl, d);
        generate(2, lvl, seed);
        expect_well_formed();
        expect_size(e);
        EXPECT_EQ(random_state(), d.state);
        for (int c = 0; c < e.cols; ++c)
            for (int r = 0; r < e.rows; ++r)
                ASSERT_EQ(flat_board.shape[c][r], pair_layout_has_b(layout, c, r, e.cols) ? b : a) << c << "," << r;
    }
}

TEST(flat_generators, pair_layout_below_level_10_is_always_a_half) {
    for (uint16_t seed = 0; seed < 300; ++seed) {
        generate(2, 9, seed);
        int n = flat_board.cols;
        // Either half leaves the top-left quarter all A; stripes would split
        // its top row or its first column.
        for (int i = 0; i < n / 2; ++i) {
            ASSERT_EQ(flat_board.shape[i][0], flat_board.shape[0][0]);
            ASSERT_EQ(flat_board.shape[0][i], flat_board.shape[0][0]);
        }
    }
}

// The shape of each quarter of an n x n board.
int quarter_shape(int c, int r, int n, int tl, int tr, int bl, int br) {
    bool right = c >= n / 2, bottom = r >= n / 2;
    return bottom ? (right ? br : bl) : (right ? tr : tl);
}

TEST(flat_generators, four_part_layouts) {
    for (int layout = 0; layout < 4; ++layout) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        uint16_t seed = find_seed([&](draw_sequence &d) {
            if (d.below(4) != layout) return false;
            if (layout == 0) return true;
            std::set<int> ids;
            for (int i = 0; i < (layout == 1 ? 4 : 2); ++i) ids.insert(d.below(11));
            // The set is as large as the number of draws only if they all differ, so swapped
            // shapes cannot go unnoticed.
            return ids.size() == (layout == 1 ? 4u : 2u);
        });
        draw_sequence d(seed);
        d.next();
        // Layouts 2 and 3 fill just the first two entries, and the checks below read no others for
        // them.
        int shapes[4];
        if (layout == 0) {
            const int8_t *q = quadrant_sets[d.below(12)];
            std::copy(q, q + 4, shapes);
        } else {
            for (int i = 0; i < (layout == 1 ? 4 : 2); ++i) shapes[i] = pair_shapes[d.below(11)];
        }
        expected_size e = pattern_size(15, d);
        generate(3, 15, seed);
        expect_well_formed();
        expect_size(e);
        EXPECT_EQ(random_state(), d.state);
        int n = e.cols;
        for (int c = 0; c < n; ++c)
            for (int r = 0; r < n; ++r) {
                int want;
                if (layout < 2)
                    want = quarter_shape(c, r, n, shapes[0], shapes[1], shapes[2], shapes[3]);
                else if (layout == 2)
                    want = c == r || r == n - 1 - c ? shapes[1] : shapes[0];
                else
                    want = (c + r) % 2 == 0 ? shapes[1] : shapes[0];
                ASSERT_EQ(flat_board.shape[c][r], want) << c << "," << r;
            }
    }
}

// Below level 15 no layout is drawn: the first draw picks the quadrant set.
TEST(flat_generators, four_part_below_level_15_uses_quadrant_sets) {
    uint16_t seed = find_seed([](draw_sequence &d) { return d.below(12) == 2; });
    generate(3, 14, seed);
    expect_every_cell(110);
    // One draw for the set and one for the size; a layout draw would make it three.
    EXPECT_EQ(random_state(), state_after(seed, 2));

    seed = find_seed([](draw_sequence &d) { return d.below(12) == 4; });
    generate(3, 0, seed);
    int n = flat_board.cols;
    EXPECT_EQ(flat_board.shape[0][0], 2);
    // The first index is the column, so this is the top right corner.
    EXPECT_EQ(flat_board.shape[n - 1][0], 120);
    EXPECT_EQ(flat_board.shape[0][n - 1], 120);
    EXPECT_EQ(flat_board.shape[n - 1][n - 1], 2);
}

// Kind 4 sizes the board first and then draws every cell, column by column.
TEST(flat_generators, scatter_sizes_first_then_draws_by_column) {
    for (int lvl : {0, 30, 60}) {
        uint16_t seed = 4242;
        draw_sequence d(seed);
        expected_size e = pattern_size(lvl, d);
        generate(4, lvl, seed);
        expect_well_formed();
        expect_size(e);
        // The draws continue from where the size left off, so this loop must keep its column-first
        // order and run before the state is compared.
        for (int c = 0; c < e.cols; ++c)
            for (int r = 0; r < e.rows; ++r) ASSERT_EQ(flat_board.shape[c][r], scatter_shapes[d.below(15)]);
        EXPECT_EQ(random_state(), d.state);
    }
}

TEST(flat_generators, scramble_base_from_level) {
    // The base is (level + 1) / 2, truncated: level 10 gives 5 and level 49 gives 25.
    const int bases[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {10, 5}, {49, 25}};
    for (int kind : {0, 3, 4, 5, 9})
        for (const auto &b : bases) {
            // A value no level gives, so a kind that left scramble_base alone would fail.
            scramble_base = -7;
            generate(kind, b[0], 12);
            EXPECT_EQ(scramble_base, b[1]) << "kind " << kind << " level " << b[0];
        }
}

// A kind outside the flat families leaves an empty board and draws nothing.
TEST(flat_generators, other_kinds_only_reset) {
    // Fills the grid first, so that the empty board afterwards shows a real reset.
    generate(5, 0, 1);
    generate(10, 0, 99);
    EXPECT_EQ(random_state(), 99u);
    for (int c = 0; c < grid_columns; ++c)
        for (int r = 0; r < grid_rows; ++r) {
            ASSERT_EQ(flat_board.shape[c][r], hole);
            ASSERT_EQ(flat_board.lit[c][r], 0);
        }
}

}  // namespace
