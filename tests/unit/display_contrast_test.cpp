#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "display/contrast.h"

namespace {

TEST(display_contrast, the_light_of_each_level_follows_the_srgb_curve) {
    for (int v = 0; v < 64; ++v) {
        double c = ((v * 255 + 31) / 63) / 255.0;
        double want = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        EXPECT_NEAR(level_light[v], want, 1e-7) << "level " << v;
    }
    const uint8_t white[3] = {63, 63, 63}, black[3] = {0, 0, 0};
    EXPECT_NEAR(contrast_ratio(relative_luminance(white), relative_luminance(black)), 21.0, 1e-6);
}

// Lit entries are lifted clear of the brightest dark one, a bright dark
// entry is dimmed first, and every entry marked neither is left alone.
TEST(display_contrast, lit_colours_rise_dark_ones_fall_the_rest_stay) {
    uint8_t palette[768];
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i % 64);
    const uint8_t colours[][3] = {{3, 9, 7}, {0, 0, 20}, {40, 40, 40}, {30, 30, 30}, {63, 0, 0}};
    for (int k = 0; k < 5; ++k) std::memcpy(palette + 3 * (16 + k), colours[k], 3);
    uint8_t before[768];
    std::memcpy(before, palette, sizeof before);
    bool lit[256] = {}, dark[256] = {};
    lit[16] = lit[17] = lit[18] = lit[20] = true;
    dark[0] = dark[19] = true;  // a grey too bright to stay
    raise_contrast(palette, lit, dark);
    double brightest_dark = std::max(relative_luminance(palette), relative_luminance(palette + 3 * 19));
    EXPECT_LE(brightest_dark, 0.05 + 1e-9);
    for (int k : {16, 17, 18, 20}) {
        EXPECT_GE(contrast_ratio(relative_luminance(palette + 3 * k), brightest_dark), 3.0) << "entry " << k;
    }
    // Bright enough already: unchanged.
    EXPECT_EQ(std::memcmp(palette + 3 * 18, colours[2], 3), 0);
    // Lifted toward white, so a hue keeps its order of components.
    EXPECT_GT(palette[3 * 17 + 2], palette[3 * 17]);
    for (int i = 0; i < 256; ++i) {
        if (!lit[i] && !dark[i]) {
            EXPECT_EQ(std::memcmp(palette + 3 * i, before + 3 * i, 3), 0) << "entry " << i;
        }
    }
}

}  // namespace
