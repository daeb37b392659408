#include <gtest/gtest.h>

#include <cstring>

#include "display/buffers.h"
#include "display/draw.h"
#include "display/lettering.h"

namespace {

// A sheet in which every pixel of a cell holds a value naming the cell, so
// the tests can tell which glyph landed where. Letters a-z are 1-26, "_" 27,
// big digits 30-39, small digits 40-49; the glyphs' corners are transparent.
void make_sheet() {
    std::memset(glyph_sheet, 0, sizeof glyph_sheet);
    auto cell = [](int32_t offset, int size, uint8_t value, bool hole) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) glyph_sheet[offset + y * 320 + x] = (hole && x == 15) ? 0 : value;
    };
    for (char c = 'a'; c <= 'z'; ++c) cell(glyph_offset(c), 16, static_cast<uint8_t>(c - 'a' + 1), true);
    cell(glyph_offset('_'), 16, 27, true);
    for (int d = 0; d < 10; ++d) cell(5232 + 16 * d, 16, static_cast<uint8_t>(30 + d), true);
    for (int d = 0; d < 10; ++d) cell(12800 + 8 * d, 8, static_cast<uint8_t>(40 + d), false);
}

uint8_t canvas[64000];

uint8_t at(int x, int y) { return canvas[y * 320 + x]; }

class Lettering : public testing::Test {
protected:
    void SetUp() override {
        make_sheet();
        std::memset(canvas, 200, sizeof canvas);
    }
};

}  // namespace

TEST_F(Lettering, GlyphOffsetsFollowTheSheet) {
    EXPECT_EQ(glyph_offset('a'), 0);
    EXPECT_EQ(glyph_offset('t'), 16 * 19);
    EXPECT_EQ(glyph_offset('u'), 5120);
    EXPECT_EQ(glyph_offset('z'), 5120 + 80);
    EXPECT_EQ(glyph_offset('_'), 5216);
    EXPECT_EQ(glyph_offset('7'), 5232 + 16 * 7);  // the big digits
    EXPECT_EQ(glyph_offset('A'), -1);
    EXPECT_EQ(glyph_offset('\xff'), -1);
}

TEST_F(Lettering, TextAdvancesByWidthsAndSpaces) {
    draw_text("mi", 20, 0, canvas);
    EXPECT_EQ(at(20, 0), 13);
    EXPECT_EQ(at(35, 0), 9);         // 13 + 2
    EXPECT_EQ(at(35 + 15, 0), 200);  // transparent pixels leave the buffer alone

    std::memset(canvas, 200, sizeof canvas);
    draw_text(" _a", 0, 20, canvas);
    EXPECT_EQ(at(0, 20), 200);  // a space draws nothing and advances 16
    EXPECT_EQ(at(16, 20), 27);
    EXPECT_EQ(at(32, 20), 1);

    std::memset(canvas, 200, sizeof canvas);
    draw_text("", 0, 0, canvas);
    draw_text("A?", 0, 0, canvas);  // characters without a glyph draw nothing
    for (uint8_t v : canvas) ASSERT_EQ(v, 200);
}

TEST_F(Lettering, NumbersDropLeadingZerosAndAdvanceByDigitWidths) {
    struct {
        int32_t value;
        std::vector<std::pair<int, int>> digits;  // x, digit
    } cases[] = {
        {0, {{0, 0}}},     {42, {{0, 4}, {10, 2}}},  {1005, {{0, 1}, {7, 0}, {17, 0}, {27, 5}}},
        {10005, {{0, 5}}}, {-42, {{0, 4}, {10, 2}}},
    };
    for (const auto &c : cases) {
        std::memset(canvas, 200, sizeof canvas);
        draw_number(c.value, 0, 50, canvas);
        for (auto [x, d] : c.digits) EXPECT_EQ(at(x, 50), 30 + d) << c.value << " at " << x;
        int last = c.digits.back().first;
        EXPECT_EQ(at(last + 15, 50), 0) << "big digits copy every pixel, 0 included";
        EXPECT_EQ(at(last + 16, 50), 200);
    }
}

TEST_F(Lettering, CountersHaveThreePlaces) {
    struct {
        int16_t value;
        int places[3];  // -1: cleared
    } cases[] = {
        {7, {-1, -1, 7}}, {105, {1, 0, 5}}, {40, {-1, 4, 0}}, {999, {9, 9, 9}}, {1234, {9, 9, 9}}, {-3, {-1, -1, 0}},
    };
    for (const auto &c : cases) {
        std::memset(canvas, 200, sizeof canvas);
        draw_counter(c.value, 8, 10, canvas);
        for (int p = 0; p < 3; ++p) {
            int expected = c.places[p] < 0 ? 0 : 40 + c.places[p];
            EXPECT_EQ(at(8 + 9 * p, 10), expected) << c.value << " place " << p;
            EXPECT_EQ(at(8 + 9 * p + 7, 17), expected);
        }
        EXPECT_EQ(at(8 + 26, 10), 200);
        EXPECT_EQ(at(8, 18), 200);
    }
}

TEST_F(Lettering, CellsBandsAndFrames) {
    clear_cells(3, 100, canvas);
    EXPECT_EQ(at(0, 100), 0);
    EXPECT_EQ(at(47, 115), 0);
    EXPECT_EQ(at(48, 100), 200);
    EXPECT_EQ(at(0, 116), 200);
    fill_band(5, 150, 50, 2, canvas);
    EXPECT_EQ(at(150, 50), 5);
    EXPECT_EQ(at(181, 65), 5);
    EXPECT_EQ(at(182, 50), 200);

    std::memset(work_picture, 0, sizeof work_picture);
    draw_frame(10, 10, 0, 0, 15);
    EXPECT_EQ(work_picture[10 * 320 + 10], 15);
    EXPECT_EQ(work_picture[10 * 320 + 11], 0);
    draw_frame(20, 20, 3, 2, 7);
    int count = 0;
    for (uint8_t v : work_picture) count += v == 7;
    EXPECT_EQ(count, 10);  // the ring of a 4 x 3 box
    EXPECT_EQ(work_picture[22 * 320 + 23], 7);
    EXPECT_EQ(work_picture[21 * 320 + 21], 0);
}

TEST_F(Lettering, MaskedBlocksSkipZeroSourceBytes) {
    uint8_t source[64000] = {};
    source[0] = 4;
    source[1] = 0;
    source[320] = 6;
    blit_masked(100, 100, 2, 2, 0, 0, source, canvas);
    EXPECT_EQ(at(100, 100), 4);
    EXPECT_EQ(at(101, 100), 200);
    EXPECT_EQ(at(100, 101), 6);
    stamp_mask(77, 10, 10, 2, 2, 0, 0, source, canvas);
    EXPECT_EQ(at(10, 10), 77);
    EXPECT_EQ(at(11, 10), 200);
    EXPECT_EQ(at(10, 11), 77);
}
