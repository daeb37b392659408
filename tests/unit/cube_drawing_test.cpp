#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "cube/drawing.h"
#include "cube/model.h"
#include "cube/unit_picture.h"
#include "cube_test_support.h"
#include "display/buffers.h"
#include "state/random.h"

namespace {

// The cell whose sprite is drawn last at each pixel, straight from the
// projection: id 1 for (0, 0, 0) up to N^3, 0 for none. Rows past the bottom
// do not exist.
std::vector<uint8_t> expected_picks() {
    std::vector<uint8_t> picks(picture_size, 0);
    const unit_record &u = unit_projection[cube_state.unit];
    int n = cube_state.size, id = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) {
                ++id;
                int x0 = u.x0 + i * u.ix + j * u.jx + k * u.kx, y0 = u.y0 + i * u.iy + j * u.jy + k * u.ky;
                for (int y = 0; y < sprite_side; ++y)
                    for (int x = 0; x < sprite_side; ++x)
                        if (test_sprite_pixel(x, y, true) && y0 + y < screen_height)
                            picks[(y0 + y) * screen_width + x0 + x] = static_cast<uint8_t>(id);
            }
    return picks;
}

void board_for_unit(int16_t unit, int16_t size) {
    fill_test_sheet(sprite_sheet);
    std::memset(&cube_state, 0, sizeof cube_state);
    cube_state.size = size;
    cube_state.unit = unit;
    cube_reset(28);
}

// Every unit at its own size, the ones whose lowest boxes reach below the
// last row among them: the later cell wins every shared pixel, holes and the
// background pick 0, and nothing lands outside the buffer.
TEST(cube_picking, later_cells_win_on_every_unit) {
    for (int16_t unit = 0; unit < unit_count; ++unit) {
        board_for_unit(unit, unit_projection[unit].drawn_for);
        std::memset(pick_buffer, 0xee, picture_size);
        build_pick_buffer();
        std::vector<uint8_t> want = expected_picks();
        for (int p = 0; p < picture_size; ++p)
            ASSERT_EQ(pick_buffer[p], want[p]) << "unit " << unit << " at x " << p % 320 << " y " << p / 320;
        int bottom_row_picks = 0;
        for (int x = 0; x < screen_width; ++x) bottom_row_picks += pick_cell(static_cast<int16_t>(2 * x), 199) != 0;
        if (unit_projection[unit].drawn_for > 3) {
            EXPECT_GT(bottom_row_picks, 0) << "unit " << unit;
        }
    }
}

TEST(cube_picking, ids_follow_the_drawing_order) {
    board_for_unit(0, 3);
    build_pick_buffer();
    EXPECT_EQ(cell_id_table[16][0], 1);  // (1, 2, 0): 1*9 + 2*3 + 0 + 1
    EXPECT_EQ(cell_id_table[16][1], 2);
    EXPECT_EQ(cell_id_table[16][2], 0);
    for (int16_t n = 1; n <= cube_max_size; ++n) {
        board_for_unit(4, n);
        build_pick_buffer();
        for (int id = 1; id <= n * n * n; ++id)
            ASSERT_EQ(cell_id_table[id][0] * n * n + cell_id_table[id][1] * n + cell_id_table[id][2] + 1, id);
    }
}

TEST(cube_picking, mouse_units_are_halved) {
    board_for_unit(0, 2);
    build_pick_buffer();
    // (0, 0, 0) at (100, 70) lies under (0, 1, 0) at (100, 40), (1, 0, 0) at
    // (75, 80) and (1, 1, 0) at (75, 50).
    EXPECT_EQ(pick_cell(2 * 130, 75), 3);
    EXPECT_EQ(pick_cell(2 * 130 + 1, 75), 3);
    EXPECT_EQ(pick_cell(2 * 105, 85), 7);
    EXPECT_EQ(pick_cell(2 * 105 + 1, 100), 5);
    EXPECT_EQ(pick_cell(2 * 130, 100), 1);
    EXPECT_EQ(pick_cell(2 * 122, 92), 0);  // the hole in the sprite of (0, 0, 0)
    EXPECT_EQ(pick_cell(0, 0), 0);
    EXPECT_EQ(pick_cell(639, 199), 0);
    // Outside the picture nothing is picked, whatever the buffer holds.
    std::memset(pick_buffer, 9, picture_size);
    EXPECT_EQ(pick_cell(639, 199), 9);
    EXPECT_EQ(pick_cell(640, 10), 0);
    EXPECT_EQ(pick_cell(-2, 10), 0);
    EXPECT_EQ(pick_cell(200, 200), 0);
    EXPECT_EQ(pick_cell(200, -1), 0);
}

