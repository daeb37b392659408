/*
 * Checks the speaker effects by the tones, times and silences they leave in the virtual PC's
 * trace. Each effect runs through record(), which starts a fresh virtual PC, so times count from
 * zero and the clock can still be read after it returns. The fixture switches sounds_on; the last
 * test calls tone_on directly, without it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/sound.h"
#include "platform/pc.h"
#include "state/game_state.h"
#include "state/random.h"
#include "virtual_pc.h"

namespace {

struct tone {
    std::string event;
    int64_t at_us;
};

// The speaker events of one effect, with their times relative to its start.
std::vector<tone> record(void (*effect)()) {
    vpc_start(vpc_options{}, {});
    effect();
    std::vector<tone> tones;
    for (const auto &line : vpc_trace()) {
        size_t space = line.find(' ');
        double ms = std::stod(line.substr(0, space));
        // A trace line is milliseconds, a space, then the event. Adding 0.5 makes the cast round,
        // so 1.9999999 ms still gives 2000 µs.
        tones.push_back({line.substr(space + 1), static_cast<int64_t>(ms * 1000 + 0.5)});
    }
    return tones;
}

class Sound : public testing::Test {
protected:
    void SetUp() override { sounds_on = 1; }
    void TearDown() override { sounds_on = 0; }
};

}  // namespace

TEST_F(Sound, SweepHas75StepsOf2Ms) {
    auto tones = record(play_press_sweep);
    ASSERT_EQ(tones.size(), 76u);
    for (int i = 0; i < 75; ++i) {
        EXPECT_EQ(tones[i].event, "tone " + std::to_string(200 + 4 * i));
        EXPECT_EQ(tones[i].at_us, 2000 * i);
    }
    EXPECT_EQ(tones[75].event, "tone off");
    EXPECT_EQ(tones[75].at_us, 150000);
}

TEST_F(Sound, JingleTakesEightDrawsInOrder) {
    seed_random(12345);  // draws 15301, 24996, 10921, 23577, 19316, ...
    auto tones = record(play_solved_jingle);
    // The first three draws fix the tune: base 110, step 105 and a note unit of 121 ms, so the
    // pitches are 110, 215, 320, 215 and 425 Hz.
    int base = 100 + 10 * (15301 % 20), step = 5 * (24996 % 20 + 5), note = 100 + 10921 % 100;
    int expected[5] = {base, base + step, base + 2 * step, base + step, base + 3 * step};
    seed_random(12345);
    for (int i = 0; i < 8; ++i) next_random();
    uint32_t after_eight = random_state();
    // Skips those three draws again, so the loop below draws the five note lengths: 23577 is odd
    // and gives 242 ms, 19316 is even and gives 121 ms.
    seed_random(12345);
    for (int i = 0; i < 3; ++i) next_random();
    int64_t t = 0;
    ASSERT_EQ(tones.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tones[i].event, "tone " + std::to_string(expected[i]));
        EXPECT_EQ(tones[i].at_us, t);
        t += 1000 * note * (next_random() % 2 + 1);
    }
    EXPECT_EQ(tones[5].event, "tone off");
    EXPECT_EQ(tones[5].at_us, t);
    EXPECT_EQ(random_state(), after_eight);
}

TEST_F(Sound, LostTonesFallInTenSteps) {
    auto tones = record(play_lost_tones);
    ASSERT_EQ(tones.size(), 20u);
    const int table[10][3] = {{190, 100, 50}, {175, 90, 45}, {160, 80, 40}, {145, 70, 35}, {130, 60, 30},
                              {115, 50, 25},  {100, 40, 20}, {85, 30, 15},  {70, 20, 10},  {55, 10, 5}};
    int64_t t = 0;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(tones[2 * i].event, "tone " + std::to_string(table[i][0]));
        EXPECT_EQ(tones[2 * i].at_us, t);
        t += 1000 * table[i][1];
        EXPECT_EQ(tones[2 * i + 1].event, "tone off");
        EXPECT_EQ(tones[2 * i + 1].at_us, t);
        t += 1000 * table[i][2];
    }
    // The gap after the last tone is waited out too: the speaker goes off at 820 ms, the clock
    // ends at 825 ms.
    EXPECT_EQ(vpc_now_us(), t);
}

TEST_F(Sound, BeepIs200MsAt200Hz) {
    auto tones = record(play_option_beep);
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0].event, "tone 200");
    EXPECT_EQ(tones[1].event, "tone off");
    EXPECT_EQ(tones[1].at_us, 200000);
}

TEST_F(Sound, SilentEffectsTakeNoTimeAndNoDraws) {
    sounds_on = 0;
    seed_random(99);
    uint32_t before = random_state();
    for (auto effect : {play_press_sweep, play_solved_jingle, play_lost_tones, play_option_beep}) {
        auto tones = record(effect);
        EXPECT_TRUE(tones.empty());
        EXPECT_EQ(vpc_now_us(), 0);
    }
    EXPECT_EQ(random_state(), before);
}

// The speaker's timer cannot divide down to 18 Hz: a tone that low leaves the
// speaker as it was, sounding or silent; 19 Hz is the lowest it plays.
TEST(Speaker, NothingAtEighteenHertzOrBelow) {
    vpc_start(vpc_options{}, {});
    // 18 Hz is tried first in silence, then while 200 Hz sounds; if it stopped the speaker, a
    // "tone off" would appear between the two tones.
    tone_on(18);
    tone_on(200);
    tone_on(18);
    tone_on(0);
    tone_on(-5);
    tone_on(19);
    tone_off();
    std::vector<std::string> events;
    for (const auto &line : vpc_trace()) events.push_back(line.substr(line.find(' ') + 1));
    EXPECT_EQ(events, (std::vector<std::string>{"tone 200", "tone 19", "tone off"}));
}
