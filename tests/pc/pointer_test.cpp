#include "pointer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PointerArrow, ArrowIsWhiteInABlackOutline) {
    std::vector<uint8_t> frame(64000, 7);
    draw_pointer(200, 50, frame.data());  // column 100
    auto at = [&](int x, int y) { return frame[y * 320 + x]; };
    EXPECT_EQ(at(100, 50), 0);   // the tip is outline
    EXPECT_EQ(at(101, 52), 15);  // inside the arrow
    EXPECT_EQ(at(100, 52), 0);   // its left edge
    EXPECT_EQ(at(103, 50), 7);   // beside the tip: untouched
    EXPECT_EQ(at(99, 50), 7);
    int changed = 0, white = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        changed += frame[i] != 7;
        white += frame[i] == 15;
    }
    EXPECT_EQ(changed, 96);  // the driver's standard arrow
    EXPECT_GT(white, 30);
}

TEST(PointerArrow, ClipsAtTheEdgesWithoutWrapping) {
    std::vector<uint8_t> frame(64000 + 320 * 16, 7);  // room to see a stray write
    draw_pointer(638, 195, frame.data());
    EXPECT_EQ(frame[195 * 320 + 319], 0);
    EXPECT_EQ(frame[196 * 320 + 0], 7);  // nothing wrapped onto the next row
    for (size_t i = 64000; i < frame.size(); ++i) ASSERT_EQ(frame[i], 7) << "written below the frame at " << i;
    int x0, y0, x1, y1;
    pointer_box(638, 195, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 319);
    EXPECT_EQ(x1, 320);
    EXPECT_EQ(y0, 195);
    EXPECT_EQ(y1, 200);
}

}  // namespace
