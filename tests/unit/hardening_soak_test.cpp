// Every kind at every level from 0 to 60 and each difficulty, under the
// sanitizers: each board is set up (generated, scrambled, drawn), pressed at
// random points of the screen, picked, drawn again and tested for solved,
// and keeps its invariants after every step.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>

#include "cube/drawing.h"
#include "cube/model.h"
#include "cube/setup.h"
#include "flat/board.h"
#include "flat/board_drawing.h"
#include "flat/flat_play.h"
#include "flat/press.h"
#include "flat/shapes.h"
#include "input/mouse.h"
#include "state/game_state.h"
#include "state/random.h"
#include "virtual_pc.h"

namespace {

constexpr int top_level = 60;
constexpr int clicks_per_board = 12;

// A fresh virtual PC for each board, whose clock never runs out.
void fresh_pc() {
    vpc_options options;
    options.limit_us = INT64_MAX / 2;
    vpc_start(options, {});
    mouse_present = 1;
}

// A fresh PC, the settings of one board and a generator seeded for it;
// returns what names the board in a failure.
std::string start_board(int16_t kind, int16_t d, int16_t l) {
    fresh_pc();
    current_kind = kind;
    difficulty = d;
    level = l;
    seed_random(static_cast<uint16_t>(kind * 1000 + d * 100 + l));
    return "kind " + std::to_string(kind) + " difficulty " + std::to_string(d) + " level " + std::to_string(l);
}

// Every position outside the board a dark hole, every cell of the board a
// shape id and lit 0 or 1, and the board on the screen.
::testing::AssertionResult flat_board_sound() {
    const flat_board_record &b = flat_board;
    if (b.cols < 1 || b.cols > 16 || b.rows < 1 || b.rows > 16)
        return ::testing::AssertionFailure() << b.cols << " x " << b.rows << " cells";
    if (b.left < 0 || b.top < 0 || b.cell_w < 1 || b.cell_h < 1 || b.left + b.cols * b.cell_w > 320 ||
        b.top + b.rows * b.cell_h > 200)
        return ::testing::AssertionFailure() << "the board leaves the screen";
    for (int c = 0; c < grid_columns; ++c)
        for (int r = 0; r < grid_rows; ++r) {
            bool inside = c < b.cols && r < b.rows;
            if (inside && (b.shape[c][r] < 0 || b.shape[c][r] == hole || b.lit[c][r] > 1))
                return ::testing::AssertionFailure() << "cell " << c << "," << r;
            if (!inside && (b.shape[c][r] != hole || b.lit[c][r] != 0))
                return ::testing::AssertionFailure() << "position " << c << "," << r << " outside the board";
        }
    return ::testing::AssertionSuccess();
}

int16_t all_flat_cells_lit() {
    for (int c = 0; c < flat_board.cols; ++c)
        for (int r = 0; r < flat_board.rows; ++r)
            if (!flat_board.lit[c][r]) return 0;
    return 1;
}

// The board's cells lit 0 or 1, nothing lit outside the cube, a unit and a
// size the drawing is made for.
::testing::AssertionResult cube_sound() {
    const cube_board &b = cube_state;
    if (b.size < 1 || b.size > cube_max_size) return ::testing::AssertionFailure() << "size " << b.size;
    if (b.unit < 0 || b.unit > 13) return ::testing::AssertionFailure() << "unit " << b.unit;
    for (int i = 0; i < cube_max_size; ++i)
        for (int j = 0; j < cube_max_size; ++j)
            for (int k = 0; k < cube_max_size; ++k) {
                bool inside = i < b.size && j < b.size && k < b.size;
                if (b.lit[i][j][k] > (inside ? 1 : 0))
                    return ::testing::AssertionFailure() << "cell " << i << "," << j << "," << k;
            }
    return ::testing::AssertionSuccess();
}

int16_t all_cube_cells_lit() {
    int n = cube_state.size;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                if (!cube_state.lit[i][j][k]) return 0;
    return 1;
}

// Every pixel picks no cell or a cell of the board, named by its id.
::testing::AssertionResult picks_sound() {
    int n = cube_state.size;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int id = pick_cell(static_cast<int16_t>(2 * x), static_cast<int16_t>(y));
            if (id == 0) continue;
            if (id < 0 || id > n * n * n)
                return ::testing::AssertionFailure() << "id " << id << " at " << x << "," << y;
            const int16_t *cell = cell_id_table[id];
            if (cell[0] * n * n + cell[1] * n + cell[2] + 1 != id)
                return ::testing::AssertionFailure() << "id " << id << " names another cell";
        }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(HardeningSoak, FlatBoardsOfEveryKindLevelAndDifficulty) {
    ASSERT_EQ(read_shape_file(PELMORIX_DATA_DIR "/pelmorix.pcs"), 0);
    std::mt19937 clicks(7);
    for (int16_t kind = 0; kind < 10; ++kind)
        for (int16_t d = 0; d <= 2; ++d)
            for (int16_t l = 0; l <= top_level; ++l) {
                SCOPED_TRACE(start_board(kind, d, l));
                set_up_flat_board();
                ASSERT_TRUE(flat_board_sound());
                for (int n = 0; n < clicks_per_board; ++n) {
                    auto x = static_cast<int16_t>(clicks() % 640), y = static_cast<int16_t>(clicks() % 200);
                    static uint8_t before[grid_columns][grid_rows];
                    std::memcpy(before, flat_board.lit, sizeof before);
                    press_at_pointer(x, y);
                    EXPECT_EQ(flat_board_solved(), all_flat_cells_lit());
                    // A second click on the same place undoes the first.
                    press_at_pointer(x, y);
                    ASSERT_EQ(std::memcmp(before, flat_board.lit, sizeof before), 0) << x << "," << y;
                    press_at_pointer(x, y);
                }
                // A stray write stays where it fell: one look after the clicks finds it.
                ASSERT_TRUE(flat_board_sound()) << "after the clicks";
                draw_flat_board();
            }
}

TEST(HardeningSoak, CubeBoardsOfEveryKindLevelAndDifficulty) {
    // The unit pictures come from the real archive, read from its folder.
    struct in_data_folder {
        char here[4096] = {};
        in_data_folder() {
            EXPECT_NE(getcwd(here, sizeof here), nullptr);
            EXPECT_EQ(chdir(PELMORIX_DATA_DIR), 0);
        }
        ~in_data_folder() { EXPECT_EQ(chdir(here), 0); }
    } folder;
    std::mt19937 clicks(11);
    for (int16_t kind = 10; kind < 15; ++kind)
        for (int16_t d = 0; d <= 2; ++d)
            for (int16_t l = 0; l <= top_level; ++l) {
                SCOPED_TRACE(start_board(kind, d, l));
                set_up_cube_board();
                ASSERT_TRUE(cube_sound());
                ASSERT_TRUE(picks_sound());
                for (int n = 0; n < clicks_per_board; ++n) {
                    int16_t id = pick_cell(static_cast<int16_t>(clicks() % 640), static_cast<int16_t>(clicks() % 200));
                    if (id == 0) continue;
                    const int16_t *cell = cell_id_table[id];
                    static uint8_t before[cube_max_size][cube_max_size][cube_max_size];
                    std::memcpy(before, cube_state.lit, sizeof before);
                    cube_press(cell[0], cell[1], cell[2]);
                    EXPECT_EQ(cube_solved(), all_cube_cells_lit());
                    cube_press(cell[0], cell[1], cell[2]);
                    ASSERT_EQ(std::memcmp(before, cube_state.lit, sizeof before), 0) << "id " << id;
                    cube_press(cell[0], cell[1], cell[2]);
                }
                ASSERT_TRUE(cube_sound()) << "after the presses";
                draw_cube_board();
            }
}
