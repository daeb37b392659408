#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "cube/model.h"

namespace {

using cell = std::array<int, 3>;

void fresh_board(int16_t size, int16_t code) {
    std::memset(&cube_state, 0, sizeof cube_state);
    cube_state.size = size;
    cube_reset(code);
}

// The board cells that a press of (i, j, k) turned dark, sorted.
std::vector<cell> toggled_by(int16_t code, int16_t size, cell pressed) {
    fresh_board(size, code);
    cube_press(static_cast<int16_t>(pressed[0]), static_cast<int16_t>(pressed[1]), static_cast<int16_t>(pressed[2]));
    std::vector<cell> dark;
    for (int i = 0; i < cube_max_size; ++i)
        for (int j = 0; j < cube_max_size; ++j)
            for (int k = 0; k < cube_max_size; ++k) {
                bool on_board = i < size && j < size && k < size;
                if (on_board && cube_state.lit[i][j][k] == 0) dark.push_back({i, j, k});
                if (!on_board) {
                    EXPECT_EQ(cube_state.lit[i][j][k], 0) << "outside the board: " << i << j << k;
                }
            }
    return dark;
}

std::vector<cell> line_cells(int axis, cell through, int size) {
    std::vector<cell> cells;
    for (int n = 0; n < size; ++n) {
        cell c = through;
        c[axis] = n;
        cells.push_back(c);
    }
    return cells;
}

std::vector<cell> sorted(std::vector<cell> cells) {
    std::sort(cells.begin(), cells.end());
    return cells;
}

struct press_case {
    const char *what;
    int16_t code, size;
    cell pressed;
    std::vector<cell> expected;
};

TEST(cube_press, vocabulary) {
    std::vector<cell> corner_block;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) corner_block.push_back({i, j, k});
    std::vector<cell> three_lines;  // through (1, 1, 1) of a size-3 board, each cell once
    for (int axis = 0; axis < 3; ++axis)
        for (cell c : line_cells(axis, {1, 1, 1}, 3))
            if (c != cell{1, 1, 1} || axis == 0) three_lines.push_back(c);
    std::vector<cell> plane_j2;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) plane_j2.push_back({i, 2, k});

    const std::vector<press_case> cases = {
        {"33 on a corner: its 2x2x2 block", 33, 3, {0, 0, 0}, corner_block},
        {"33 on the far corner",
         33,
         3,
         {2, 2, 2},
         sorted({{1, 1, 1}, {1, 1, 2}, {1, 2, 1}, {1, 2, 2}, {2, 1, 1}, {2, 1, 2}, {2, 2, 1}, {2, 2, 2}})},
        {"32 on a corner leaves the corner",
         32,
         3,
         {0, 0, 0},
         std::vector<cell>(corner_block.begin() + 1, corner_block.end())},
        {"25 on size 1 toggles nothing", 25, 1, {0, 0, 0}, {}},
        {"27 on size 1 toggles nothing", 27, 1, {0, 0, 0}, {}},
        {"24 on size 1: the cell alone", 24, 1, {0, 0, 0}, {{0, 0, 0}}},
        {"34 on size 1: flipped once", 34, 1, {0, 0, 0}, {{0, 0, 0}}},
        {"255 on size 1: flipped once", 255, 1, {0, 0, 0}, {{0, 0, 0}}},
        {"34 through the centre", 34, 3, {1, 1, 1}, sorted(three_lines)},
        {"200 is 34", 200, 3, {1, 1, 1}, sorted(three_lines)},
        {"high byte ignored: 0x7e22 is 34", 0x7e22, 3, {1, 1, 1}, sorted(three_lines)},
        {"0x13f: the three lines, each cell once", 0x13f, 3, {1, 1, 1}, sorted(three_lines)},
        {"0 the i-line", 0, 3, {1, 2, 0}, line_cells(0, {1, 2, 0}, 3)},
        {"1 the j-line", 1, 3, {1, 2, 0}, line_cells(1, {1, 2, 0}, 3)},
        {"2 the k-line", 2, 3, {1, 2, 0}, line_cells(2, {1, 2, 0}, 3)},
        {"4 the plane of fixed j", 4, 4, {3, 2, 1}, plane_j2},
        {"high byte ignored: 0x0604 is 4", 0x0604, 4, {3, 2, 1}, plane_j2},
        {"0x100 the pressed cell only", 0x100, 3, {1, 1, 1}, {{1, 1, 1}}},
        {"0x300 nothing", 0x300, 3, {1, 1, 1}, {}},
        {"bits 6, 7 and 10-15 ignored", static_cast<int16_t>(0xfcc0 | 0x100), 3, {1, 1, 1}, {{1, 1, 1}}},
        {"0x101 the ray +i", 0x101, 4, {1, 2, 3}, {{1, 2, 3}, {2, 2, 3}, {3, 2, 3}}},
        {"0x102 the ray -i without the cell", 0x302, 4, {2, 0, 0}, {{0, 0, 0}, {1, 0, 0}}},
        {"0x10c the rays +j and -j: the whole j-line", 0x10c, 3, {0, 1, 2}, line_cells(1, {0, 1, 2}, 3)},
        {"0x330 the rays +k and -k, cell left out", 0x330, 3, {2, 2, 1}, {{2, 2, 0}, {2, 2, 2}}},
        {"rays off the board: the cell alone", 0x100 | ray_plus_i | ray_plus_j | ray_plus_k, 3, {2, 2, 2}, {{2, 2, 2}}},
        {"rays off the board without the cell: nothing",
         0x300 | ray_minus_i | ray_minus_j | ray_minus_k,
         3,
         {0, 0, 0},
         {}},
        {"ray on size 1", 0x13f, 1, {0, 0, 0}, {{0, 0, 0}}},
        {"28 at the far corner: the cell alone", 28, 3, {2, 2, 2}, {{2, 2, 2}}},
        {"30 at the far corner: nothing", 30, 3, {2, 2, 2}, {}},
        {"29 at the near corner: the cell alone", 29, 3, {0, 0, 0}, {{0, 0, 0}}},
    };
    for (const press_case &c : cases) EXPECT_EQ(toggled_by(c.code, c.size, c.pressed), c.expected) << c.what;
}

