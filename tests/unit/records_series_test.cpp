#include <gtest/gtest.h>

#include <cmath>

#include "display/palette.h"
#include "platform/pc.h"
#include "records/series.h"
#include "virtual_pc.h"

namespace {

// Three dims and brightenings of entry 15, one step per retrace: 66 retraces
// in all, entry 15 left at (60, 60, 60) and nothing else touched.
TEST(records_pulse, sixty_six_retraces_and_only_entry_15) {
    vpc_start({}, {});
    uint8_t palette[768];
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>((i * 7) % 64);
    load_dac(palette);
    set_pixel_mask(0);
    wait_retrace_end();  // start just after a retrace, so every wait is one frame
    int64_t start = vpc_now_us();
    pulse_highlight();
    double frames = static_cast<double>(vpc_now_us() - start) / frame_us;
    EXPECT_NEAR(frames, 66.0, 0.05);
    EXPECT_EQ(vpc_pixel_mask(), 255);
    const uint8_t *dac = vpc_colour_table();
    for (int i = 0; i < 768; ++i) {
        if (i / 3 == 15)
            EXPECT_EQ(dac[i], 60);
        else
            ASSERT_EQ(dac[i], palette[i]) << "component " << i;
    }
}

}  // namespace
