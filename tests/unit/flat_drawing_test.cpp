/*
 * Checks, pixel by pixel, what drawing a flat board leaves on the virtual PC's screen. The fixture
 * fills the lit, unlit, glyph and work pictures with values that can be told apart, so a pixel's
 * value shows which picture it came from. The tests then draw a board, a single cell or a cleared
 * screen and read the result back from screen. Trace lines added during a call show whether the
 * pointer was switched around the drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "display/buffers.h"
#include "flat/board.h"
#include "flat/board_colours.h"
#include "flat/board_drawing.h"
#include "input/mouse.h"
#include "platform/pc.h"
#include "state/game_state.h"
#include "unit/flat_test_support.h"
#include "virtual_pc.h"

namespace {

int pointer_events(size_t from) {
    const auto &t = vpc_trace();
    return static_cast<int>(std::count_if(t.begin() + static_cast<long>(from), t.end(),
                                          [](const std::string &l) { return l.find("pointer") != std::string::npos; }));
}

// Six columns of 49 pixels reach the level counter's place at (8, 100).
class flat_drawing : public ::testing::Test {
protected:
    void SetUp() override {
        vpc_start({}, {});
        detect_mouse();
        show_pointer();
        make_board(6, 4, 1, 13, 2, 49);
        std::memset(lit_image, 0xfe, picture_size);
        std::memset(unlit_image, 0, picture_size);
        fill_lit_image();
        std::memset(glyph_sheet, 7, picture_size);
        // No cell of this board has colour 99, so a work_picture pixel that the drawing leaves
        // unwritten fails a check.
        std::memset(work_picture, 99, picture_size);
        level = 0;
    }
    static int at(int x, int y) { return screen[y * 320 + x]; }
};

TEST_F(flat_drawing, outline_cells_and_counter) {
    flat_board.lit[2][1] = 0;
    flat_board.lit[3][1] = 0;
    size_t before = vpc_trace().size();
    draw_flat_board();
    EXPECT_EQ(pointer_events(before), 2);
    EXPECT_TRUE(vpc_pointer_visible());
    EXPECT_EQ(std::memcmp(screen, work_picture, picture_size), 0);

    int right = 13 + 6 * 49, bottom = 2 + 4 * 49;  // one past the last pixel
    for (int x = 12; x <= right; ++x) {
        EXPECT_EQ(at(x, 1), 15) << x;
        EXPECT_EQ(at(x, bottom), 15) << x;
    }
    for (int y = 1; y <= bottom; ++y) {
        if (y < 100 || y > 107) {  // else under the counter
            EXPECT_EQ(at(12, y), 15) << y;
        }
        EXPECT_EQ(at(right, y), 15) << y;
    }
    // Inside, the cells touch: no outline between them, lit or dark.
    EXPECT_EQ(at(13 + 49, 60), cell_colour_index(1, 1));
    // Column 0 ends at x = 61 and column 1 starts at 62; y = 60 lies in row 1, which spans 51 to
    // 99.
    EXPECT_EQ(at(13 + 49 - 1, 60), cell_colour_index(0, 1));
    EXPECT_EQ(at(13 + 3 * 49, 60), 0);
    EXPECT_EQ(at(13 + 3 * 49 - 1, 60), 0);
    EXPECT_EQ(at(13 + 2 * 49, 2 + 49), 0);
    // Everything else is cleared.
    EXPECT_EQ(at(11, 1), 0);
    EXPECT_EQ(at(300, 199), 0);

    // The counter of level + 1 = 1 lies over the cells: two cleared places,
    // then the digit.
    EXPECT_EQ(at(8, 100), 0);
    EXPECT_EQ(at(12, 100), 0);
    EXPECT_EQ(at(24, 107), 0);
    // The digit starts at 8 + 2 * 9 = 26 and is 8 pixels wide, so x = 34 shows cell (0, 2) again.
    EXPECT_EQ(at(26, 100), 7);
    EXPECT_EQ(at(33, 107), 7);
    EXPECT_EQ(at(34, 100), cell_colour_index(0, 2));
    EXPECT_EQ(at(26, 108), cell_colour_index(0, 2));
}

TEST_F(flat_drawing, cells_copy_their_rectangle_only) {
    std::memset(screen, 3, picture_size);
    // Cell (1, 2) covers x 62 to 110 and y 100 to 148; the probes one pixel outside must keep the
    // 3.
    draw_cell_lit(1, 2, screen);
    EXPECT_EQ(at(13 + 49, 2 + 98), cell_colour_index(1, 2));
    EXPECT_EQ(at(13 + 97, 2 + 146), cell_colour_index(1, 2));
    EXPECT_EQ(at(13 + 98, 2 + 98), 3);
    EXPECT_EQ(at(13 + 49, 2 + 147), 3);
    draw_cell_dark(1, 2, screen);
    EXPECT_EQ(at(13 + 60, 2 + 120), 0);
    EXPECT_EQ(at(13 + 48, 2 + 120), 3);
    EXPECT_TRUE(vpc_pointer_visible());
}

TEST_F(flat_drawing, clear_screen_hides_the_pointer_meanwhile) {
    std::memset(screen, 3, picture_size);
    size_t before = vpc_trace().size();
    clear_screen();
    EXPECT_EQ(pointer_events(before), 2);
    EXPECT_TRUE(vpc_pointer_visible());
    EXPECT_EQ(std::count(screen, screen + picture_size, 0), picture_size);
}

}  // namespace
