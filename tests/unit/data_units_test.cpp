// The fourteen unit pictures: their sprites' colours, and that every cell
// of a board drawn with them stays visible and pickable.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "cube/unit_picture.h"
#include "data_test_support.h"

namespace {

std::string unit_name(int u) { return "unit" + std::to_string(u + 4) + ".lbm"; }

// A 0-63 component as the screen shows it in 8 bits.
int eight_bit(int v) { return (v * 255 + 31) / 63; }

double perceived(int r, int g, int b) {
    double r8 = eight_bit(r), g8 = eight_bit(g), b8 = eight_bit(b);
    return std::sqrt(0.299 * r8 * r8 + 0.587 * g8 * g8 + 0.114 * b8 * b8);
}

// Every hue the board tint can give: red 0-254, green and blue 0-255, never
// all three below 128. The brightness of a tinted colour only grows with
// each factor, so the sweep holds the edges 127/128 and the ends closely.
std::vector<std::array<int, 3>> tint_sweep() {
    const int steps[] = {0, 1, 16, 48, 80, 112, 127, 128, 129, 144, 176, 208, 240, 254, 255};
    std::vector<std::array<int, 3>> tints;
    for (int r : steps)
        for (int g : steps)
            for (int b : steps)
                if (r <= 254 && (r >= 128 || g >= 128 || b >= 128)) tints.push_back({r, g, b});
    return tints;
}

// Sprite pixels seen through a tint: the ones that take it counted by
// green level (the tint reads only that), the other dark ones by their
// fixed brightness.
struct seen_pixels {
    std::array<int, 64> lit_greens{}, dark_greens{};
    int lit = 0, dark = 0;
    double dark_sum = 0;
};

bool takes_tint(int entry) { return entry >= 16 && entry <= 127; }

void add_pixel(const loaded_picture &p, int u, int v, seen_pixels &seen) {
    int a = p.at(u, v), b = p.at(u + 40, v);
    if (a) seen.lit_greens[p.palette[3 * a + 1]]++, seen.lit++;
    if (!b) return;
    seen.dark++;
    if (takes_tint(b))
        seen.dark_greens[p.palette[3 * b + 1]]++;
    else
        seen.dark_sum += perceived(p.palette[3 * b], p.palette[3 * b + 1], p.palette[3 * b + 2]);
}

double tinted_sum(const std::array<int, 64> &greens, const std::array<int, 3> &tint) {
    double sum = 0;
    for (int g = 0; g < 64; g++)
        if (greens[g]) sum += greens[g] * perceived(g * tint[0] / 256, g * tint[1] / 256, g * tint[2] / 256);
    return sum;
}

struct contrast {
    double ratio = 1e9;            // the lowest lit / dark over every tint
    double lit = 1e9, dark = 1e9;  // the darkest each comes out
};

contrast worst_contrast(const seen_pixels &seen) {
    contrast worst;
    for (const auto &tint : tint_sweep()) {
        double lit = tinted_sum(seen.lit_greens, tint) / seen.lit;
        double dark = (seen.dark_sum + tinted_sum(seen.dark_greens, tint)) / seen.dark;
        worst.ratio = std::min(worst.ratio, lit / dark);
        worst.lit = std::min(worst.lit, lit);
        worst.dark = std::min(worst.dark, dark);
    }
    return worst;
}

// A whole pile of the unit at its size, stamped as the pick buffer is:
// later cells cover earlier ones. Per screen pixel the cell id (0 none) and
// the sprite pixel it shows; sprite pixels that fall off the screen counted.
struct pile {
    std::vector<int> id = std::vector<int>(64000, 0), sprite_at = std::vector<int>(64000, 0);
    int cells = 0, off_screen = 0;
};

pile stamp_pile(const loaded_picture &p, int u) {
    pile out;
    const unit_record &unit = unit_projection[u];
    int n = unit.drawn_for;
    out.cells = n * n * n;
    int id = 1;
    for (int16_t i = 0; i < n; i++)
        for (int16_t j = 0; j < n; j++)
            for (int16_t k = 0; k < n; k++, id++) {
                int16_t x, y;
                cell_position(unit, i, j, k, &x, &y);
                for (int v = 0; v < 40; v++)
                    for (int w = 0; w < 40; w++) {
                        if (!p.at(w, v)) continue;
                        if (x + w < 0 || x + w >= 320 || y + v >= 200) {
                            out.off_screen++;
                            continue;
                        }
                        out.id[(y + v) * 320 + x + w] = id;
                        out.sprite_at[(y + v) * 320 + x + w] = v * 320 + w;
                    }
            }
    return out;
}

TEST(DataUnits, LitSpritesTakeTheTintAndDarkOnesOnlyAtTheirOutline) {
    for (int u = 0; u < unit_count; u++) {
        SCOPED_TRACE(unit_name(u));
        auto p = load_data_picture(unit_name(u));
        ASSERT_EQ(p.result, picture_ok);
        int lit = 0, dark = 0, same_shape = 0, outline = 0;
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 40; x++) {
                int a = p.at(x, y), b = p.at(x + 40, y);
                if (a) {
                    lit++;
                    EXPECT_TRUE(takes_tint(a)) << "lit colour " << a;
                }
                if (b) {
                    dark++;
                    bool edge =
                        x == 0 || y == 0 || !p.at(x - 1, y) || !p.at(x + 1, y) || !p.at(x, y - 1) || !p.at(x, y + 1);
                    if (takes_tint(b)) {
                        outline++;
                        EXPECT_TRUE(edge) << "dark colour " << b << " takes the tint inside the cell";
                        // Whatever the hue, as far below the lit pixel as the grey.
                        if (a) {
                            EXPECT_LE(3 * p.palette[3 * b + 1], 2 * p.palette[3 * a + 1]) << x << ", " << y;
                        }
                    }
                }
                same_shape += (a != 0) == (b != 0);
            }
        EXPECT_GE(lit, 60);
        EXPECT_GE(dark, 60);
        EXPECT_EQ(same_shape, 1600) << "lit and dark sprites outline the same cell";
        EXPECT_GE(outline, 20) << "the dark cell's outline";
        // The tint reads the green level: the lit colours must carry it.
        for (int i = 16; i <= 127; i++) EXPECT_EQ(p.palette[3 * i], p.palette[3 * i + 1]);
        // The counters are lettered over the board in 1, 2 and 15.
        for (int i : {1, 2, 15})
            for (int c = 0; c < 3; c++) EXPECT_GE(p.palette[3 * i + c], 40) << "entry " << i;
    }
}

