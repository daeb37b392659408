#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "display/buffers.h"
#include "flat/board.h"
#include "flat/press.h"
#include "flat/shapes.h"
#include "input/mouse.h"
#include "platform/pc.h"
#include "unit/flat_test_support.h"
#include "virtual_pc.h"

namespace {

std::string temp_file(const std::string &name, const std::string &bytes) {
    auto path = std::filesystem::temp_directory_path() / ("pelmorix_flat_" + name);
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path.string();
}

// Pairs in the file, halves in the record.
TEST(flat_shape_file, pairs_split_into_column_and_row_halves) {
    std::string bytes(shape_file_size, '\0');
    for (int i = 0; i < shape_file_size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 255);
    bytes += "tail bytes are never read";
    ASSERT_EQ(read_shape_file(temp_file("full.pcs", bytes).c_str()), 0);
    for (int s : {0, 1, 117, 199})
        for (int i : {0, 1, 64, 127}) {
            int at = s * 256 + 2 * i;
            EXPECT_EQ(shape_table[s][i], static_cast<int8_t>(bytes[at]));
            EXPECT_EQ(shape_table[s][128 + i], static_cast<int8_t>(bytes[at + 1]));
        }
}

// A short file is not an error: every missing byte reads as 255.
TEST(flat_shape_file, short_file_reads_missing_bytes_as_255) {
    std::string bytes(3, '\x05');
    ASSERT_EQ(read_shape_file(temp_file("short.pcs", bytes).c_str()), 0);
    EXPECT_EQ(shape_table[0][0], 5);
    EXPECT_EQ(shape_table[0][128], 5);
    EXPECT_EQ(shape_table[0][1], 5);
    EXPECT_EQ(shape_table[0][129], -1);
    EXPECT_EQ(shape_table[0][2], -1);
    EXPECT_EQ(shape_table[199][255], -1);

    ASSERT_EQ(read_shape_file(temp_file("empty.pcs", "").c_str()), 0);
    EXPECT_EQ(shape_table[0][0], -1);
}

TEST(flat_shape_file, missing_file_is_reported) { EXPECT_EQ(read_shape_file("/nonexistent/pelmorix.pcs"), -1); }

class flat_press : public ::testing::Test {
protected:
    void SetUp() override {
        vpc_start({}, {});
        mouse_present = 0;
        make_board(5, 4, 1);
        set_shape(1, {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}});  // a plus
        set_shape(2, {});                                          // presses nothing
        set_shape(3, {{1, 1}, {1, 1}, {2, 0}});                    // one target twice
        set_shape(4, {{5, 0}, {0, 4}, {-6, 0}, {0, -5}, {4, 3}});  // one past each edge, then a corner
        std::vector<std::pair<int, int>> long_list;
        for (int i = 0; i < 128; ++i) long_list.push_back({i % 2, 0});
        set_shape(5, long_list);  // no end value: all 128 apply
    }
    int dark_count() {
        int n = 0;
        for (int c = 0; c < flat_board.cols; ++c)
            for (int r = 0; r < flat_board.rows; ++r) n += flat_board.lit[c][r] == 0;
        return n;
    }
};

TEST_F(flat_press, plus_in_the_middle_and_clipped_at_a_corner) {
    press_cell(2, 1, 1, 0);
    EXPECT_EQ(dark_count(), 5);
    for (auto [c, r] : {std::pair{2, 1}, {3, 1}, {1, 1}, {2, 2}, {2, 0}}) EXPECT_EQ(flat_board.lit[c][r], 0);
    press_cell(2, 1, 1, 0);
    EXPECT_EQ(dark_count(), 0);  // the same press twice undoes itself

    press_cell(0, 0, 1, 0);
    EXPECT_EQ(dark_count(), 3);
    EXPECT_EQ(flat_board.lit[0][0], 0);
    EXPECT_EQ(flat_board.lit[1][0], 0);
    EXPECT_EQ(flat_board.lit[0][1], 0);
}