// Both mouse units of a pixel column pick that column, also at the edges of
// a sprite, where the column to the right picks another cell or none.
TEST(cube_picking, both_units_of_a_column_pick_it_at_sprite_edges) {
    board_for_unit(0, 3);
    build_pick_buffer();
    std::vector<uint8_t> want = expected_picks();
    int edges = 0;
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            uint8_t id = want[y * screen_width + x];
            ASSERT_EQ(pick_cell(static_cast<int16_t>(2 * x), static_cast<int16_t>(y)), id) << x << "," << y;
            ASSERT_EQ(pick_cell(static_cast<int16_t>(2 * x + 1), static_cast<int16_t>(y)), id) << x << "," << y;
            edges += x + 1 < screen_width && want[y * screen_width + x + 1] != id;
        }
    EXPECT_GT(edges, 0);
}

TEST(cube_drawing, boxes_are_cut_to_the_screen) {
    struct box_case {
        int16_t x, y, sheet_x;
        sprite_box want;
    };
    const box_case cases[] = {
        {100, 70, 0, {100, 70, 40, 40, 0, 0}},   {100, 160, 40, {100, 160, 40, 40, 40, 0}},
        {72, 176, 0, {72, 176, 40, 24, 0, 0}},   {72, 199, 40, {72, 199, 40, 1, 40, 0}},
        {72, 200, 0, {72, 200, 0, 0, 0, 0}},     {-10, -5, 40, {0, 0, 30, 35, 50, 5}},
        {300, 190, 0, {300, 190, 20, 10, 0, 0}}, {320, 0, 0, {320, 0, 0, 0, 0, 0}},
    };
    for (const box_case &c : cases) {
        sprite_box got = clip_sprite_box(c.x, c.y, c.sheet_x);
        EXPECT_EQ(got.w, c.want.w) << c.x << "," << c.y;
        EXPECT_EQ(got.h, c.want.h) << c.x << "," << c.y;
        if (got.h == 0) continue;
        EXPECT_EQ(got.x, c.want.x);
        EXPECT_EQ(got.y, c.want.y);
        EXPECT_EQ(got.sx, c.want.sx);
        EXPECT_EQ(got.sy, c.want.sy);
    }
}

// Lit cells show the sprite at (0, 0), dark ones the one at (40, 0); later
// cells cover earlier ones only where their sprite has pixels.
TEST(cube_drawing, cells_composed_in_order) {
    for (int16_t unit : {int16_t{0}, int16_t{5}}) {
        board_for_unit(unit, unit_projection[unit].drawn_for);
        seed_random(7);
        cube_random_presses(9);
        static uint8_t picture[picture_size];
        std::memset(picture, 0, picture_size);
        draw_cube_cells(picture);

        std::vector<uint8_t> want(picture_size, 0);
        const unit_record &u = unit_projection[unit];
        int n = cube_state.size, dark = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k) {
                    bool lit = cube_state.lit[i][j][k];
                    dark += !lit;
                    int x0 = u.x0 + i * u.ix + j * u.jx + k * u.kx, y0 = u.y0 + i * u.iy + j * u.jy + k * u.ky;
                    for (int y = 0; y < sprite_side && y0 + y < screen_height; ++y)
                        for (int x = 0; x < sprite_side; ++x)
                            if (uint8_t v = test_sprite_pixel(x, y, lit)) want[(y0 + y) * screen_width + x0 + x] = v;
                }
        EXPECT_GT(dark, 0);
        for (int p = 0; p < picture_size; ++p) ASSERT_EQ(picture[p], want[p]) << "unit " << unit << " pixel " << p;
    }
}

TEST(cube_drawing, random_presses_draw_three_coordinates_each) {
    seed_random(99);
    std::vector<int> cells;
    for (int p = 0; p < 40; ++p) {
        int i = next_random() % 3, j = next_random() % 3, k = next_random() % 3;
        cells.push_back(i * 9 + j * 3 + k);
    }
    uint32_t after = random_state();
    board_for_unit(0, 3);
    cube_reset(0x100);  // every press toggles only its own cell
    seed_random(99);
    cube_random_presses(40);
    EXPECT_EQ(random_state(), after);
    for (int c = 0; c < 27; ++c) {
        int times = static_cast<int>(std::count(cells.begin(), cells.end(), c));
        EXPECT_EQ(cube_state.lit[c / 9][c / 3 % 3][c % 3], times % 2 ? 0 : 1) << "cell " << c;
    }
}

}  // namespace
