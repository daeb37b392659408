// The fourteen unit pictures: their sprites' colours, and that every cell
// of a board drawn with them stays visible and pickable.
#include <gtest/gtest.h>

#include "cube/unit_picture.h"
#include "data_test_support.h"

namespace {

std::string unit_name(int u) { return "unit" + std::to_string(u + 4) + ".lbm"; }

TEST(DataUnits, LitSpritesUseTheTintedEntriesAndDarkSpritesTheOthers) {
    for (int u = 0; u < unit_count; u++) {
        SCOPED_TRACE(unit_name(u));
        auto p = load_data_picture(unit_name(u));
        ASSERT_EQ(p.result, picture_ok);
        int lit = 0, dark = 0, same_shape = 0;
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 40; x++) {
                int a = p.at(x, y), b = p.at(x + 40, y);
                if (a) {
                    lit++;
                    EXPECT_TRUE(a >= 16 && a <= 127) << "lit colour " << a;
                }
                if (b) {
                    dark++;
                    EXPECT_FALSE(b >= 16 && b <= 127) << "dark colour " << b << " would take the tint";
                }
                same_shape += (a != 0) == (b != 0);
            }
        EXPECT_GE(lit, 60);
        EXPECT_GE(dark, 60);
        EXPECT_EQ(same_shape, 1600) << "lit and dark sprites outline the same cell";
        // The tint reads the green level: the lit colours must carry it.
        for (int i = 16; i <= 127; i++) EXPECT_EQ(p.palette[3 * i], p.palette[3 * i + 1]);
        // The counters are lettered over the board in 1, 2 and 15.
        for (int i : {1, 2, 15})
            for (int c = 0; c < 3; c++) EXPECT_GE(p.palette[3 * i + c], 40) << "entry " << i;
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
    // The pile as the pick buffer is stamped: later cells cover earlier ones.
    for (int u = 0; u < unit_count; u++) {
        SCOPED_TRACE(unit_name(u));
        auto p = load_data_picture(unit_name(u));
        const unit_record &unit = unit_projection[u];
        int n = unit.drawn_for;
        std::vector<int> pick(64000, 0);
        int id = 1;
        for (int16_t i = 0; i < n; i++)
            for (int16_t j = 0; j < n; j++)
                for (int16_t k = 0; k < n; k++, id++) {
                    int16_t x, y;
                    cell_position(unit, i, j, k, &x, &y);
                    for (int v = 0; v < 40; v++)
                        for (int w = 0; w < 40; w++)
                            if (p.at(w, v)) {
                                ASSERT_LT(x + w, 320);
                                ASSERT_GE(x + w, 0);
                                // Rows below the screen are cut, and must be empty.
                                if (y + v >= 200) FAIL() << "cell " << id << " is drawn below the screen";
                                pick[(y + v) * 320 + x + w] = id;
                            }
                }
        std::vector<int> shown(static_cast<size_t>(n * n * n + 1), 0);
        for (int v : pick) shown[static_cast<size_t>(v)]++;
        // Small cells are smaller, but each keeps a patch a pointer can hit.
        int need = n == 3 ? 150 : n == 4 ? 60 : 25;
        for (int c = 1; c <= n * n * n; c++) EXPECT_GE(shown[static_cast<size_t>(c)], need) << "cell " << c;
    }
}

}  // namespace