TEST_F(flat_press, list_edge_cases) {
    press_cell(2, 2, 2, 0);
    EXPECT_EQ(dark_count(), 0);

    press_cell(0, 0, 3, 0);  // (1, 1) toggled twice, (2, 0) once
    EXPECT_EQ(flat_board.lit[1][1], 1);
    EXPECT_EQ(flat_board.lit[2][0], 0);
    EXPECT_EQ(dark_count(), 1);
    press_cell(0, 0, 3, 0);

    // Targets exactly one past the last column or row, or before the first,
    // are skipped; the rest of the list still applies.
    press_cell(0, 0, 4, 0);
    EXPECT_EQ(dark_count(), 1);
    EXPECT_EQ(flat_board.lit[4][3], 0);
    press_cell(0, 0, 4, 0);

    // 64 toggles of (0, 0) and 64 of (1, 0): both back where they were.
    press_cell(0, 0, 5, 0);
    EXPECT_EQ(dark_count(), 0);
    set_shape(6, std::vector<std::pair<int, int>>(127, {1, 0}));
    shape_table[6][127] = 0;  // a 128th entry, (0, 0)
    shape_table[6][255] = 0;
    press_cell(0, 0, 6, 0);
    EXPECT_EQ(flat_board.lit[0][0], 0);
    EXPECT_EQ(flat_board.lit[1][0], 0);
}

// The pattern and clear boards have no holes, but the rule skips them.
TEST_F(flat_press, holes_and_other_lit_values) {
    flat_board.shape[3][1] = hole;
    flat_board.lit[2][0] = 7;  // anything but 1 counts as dark
    press_cell(2, 1, 1, 0);
    EXPECT_EQ(flat_board.lit[3][1], 1);
    EXPECT_EQ(flat_board.lit[2][0], 1);
    EXPECT_EQ(dark_count(), 3);
    toggle_cell(3, 1, 0);
    toggle_cell(-1, 0, 0);
    toggle_cell(0, 4, 0);
    EXPECT_EQ(dark_count(), 3);
}

TEST_F(flat_press, redraw_shows_each_cell_with_the_pointer_hidden) {
    detect_mouse();
    show_pointer();
    std::memset(lit_image, 0, picture_size);
    std::memset(unlit_image, 0, picture_size);
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 4; ++r)
            for (int y = 0; y < 10; ++y)
                std::memset(lit_image + (10 + 10 * r + y) * 320 + 10 + 10 * c, 100 + 10 * c + r, 10);
    std::memset(screen, 9, picture_size);

    press_cell(2, 1, 1, 0);
    for (int i = 0; i < picture_size; ++i) ASSERT_EQ(screen[i], 9);
    size_t before = vpc_trace().size();

    press_cell(2, 1, 1, 1);  // all five back to lit, drawn on the screen
    std::vector<std::string> events(vpc_trace().begin() + static_cast<long>(before), vpc_trace().end());
    ASSERT_EQ(events.size(), 10u);
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_NE(events[i].find(i % 2 ? "pointer shown" : "pointer hidden"), std::string::npos) << events[i];
    EXPECT_TRUE(vpc_pointer_visible());
    auto pixel = [](int c, int r, int dx, int dy) { return screen[(10 + 10 * r + dy) * 320 + 10 + 10 * c + dx]; };
    for (auto [c, r] : {std::pair{2, 1}, {3, 1}, {1, 1}, {2, 2}, {2, 0}}) {
        EXPECT_EQ(pixel(c, r, 0, 0), 100 + 10 * c + r);
        EXPECT_EQ(pixel(c, r, 9, 9), 100 + 10 * c + r);
    }
    EXPECT_EQ(pixel(0, 0, 0, 0), 9);
    EXPECT_EQ(screen[9 * 320 + 30], 9);  // the row above the board

    press_cell(2, 1, 1, 1);  // and dark again: copied from unlit_image
    for (auto [c, r] : {std::pair{2, 1}, {3, 1}, {1, 1}, {2, 2}, {2, 0}}) EXPECT_EQ(pixel(c, r, 5, 5), 0);
}

}  // namespace
