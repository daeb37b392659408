#include <gtest/gtest.h>

#include <cstring>

#include "display/buffers.h"
#include "display/palette.h"
#include "display/screens.h"
#include "input/mouse.h"
#include "platform/pc.h"
#include "virtual_pc.h"

namespace {

int component(int entry, int c = 0) { return vpc_colour_table()[3 * entry + c]; }

void start_pc(std::vector<vpc_event> events = {}, bool step_every_poll = false) {
    vpc_options options;
    options.step_every_poll = step_every_poll;
    vpc_start(options, std::move(events));
    mouse_present = 1;
    mouse_reset();
}

}  // namespace

TEST(OpeningFade, BandsClimbFromEntryOneAndEntryZeroStaysBlack) {
    start_pc();
    opening_fade();
    EXPECT_EQ(component(0), 0);
    EXPECT_EQ(component(1), 63);
    EXPECT_EQ(component(15, 2), 63);
    EXPECT_EQ(component(200), 52);
    EXPECT_EQ(component(200, 1), 52);
    EXPECT_EQ(component(255), 16);
    // 88 steps of 50 ms, each followed by the end of a retrace.
    EXPECT_GE(vpc_now_us(), 88 * 50000);
    EXPECT_LT(vpc_now_us(), 88 * (50000 + frame_us) + frame_us);
}

TEST(OpeningFade, AButtonDownEndsItBeforeTheNextStep) {
    // The first step writes the table at the end of the retrace after 50 ms
    // (about 57 ms); a press at 70 ms is seen by the third step's poll.
    start_pc({{70000, vpc_down, 1}});
    opening_fade();
    EXPECT_EQ(component(1), 4);
    EXPECT_EQ(component(15), 4);
    EXPECT_EQ(component(16), 2);  // first brightens at the second step
    EXPECT_EQ(component(18), 2);
    EXPECT_EQ(component(19), 0);

    // Held from the start: the table is never written.
    start_pc({{0, vpc_down, 2}});
    set_colour_index(5);
    write_colour_component(9);
    opening_fade();
    EXPECT_EQ(component(5), 9);
}

TEST(Palette, LoadsWhitensAndBlacksOut) {
    start_pc();
    uint8_t palette[768];
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 7);
    load_dac(palette);
    EXPECT_EQ(component(100, 1), (301 * 7 % 256) & 63);  // the table keeps six bits
    whiten_palette();
    EXPECT_EQ(component(0), palette[0] & 63);
    EXPECT_EQ(component(1), 63);
    EXPECT_EQ(component(255, 2), 63);
    blackout_palette();
    for (int i = 0; i < 768; ++i) ASSERT_EQ(vpc_colour_table()[i], 0);
}

TEST(Palette, LetteringColoursTouchOnlyTheirEntries) {
    uint8_t palette[768];
    std::memset(palette, 9, sizeof palette);
    set_lettering_colours(palette);
    const int expected[16] = {0, 31, 63, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 63};
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(palette[3 * i + c], expected[i]) << i;
    for (int i = 48; i < 768; ++i) ASSERT_EQ(palette[i], 9);
}

TEST(Retrace, WaitsReturnAtTheEdges) {
    start_pc();
    wait_retrace_start();
    EXPECT_TRUE(vpc_now_us() % frame_us < retrace_active_us);
    int64_t first = vpc_now_us() / frame_us;
    wait_retrace_start();  // during a retrace it lets that one end first
    EXPECT_EQ(vpc_now_us() / frame_us, first + 1);
    wait_retrace_end();
    EXPECT_GE(vpc_now_us() % frame_us, retrace_active_us);
    EXPECT_EQ(vpc_now_us() / frame_us, first + 1);
}

// While the game waits for the player the display rests: the first retrace
// looked for after a frame or more of it begins at once, and the frames run
// on at 70 Hz from there. A shorter rest keeps the schedule.
TEST(Retrace, ADisplayThatRestedBeginsItsNextRetraceAtOnce) {
    // The test's loops read the virtual clock, which the game never does:
    // the clock must step with every poll, or a wait skips past their end.
    start_pc({}, true);
    auto near = [](int64_t a, int64_t b) { return a - b <= 40 && b - a <= 40; };
    auto wait_for_player = [](int64_t us) {
        for (int64_t until = vpc_now_us() + us; vpc_now_us() < until;) mouse_buttons();
    };
    wait_retrace_end();
    wait_for_player(5 * frame_us + 5000);
    int64_t asked = vpc_now_us();
    wait_retrace_start();
    int64_t began = vpc_now_us();
    EXPECT_LT(began - asked, 100);
    wait_retrace_start();
    EXPECT_PRED2(near, vpc_now_us() - began, frame_us);

    wait_retrace_end();
    wait_for_player(2000);
    wait_retrace_start();
    EXPECT_PRED2(near, vpc_now_us() - began, 2 * frame_us);

    // Busy all along (a fade's wait_ms is no rest): the schedule holds.
    wait_ms(50);
    wait_retrace_start();
    EXPECT_PRED2(near, vpc_now_us() - began, 6 * frame_us);
}

TEST(ShowPicture, HidesAndShowsThePointerOnceAndLoadsThePalette) {
    for (int update = 0; update < 2; ++update) {
        start_pc();
        show_pointer();
        uint8_t pixels[64000], palette[768];
        std::memset(pixels, 3, sizeof pixels);
        std::memset(palette, 20, sizeof palette);
        size_t before = vpc_trace().size();
        if (update)
            update_picture(pixels, palette);
        else
            show_picture(pixels, palette);
        std::vector<std::string> events(vpc_trace().begin() + static_cast<long>(before), vpc_trace().end());
        ASSERT_EQ(events.size(), 2u) << update;
        EXPECT_NE(events[0].find("pointer hidden"), std::string::npos);
        EXPECT_NE(events[1].find("pointer shown"), std::string::npos);
        EXPECT_EQ(screen[12345], 3);
        EXPECT_EQ(component(77), 20);
    }
}
