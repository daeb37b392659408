// The glyph sheet (misc.lbm) against the cells and widths the lettering
// copies.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data_test_support.h"
#include "display/lettering.h"

namespace {

struct cell {
    std::string what;
    int x, y, w, h, width;  // width: the columns the ink may use
};

std::vector<cell> glyph_cells() {
    std::vector<cell> cells;
    for (int n = 0; n < 26; n++)
        cells.push_back({std::string(1, char('a' + n)), n < 20 ? 16 * n : 16 * (n - 20), n < 20 ? 0 : 16, 16, 16,
                         letter_widths[n]});
    cells.push_back({"_", 96, 16, 16, 16, 16});
    for (int d = 0; d < 10; d++)
        cells.push_back({"big " + std::to_string(d), 112 + 16 * d, 16, 16, 16, digit_widths[d]});
    for (int d = 0; d < 10; d++) cells.push_back({"small " + std::to_string(d), 8 * d, 40, 8, 8, 8});
    return cells;
}

TEST(DataGlyphs, EveryGlyphHasInkInsideItsWidthInTheLightColours) {
    auto sheet = load_data_picture("misc.lbm");
    ASSERT_EQ(sheet.result, picture_ok);
    for (const cell &c : glyph_cells()) {
        SCOPED_TRACE(c.what);
        int ink = 0;
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) {
                int v = sheet.at(c.x + x, c.y + y);
                if (!v) continue;
                ink++;
                EXPECT_TRUE(v == 1 || v == 2 || v == 15) << "colour " << v;
                EXPECT_LT(x, c.width) << "ink past the advance at row " << y;
            }
        EXPECT_GE(ink, 6);
    }
}

TEST(DataGlyphs, NothingLiesOutsideTheCells) {
    auto sheet = load_data_picture("misc.lbm");
    std::vector<bool> inside(64000, false);
    for (const cell &c : glyph_cells())
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) inside[(c.y + y) * 320 + c.x + x] = true;
    for (int i = 0; i < 64000; i++)
        if (!inside[i]) {
            ASSERT_EQ(sheet.pixels[i], 0) << "at " << i % 320 << "," << i / 320;
        }
}

TEST(DataGlyphs, GlyphsAreDistinctAndLettersSitOnOneBaseLine) {
    auto sheet = load_data_picture("misc.lbm");
    std::set<std::string> seen;
    for (const cell &c : glyph_cells()) {
        std::string px;
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) px += sheet.at(c.x + x, c.y + y) ? '#' : '.';
        EXPECT_TRUE(seen.insert(px).second) << c.what << " looks like another glyph";
    }
    // Rows of names stand 12 apart on the score screen: the letters keep
    // their ink within 12 rows, and those without a tail end on one row.
    for (int n = 0; n < 26; n++) {
        int first = 16, last = -1;
        int cx = n < 20 ? 16 * n : 16 * (n - 20), cy = n < 20 ? 0 : 16;
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                if (sheet.at(cx + x, cy + y)) first = std::min(first, y), last = std::max(last, y);
        char c = char('a' + n);
        EXPECT_LE(last - first, 11) << c;
        if (std::string("gjpqy").find(c) == std::string::npos) {
            EXPECT_EQ(last, 10) << c;
        }
    }
}

TEST(DataGlyphs, SmallDigitsStandOnBlackWithAGapToTheNext) {
    // The counters copy whole 8 x 8 cells 9 pixels apart over any board: the
    // outer columns and the last row stay black so digits never touch.
    auto sheet = load_data_picture("misc.lbm");
    for (int d = 0; d < 10; d++)
        for (int y = 0; y < 8; y++) {
            EXPECT_EQ(sheet.at(8 * d, 40 + y), 0) << d;
            EXPECT_EQ(sheet.at(8 * d + 7, 40 + y), 0) << d;
            EXPECT_EQ(sheet.at(8 * d + y, 47), 0) << d;
        }
}

}  // namespace