TEST(DataUnits, LitCellsOutshineDarkOnesUnderEveryTint) {
    for (int u = 0; u < unit_count; u++) {
        SCOPED_TRACE(unit_name(u));
        auto p = load_data_picture(unit_name(u));
        ASSERT_EQ(p.result, picture_ok);
        seen_pixels seen;
        int dull = 0, grey = 0;
        for (int v = 0; v < 40; v++)
            for (int w = 0; w < 40; w++) {
                add_pixel(p, w, v, seen);
                int b = p.at(w + 40, v);
                const uint8_t *c = &p.palette[3 * b];
                if (!b || takes_tint(b)) continue;
                grey++;
                dull += std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) <= 4;
            }
        ASSERT_GT(seen.dark, 0);
        contrast worst = worst_contrast(seen);
        EXPECT_GE(worst.ratio, 1.5) << "lit " << worst.lit << ", dark " << worst.dark;
        // Off, not gone: dim, but it still stands out from the black.
        EXPECT_GE(worst.dark, 12.0);
        EXPECT_EQ(dull, grey) << "the dark face carries no hue of its own";
    }
}

TEST(DataUnits, TheSliversOfCoveredCellsStillReadLitOrDark) {
    // Only what each cell shows of itself in a whole pile counts: for the
    // cells at the back that is a rim round the cells in front.
    for (int u = 0; u < unit_count; u++) {
        SCOPED_TRACE(unit_name(u));
        auto p = load_data_picture(unit_name(u));
        pile pl = stamp_pile(p, u);
        std::vector<seen_pixels> cells(static_cast<size_t>(pl.cells + 1));
        for (int at = 0; at < 64000; at++)
            if (pl.id[at])
                add_pixel(p, pl.sprite_at[at] % 320, pl.sprite_at[at] / 320, cells[static_cast<size_t>(pl.id[at])]);
        for (size_t c = 1; c < cells.size(); c++) {
            contrast worst = worst_contrast(cells[c]);
            EXPECT_GE(worst.ratio, 1.5) << "cell " << c << ": lit " << worst.lit << ", dark " << worst.dark;
        }
    }
}

TEST(DataUnits, TheLooksDiffer) {
    for (int u = 0; u < unit_count; u++)
        for (int v = u + 1; v < unit_count; v++) {
            auto a = load_data_picture(unit_name(u)), b = load_data_picture(unit_name(v));
            int differ = 0;
            for (int y = 0; y < 40; y++)
                for (int x = 0; x < 40; x++)
                    differ += (a.at(x, y) != 0) != (b.at(x, y) != 0) || a.at(x, y) != b.at(x, y);
            EXPECT_GE(differ, 40) << unit_name(u) << " and " << unit_name(v);
        }
}

TEST(DataUnits, EveryCellOfAPileShowsAndCanBePicked) {
    for (int u = 0; u < unit_count; u++) {
        SCOPED_TRACE(unit_name(u));
        auto p = load_data_picture(unit_name(u));
        pile pl = stamp_pile(p, u);
        // Rows below the screen are cut, and must be empty.
        EXPECT_EQ(pl.off_screen, 0) << "sprite pixels off the screen";
        int n = unit_projection[u].drawn_for;
        std::vector<int> shown(static_cast<size_t>(pl.cells + 1), 0);
        for (int v : pl.id) shown[static_cast<size_t>(v)]++;
        // Small cells are smaller, but each keeps a patch a pointer can hit.
        int need = n == 3 ? 150 : n == 4 ? 60 : 25;
        for (int c = 1; c <= n * n * n; c++) EXPECT_GE(shown[static_cast<size_t>(c)], need) << "cell " << c;
    }
}

}  // namespace