// The near patterns on an inner cell of a size-5 board, as offsets.
TEST(cube_press, near_patterns_on_an_inner_cell) {
    struct near_case {
        int16_t code;
        bool pressed;
        std::vector<cell> offsets;
    };
    std::vector<cell> corners, faces = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}, block;
    for (int a : {-1, 1})
        for (int b : {-1, 1})
            for (int c : {-1, 1}) corners.push_back({a, b, c});
    for (int a = -1; a <= 1; ++a)
        for (int b = -1; b <= 1; ++b)
            for (int c = -1; c <= 1; ++c)
                if (a || b || c) block.push_back({a, b, c});
    const std::vector<near_case> cases = {
        {6, true, {{1, 0, 0}}},
        {7, true, {{-1, 0, 0}}},
        {8, true, {{0, 1, 0}}},
        {9, true, {{0, -1, 0}}},
        {10, true, {{0, 0, 1}}},
        {11, true, {{0, 0, -1}}},
        {12, true, {{1, 0, 0}, {0, 1, 0}}},
        {13, true, {{-1, 0, 0}, {0, 1, 0}}},
        {14, true, {{-1, 0, 0}, {0, -1, 0}}},
        {15, true, {{1, 0, 0}, {0, -1, 0}}},
        {16, true, {{0, 0, 1}, {0, -1, 0}}},
        {17, true, {{0, 0, 1}, {0, 1, 0}}},
        {18, true, {{0, 0, 1}, {-1, 0, 0}}},
        {19, true, {{0, 0, 1}, {1, 0, 0}}},
        {20, true, {{0, 0, -1}, {0, -1, 0}}},
        {21, true, {{0, 0, -1}, {0, 1, 0}}},
        {22, true, {{0, 0, -1}, {-1, 0, 0}}},
        {23, true, {{0, 0, -1}, {1, 0, 0}}},
        {24, true, corners},
        {25, false, corners},
        {26, true, faces},
        {27, false, faces},
        {28, true, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {29, true, {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
        {30, false, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {31, true, {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
        {32, false, block},
        {33, true, block},
    };
    const cell centre = {2, 2, 2};
    for (const near_case &c : cases) {
        std::vector<cell> expected;
        if (c.pressed) expected.push_back(centre);
        for (cell d : c.offsets) expected.push_back({centre[0] + d[0], centre[1] + d[1], centre[2] + d[2]});
        EXPECT_EQ(toggled_by(c.code, 5, centre), sorted(expected)) << "code " << c.code;
    }
}

TEST(cube_press, codes_29_and_31_agree_everywhere) {
    for (int16_t size = 1; size <= cube_max_size; ++size)
        for (int i = 0; i < size; ++i)
            for (int j = 0; j < size; ++j)
                for (int k = 0; k < size; ++k)
                    ASSERT_EQ(toggled_by(29, size, {i, j, k}), toggled_by(31, size, {i, j, k}))
                        << "size " << size << " cell " << i << j << k;
}

// Every code of both forms, pressed twice anywhere on a 4-board, undoes
// itself and never writes outside the board.
TEST(cube_press, every_code_twice_is_nothing) {
    for (int code = 0; code < 0x400; ++code) {
        fresh_board(4, static_cast<int16_t>(code));
        for (int16_t i = 0; i < 4; ++i)
            for (int16_t j = 0; j < 4; ++j)
                for (int16_t k = 0; k < 4; ++k) {
                    cube_press(i, j, k);
                    cube_press(i, j, k);
                }
        ASSERT_EQ(cube_solved(), 1) << "code " << code;
        int lit = 0;
        for (auto &plane : cube_state.lit)
            for (auto &line : plane)
                for (uint8_t b : line) lit += b;
        ASSERT_EQ(lit, 64) << "code " << code;
    }
}

TEST(cube_toggle, only_board_cells) {
    fresh_board(3, 28);
    for (cell c : std::vector<cell>{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {5, 5, 5}})
        cube_toggle(static_cast<int16_t>(c[0]), static_cast<int16_t>(c[1]), static_cast<int16_t>(c[2]));
    EXPECT_EQ(cube_state.lit[3][0][0], 0);
    EXPECT_EQ(cube_state.lit[0][3][0], 0);
    EXPECT_EQ(cube_state.lit[0][0][3], 0);
    EXPECT_EQ(cube_state.lit[5][5][5], 0);
    EXPECT_EQ(cube_solved(), 1);
    cube_toggle(2, 0, 1);
    EXPECT_EQ(cube_state.lit[2][0][1], 0);
    EXPECT_EQ(cube_solved(), 0);
    cube_toggle(2, 0, 1);
    EXPECT_EQ(cube_state.lit[2][0][1], 1);
}

TEST(cube_reset, lights_the_board_and_clears_the_rest) {
    std::memset(&cube_state, 1, sizeof cube_state);
    cube_state.pattern[4][4][4] = 77;
    cube_state.size = 4;
    cube_reset(0x13f);
    int lit = 0;
    for (int i = 0; i < cube_max_size; ++i)
        for (int j = 0; j < cube_max_size; ++j)
            for (int k = 0; k < cube_max_size; ++k) {
                lit += cube_state.lit[i][j][k];
                if (i < 4 && j < 4 && k < 4) {
                    EXPECT_EQ(cube_state.pattern[i][j][k], 0x13f);
                }
            }
    EXPECT_EQ(lit, 64);
    EXPECT_EQ(cube_state.pattern[4][4][4], 77);  // outside the board: left alone
    EXPECT_EQ(cube_solved(), 1);
    cube_state.size = 3;  // the positions outside a smaller board are not examined
    cube_state.lit[3][3][3] = 0;
    EXPECT_EQ(cube_solved(), 1);
    cube_state.lit[2][2][2] = 0;
    EXPECT_EQ(cube_solved(), 0);
}

}  // namespace
