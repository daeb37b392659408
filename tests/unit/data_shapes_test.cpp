// The built shape table: its layout, the ids the generators place, and the
// symmetries the quarter layouts rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "data_test_support.h"
#include "flat/shapes.h"

namespace {

using offsets = std::vector<std::pair<int, int>>;

offsets shape_offsets(int id) {
    offsets out;
    for (int i = 0; i < 128 && shape_table[id][i] != shape_end; i++)
        out.push_back({shape_table[id][i], shape_table[id][128 + i]});
    return out;
}

offsets sorted(offsets o) {
    std::sort(o.begin(), o.end());
    return o;
}

offsets mirrored(const offsets &o, int sx, int sy) {
    offsets out;
    for (auto [x, y] : o) out.push_back({x * sx, y * sy});
    return sorted(out);
}

bool placed(int id) {
    return id == 2 || id == 3 || (id >= 16 && id <= 19) || (id >= 52 && id <= 87) || (id >= 110 && id <= 120);
}

class DataShapes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(read_shape_file(data_file("pelmorix.pcs").c_str()), 0); }
};

TEST_F(DataShapes, FileHoldsExactlyTwoHundredRecordsOfPairs) {
    EXPECT_EQ(std::filesystem::file_size(data_file("pelmorix.pcs")), 51200u);
}

TEST_F(DataShapes, PlacedIdsHoldShapesAndTheOthersNone) {
    for (int id = 0; id < shape_count; id++) {
        auto o = shape_offsets(id);
        if (!placed(id)) {
            EXPECT_EQ(shape_table[id][0], shape_end) << id;
            continue;
        }
        EXPECT_FALSE(o.empty()) << id;
        EXPECT_LT(o.size(), 128u) << id;
        std::set<std::pair<int, int>> unique(o.begin(), o.end());
        EXPECT_EQ(unique.size(), o.size()) << "shape " << id << " toggles a cell twice";
        for (auto [x, y] : o) EXPECT_TRUE(std::abs(x) <= 15 && std::abs(y) <= 15) << id;
    }
}

TEST_F(DataShapes, ClassicCrossAndTheMirroredSets) {
    EXPECT_EQ(sorted(shape_offsets(53)), sorted({{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}}));
    // Quarter sets put 16 and 17, 18 and 19 in opposite corners, 111-114 in
    // the four corners: each is its partner seen in a mirror.
    EXPECT_EQ(sorted(shape_offsets(17)), mirrored(shape_offsets(16), -1, -1));
    EXPECT_EQ(sorted(shape_offsets(18)), mirrored(shape_offsets(16), -1, 1));
    EXPECT_EQ(sorted(shape_offsets(19)), mirrored(shape_offsets(16), 1, -1));
    EXPECT_EQ(sorted(shape_offsets(112)), mirrored(shape_offsets(111), -1, 1));
    EXPECT_EQ(sorted(shape_offsets(113)), mirrored(shape_offsets(111), 1, -1));
    EXPECT_EQ(sorted(shape_offsets(114)), mirrored(shape_offsets(111), -1, -1));
    // 119 and 120 stand beside 2 and 3: one the other turned a quarter.
    offsets turned;
    for (auto [x, y] : shape_offsets(119)) turned.push_back({y, x});
    EXPECT_EQ(sorted(turned), sorted(shape_offsets(120)));
}

TEST_F(DataShapes, EachClearKindDrawsFromShapesOfItsOwn) {
    // Kinds 6-9 choose among 52-55, 52-63, 64-73, 52-87: no two ids of one
    // choice may press alike, or the choice would be smaller than it looks.
    std::set<offsets> seen;
    for (int id = 52; id <= 87; id++) EXPECT_TRUE(seen.insert(sorted(shape_offsets(id))).second) << id;
    seen.clear();
    for (int id : {2, 3, 16, 17, 18, 19, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120})
        EXPECT_TRUE(seen.insert(sorted(shape_offsets(id))).second) << id;
}

}  // namespace
