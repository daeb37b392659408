#include "picture_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "reference_view.h"

namespace {

TEST(DesktopView, PictureIsFourToThreeAndCentred) {
    struct {
        int w, h;
        view_rect r;
    } cases[] = {
        {960, 720, {0, 0, 960, 720}},   {1920, 1080, {240, 0, 1440, 1080}}, {800, 1000, {0, 200, 800, 600}},
        {1000, 700, {33, 0, 933, 700}}, {321, 240, {0, 0, 320, 240}},       {320, 241, {0, 0, 320, 240}},
    };
    for (const auto &c : cases) {
        view_rect r = picture_rect(c.w, c.h);
        EXPECT_EQ(r.x, c.r.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.r.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.r.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.r.h) << c.w << "x" << c.h;
    }
}

TEST(DesktopView, FirstWindowIsTheLargestWholeMultipleUnderEightyPercent) {
    struct {
        int dw, dh, w, h;
    } cases[] = {{1280, 1024, 960, 720},   {1920, 1080, 960, 720}, {2560, 1440, 1280, 960},
                 {3840, 2160, 2240, 1680}, {800, 600, 640, 480},   {640, 480, 320, 240}};
    for (const auto &c : cases) {
        int w, h;
        first_window_size(c.dw, c.dh, &w, &h);
        EXPECT_EQ(w, c.w) << c.dw << "x" << c.dh;
        EXPECT_EQ(h, c.h) << c.dw << "x" << c.dh;
    }
}

// Every window pixel that shows a picture pixel unmixed maps to the mouse
// position of that pixel, whatever the window's size; the bars clamp.
TEST(DesktopView, MouseFollowsThePictureAtEverySize) {
    const int sizes[][2] = {{960, 720}, {1920, 1080}, {1280, 1024}, {700, 900}, {333, 250}};
    auto across = std::make_unique<axis_plan>(), down = std::make_unique<axis_plan>();
    for (const auto &size : sizes) {
        view_rect r = picture_rect(size[0], size[1]);
        plan_axis(320, r.w, *across);
        plan_axis(200, r.h, *down);
        for (int d = 0; d < r.w; ++d) {
            if (across->weight[d]) continue;
            int16_t x, y;
            window_to_mouse(r, r.x + d, r.y, &x, &y);
            ASSERT_EQ(x / 2, across->first[d]) << size[0] << "x" << size[1] << " column " << d;
        }
        for (int d = 0; d < r.h; ++d) {
            if (down->weight[d]) continue;
            int16_t x, y;
            window_to_mouse(r, r.x, r.y + d, &x, &y);
            ASSERT_EQ(y, down->first[d]) << size[0] << "x" << size[1] << " row " << d;
        }
        int16_t x, y;
        window_to_mouse(r, -50, -50, &x, &y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        window_to_mouse(r, size[0] + 50, size[1] + 50, &x, &y);
        EXPECT_EQ(x, 639);
        EXPECT_EQ(y, 199);
        window_to_mouse(r, r.x + r.w - 1, r.y + r.h - 1, &x, &y);
        EXPECT_EQ(x, 639);
        EXPECT_EQ(y, 199);
    }
}

// Where the host pointer is put back after the window changed (full screen
// and back): the same mouse position, at every size the picture is 640 wide
// or more, bars on either side or none.
TEST(DesktopView, APointerPutAtAMousePositionReadsItBack) {
    const int sizes[][2] = {{960, 720}, {1920, 1080}, {1280, 1024}, {853, 1000}, {2560, 1440}};
    for (const auto &size : sizes) {
        view_rect r = picture_rect(size[0], size[1]);
        for (int mx = 0; mx < 640; ++mx)
            for (int my = 0; my < 200; my += 7) {
                int wx, wy;
                mouse_to_window(r, mx, my, &wx, &wy);
                ASSERT_TRUE(inside_rect(r, wx, wy));
                int16_t x, y;
                window_to_mouse(r, wx, wy, &x, &y);
                ASSERT_EQ(x, mx) << size[0] << "x" << size[1];
                ASSERT_EQ(y, my) << size[0] << "x" << size[1];
            }
    }
}

// Nearest-neighbour alone would give some rows 3 window rows and others 4 at
// 720; the blend gives every row the same share.
TEST(DesktopView, EverySourceRowGetsTheSameShare) {
    const int cases[][2] = {{200, 720}, {200, 1080}, {320, 1440}, {200, 250}, {320, 333}};
    auto plan = std::make_unique<axis_plan>();
    for (const auto &c : cases) {
        plan_axis(c[0], c[1], *plan);
        std::vector<double> share(c[0], 0.0);
        for (int d = 0; d < c[1]; ++d) {
            double w = plan->weight[d] / 256.0;
            share[plan->first[d]] += 1 - w;
            if (w > 0) share[plan->first[d] + 1] += w;
        }
        double expected = static_cast<double>(c[1]) / c[0];
        for (int s = 0; s < c[0]; ++s)
            ASSERT_NEAR(share[s], expected, 0.6) << c[0] << " to " << c[1] << " source " << s;
    }
}

TEST(DesktopView, WholeMultiplesScaleWithoutBlending) {
    auto plan = std::make_unique<axis_plan>();
    plan_axis(320, 960, *plan);
    for (int d = 0; d < 960; ++d) {
        ASSERT_EQ(plan->first[d], d / 3);
        ASSERT_EQ(plan->weight[d], 0);
    }
}

TEST(DesktopView, RendersThroughTheLookupAndBlendsOnlyAtEdges) {
    std::vector<uint8_t> frame(64000, 0);
    for (int x = 160; x < 320; ++x)
        for (int y = 0; y < 200; ++y) frame[y * 320 + x] = 1;
    uint32_t lookup[256] = {};
    lookup[0] = 0x00000000;
    lookup[1] = 0x00C8C8C8;
    auto across = std::make_unique<axis_plan>(), down = std::make_unique<axis_plan>();
    plan_axis(320, 1000, *across);  // 3.125 pixels a column: some blend
    plan_axis(200, 750, *down);
    std::vector<uint32_t> out(1000 * 750, 0xDEADBEEF);
    render_view(frame.data(), lookup, *across, *down, 0, 1000, 0, 750, reinterpret_cast<uint8_t *>(out.data()),
                1000 * 4);
    int mixed = 0;
    for (int d = 0; d < 1000; ++d) {
        uint32_t c = out[300 * 1000 + d];
        ASSERT_NE(c, 0xDEADBEEFu);
        if (c != 0 && c != 0x00C8C8C8) {
            ++mixed;
            EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF);  // a grey between the two
        }
        if (d < 490) {
            EXPECT_EQ(c, 0u) << d;
        } else if (d > 510) {
            EXPECT_EQ(c, 0x00C8C8C8u) << d;
        }
    }
    EXPECT_LE(mixed, 1);
}

// Random colours in all four bytes, so a slip in any channel shows.
struct scaler_fixture {
    std::vector<uint8_t> frame = std::vector<uint8_t>(64000);
    uint32_t lookup[256];
    scaler_fixture() {
        std::mt19937 random(16);
        for (auto &p : frame) p = static_cast<uint8_t>(random());
        for (auto &c : lookup) c = static_cast<uint32_t>(random());
    }
};

using render_function = void (*)(const uint8_t *, const uint32_t *, const axis_plan &, const axis_plan &, int, int, int,
                                 int, uint8_t *, int);

// Draws the span into a buffer with a margin all round, so that a pixel
// written outside the span is caught as well as a wrong one inside it. The
// odd stride starts the rows at every alignment.
int stride_for(const axis_plan &across) { return across.size + 17; }

std::vector<uint32_t> draw_span(render_function render, const scaler_fixture &f, const axis_plan &across,
                                const axis_plan &down, int dx0, int dx1, int dy0, int dy1) {
    const int margin = 8, stride = stride_for(across);
    std::vector<uint32_t> out(static_cast<size_t>(stride) * (down.size + 2 * margin), 0xA5A5A5A5u);
    auto *origin = reinterpret_cast<uint8_t *>(out.data() + margin * stride + margin);
    render(f.frame.data(), f.lookup, across, down, dx0, dx1, dy0, dy1, origin, stride * 4);
    return out;
}

// Where the fast drawing of a span, with SSE2 or without, first differs
// from the first scaler's, as "x,y" (plus " plain"), or "" when neither does.
std::string first_difference(const scaler_fixture &f, const axis_plan &across, const axis_plan &down, int dx0, int dx1,
                             int dy0, int dy1) {
    auto expected = draw_span(reference_render_view, f, across, down, dx0, dx1, dy0, dy1);
    for (render_function render : {render_view, render_view_plain}) {
        auto drawn = draw_span(render, f, across, down, dx0, dx1, dy0, dy1);
        if (std::memcmp(drawn.data(), expected.data(), drawn.size() * 4) == 0) continue;
        for (size_t i = 0; i < drawn.size(); ++i)
            if (drawn[i] != expected[i])
                return std::to_string(i % stride_for(across)) + "," + std::to_string(i / stride_for(across)) +
                       (render == render_view ? "" : " plain");
    }
    return "";
}

void plan_window(int w, int h, axis_plan &across, axis_plan &down) {
    view_rect r = picture_rect(w, h);
    plan_axis(320, r.w, across);
    plan_axis(200, r.h, down);
}

// The fast drawing gives exactly the first scaler's pixels at every size:
// whole multiples (up to 12 across), blended ones, windows smaller than the
// picture, odd and wide ones, frames large enough to be written around the
// cache, the largest view.
TEST(DesktopView, FastScalerMatchesTheFirstOneEverywhere) {
    const int windows[][2] = {{1, 1},       {2, 3},       {7, 5},       {100, 75},    {319, 239},   {320, 240},
                              {321, 241},   {333, 250},   {17, 400},    {640, 480},   {700, 900},   {959, 719},
                              {960, 720},   {961, 721},   {1000, 750},  {1280, 960},  {1280, 1024}, {1366, 768},
                              {1920, 1080}, {2560, 1440}, {3840, 2160}, {3840, 2880}, {5461, 4096}};
    scaler_fixture f;
    auto across = std::make_unique<axis_plan>(), down = std::make_unique<axis_plan>();
    for (const auto &window : windows) {
        plan_window(window[0], window[1], *across, *down);
        EXPECT_EQ(first_difference(f, *across, *down, 0, across->size, 0, down->size), "")
            << window[0] << "x" << window[1];
    }
}

// What changed on a frame is drawn through destination_span: the spans
// start and end at any column, and nothing outside them is touched.
TEST(DesktopView, FastScalerMatchesTheFirstOneOnChangedSpans) {
    const int windows[][2] = {{333, 250}, {960, 720}, {1000, 750}, {1280, 960}, {3840, 2160}};
    const int changes[][4] = {{0, 0, 1, 1},        {319, 199, 320, 200}, {17, 33, 18, 150},
                              {100, 50, 260, 120}, {1, 1, 319, 199},     {0, 0, 320, 200}};
    scaler_fixture f;
    auto across = std::make_unique<axis_plan>(), down = std::make_unique<axis_plan>();
    for (const auto &window : windows) {
        plan_window(window[0], window[1], *across, *down);
        for (const auto &c : changes) {
            int dx0, dx1, dy0, dy1;
            destination_span(*across, c[0], c[2], &dx0, &dx1);
            destination_span(*down, c[1], c[3], &dy0, &dy1);
            EXPECT_EQ(first_difference(f, *across, *down, dx0, dx1, dy0, dy1), "")
                << window[0] << "x" << window[1] << " change " << c[0] << "," << c[1] << " to " << c[2] << "," << c[3];
        }
    }
}

TEST(DesktopView, SpanCoversEveryPixelTheSourcesReach) {
    auto plan = std::make_unique<axis_plan>();
    for (int size : {720, 1000, 333}) {
        plan_axis(200, size, *plan);
        for (int s0 : {0, 17, 100, 199}) {
            int s1 = std::min(200, s0 + 16);
            int d0, d1;
            destination_span(*plan, s0, s1, &d0, &d1);
            for (int d = 0; d < size; ++d) {
                int s = plan->first[d];
                bool reached = (s >= s0 && s < s1) || (plan->weight[d] && s + 1 >= s0 && s + 1 < s1);
                if (reached) {
                    ASSERT_TRUE(d >= d0 && d < d1) << size << " " << s0 << " " << d;
                }
            }
            EXPECT_LE(d1 - d0, (s1 - s0 + 2) * size / 200 + 2);
        }
    }
}

TEST(DesktopView, ColourComponentsWiden) {
    EXPECT_EQ(widen_component(0), 0);
    EXPECT_EQ(widen_component(63), 255);
    EXPECT_EQ(widen_component(31), 125);  // (31 * 255 + 31) / 63, truncated
    EXPECT_EQ(widen_component(32), 130);
    EXPECT_EQ(widen_component(255), 255);  // only the low six bits count
}

}  // namespace
