#include "speaker_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Plays stamped changes the way the audio thread does: the device asks for a
// buffer every period_us, give or take jitter_us, and a change can only be
// taken once the game's clock has passed its stamp. While the device is
// closed (from closed.first until closed.second) it asks for nothing.
std::vector<int16_t> play(const std::vector<tone_change> &changes, int64_t end_us, int64_t period_us, int jitter_us,
                          int64_t *held_us = nullptr, std::pair<int64_t, int64_t> closed = {0, 0}) {
    speaker_stream s;
    std::vector<int16_t> out;
    int16_t buffer[audio_buffer_samples];
    size_t next = 0;
    uint32_t random = 12345;
    auto take = [&](int64_t now) {
        while (next < changes.size() && changes[next].at_us <= now) queue_tones(s, &changes[next++], 1);
    };
    for (int64_t due = 0; due < end_us; due += period_us) {
        if (due >= closed.first && due < closed.second) due = closed.second;
        random = random * 1103515245 + 12345;
        int64_t now = due + (jitter_us ? static_cast<int64_t>(random >> 8) % (2 * jitter_us + 1) - jitter_us : 0);
        take(now);
        int64_t hold = begin_buffer(s, now, audio_buffer_samples);
        if (hold > 0) {
            due += hold;
            take(now + hold);
            if (held_us) *held_us += hold;
        }
        render_buffer(s, buffer, audio_buffer_samples);
        out.insert(out.end(), buffer, buffer + audio_buffer_samples);
    }
    return out;
}

struct burst {
    double start, end;              // where the level crosses half the amplitude
    std::vector<double> crossings;  // the wave's zero crossings in between
};

double crossing(const std::vector<int16_t> &w, size_t i, double level) {
    double a = std::abs(w[i - 1]), b = std::abs(w[i]);
    return static_cast<double>(i - 1) + (level - a) / (b - a);
}

std::vector<burst> bursts(const std::vector<int16_t> &w) {
    const double half = speaker_amplitude / 2;
    auto loud = [&](size_t i) { return std::abs(w[i]) >= half; };
    std::vector<burst> found;
    for (size_t i = 1; i < w.size(); ++i) {
        if (!loud(i) || loud(i - 1)) continue;
        // The wave's own edges dip below half for a sample or two; a burst
        // ends where the level stays low.
        size_t last = i;
        for (size_t j = i + 1; j < w.size() && j - last < 24; ++j)
            if (loud(j)) last = j;
        burst b;
        b.start = crossing(w, i, half);
        b.end = crossing(w, last + 1, half);
        for (size_t j = i; j < last; ++j) {
            if ((w[j] > 0) == (w[j + 1] > 0)) continue;
            double a = w[j], c = w[j + 1];
            b.crossings.push_back(static_cast<double>(j) + a / (a - c));
        }
        found.push_back(b);
        i = last + 1;
    }
    return found;
}

std::vector<tone_change> lost_tones(int64_t t) {
    std::vector<tone_change> c;
    for (int n = 300; n > 0; n -= 30) {
        c.push_back({t, n / 2 + 40});
        t += n / 3 * 1000;
        c.push_back({t, 0});
        t += n / 6 * 1000;
    }
    return c;
}

TEST(DesktopSpeaker, EveryLostToneKeepsItsLengthAndPitch) {
    for (int jitter : {0, 3000}) {
        std::vector<int16_t> w = play(lost_tones(200000), 1500000, 10667, jitter);
        std::vector<burst> b = bursts(w);
        ASSERT_EQ(b.size(), 10u) << "jitter " << jitter;
        for (int k = 0; k < 10; ++k) {
            int n = 300 - 30 * k;
            double tone = n / 3 * 48.0, silence = n / 6 * 48.0;
            EXPECT_NEAR(b[k].end - b[k].start, tone, 0.3) << "tone " << k << " jitter " << jitter;
            if (k < 9) {
                EXPECT_NEAR(b[k + 1].start - b[k].end, silence, 0.3) << "silence " << k;
            }
            double hz = n / 2 + 40;
            ASSERT_GE(b[k].crossings.size(), 1u);
            for (size_t i = 0; i < b[k].crossings.size(); ++i) {
                // Every cycle starts high at the tone's start.
                double expected = b[k].start + static_cast<double>(i + 1) * audio_rate / (2 * hz);
                EXPECT_NEAR(b[k].crossings[i], expected, 0.3) << "tone " << k << " crossing " << i;
            }
        }
    }
}

std::vector<tone_change> sweep(int64_t t) {
    std::vector<tone_change> c;
    for (int f = 200; f < 500; f += 4, t += 2000) c.push_back({t, f});
    c.push_back({t, 0});
    return c;
}

// 75 steps of 2 ms: each lasts 96 samples and the wave runs on through every
// change of pitch; a lost or merged step moves every later crossing.
void expect_whole_sweep(const std::vector<int16_t> &w) {
    std::vector<burst> b = bursts(w);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(b[0].end - b[0].start, 75 * 96, 0.3);
    std::vector<double> ideal;
    double phase = 0;
    for (int step = 0; step < 75; ++step) {
        double rate = (200 + 4 * step) / static_cast<double>(audio_rate);
        for (int i = 0; i < 96; ++i) {
            double before = phase;
            phase += rate;
            for (double edge : {0.5, 1.0, 1.5})
                if (before < edge && phase >= edge)
                    ideal.push_back(b[0].start + step * 96 + i + (edge - before) / rate);
            if (phase >= 1.0) phase -= 1.0;
        }
    }
    ASSERT_EQ(b[0].crossings.size(), ideal.size());
    for (size_t i = 0; i < ideal.size(); ++i) EXPECT_NEAR(b[0].crossings[i], ideal[i], 0.3) << "crossing " << i;
}

TEST(DesktopSpeaker, SweepKeepsAllSeventyFiveSteps) { expect_whole_sweep(play(sweep(300000), 800000, 10667, 2000)); }

// The device rests in long silences and is opened again by the next tone,
// which it can only start playing some time after the tone's stamp.
TEST(DesktopSpeaker, ADeviceOpenedLatePlaysTheWholeEffect) {
    struct late_case {
        const char *what;
        std::pair<int64_t, int64_t> closed;
    } cases[] = {
        {"opened 50 ms after the stamp", {0, 350000}},
        {"opened again 80 ms after the stamp", {100000, 380000}},
        {"opened again 5 ms after the stamp", {100000, 305000}},
        {"opened again 150 ms after the stamp", {100000, 450000}},
    };
    for (const late_case &c : cases) {
        SCOPED_TRACE(c.what);
        expect_whole_sweep(play(sweep(300000), 900000, 10667, 2000, nullptr, c.closed));
    }
    // A longer effect, on a device that asks faster than the clock: the
    // stream keeps the later start to its end.
    std::vector<burst> b = bursts(play(lost_tones(200000), 1800000, 10000, 0, nullptr, {100000, 400000}));
    ASSERT_EQ(b.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        int n = 300 - 30 * k;
        EXPECT_NEAR(b[k].end - b[k].start, n / 3 * 48.0, 0.3) << "tone " << k;
        if (k < 9) {
            EXPECT_NEAR(b[k + 1].start - b[k].end, n / 6 * 48.0, 0.3) << "silence " << k;
        }
    }
}

TEST(DesktopSpeaker, BeepIsAQuarterOfFullScaleWithSoftenedEdges) {
    std::vector<int16_t> w = play({{100000, 200}, {300000, 0}}, 600000, 10667, 0);
    std::vector<burst> b = bursts(w);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(b[0].end - b[0].start, 9600, 0.3);
    EXPECT_EQ(b[0].crossings.size(), 79u);  // 40 cycles, the last edge is the end
    int peak = 0, jump = 0;
    for (size_t i = 1; i < w.size(); ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(w[i])));
        jump = std::max(jump, std::abs(w[i] - w[i - 1]));
    }
    EXPECT_NEAR(peak, 32767 / 4, 100);
    EXPECT_LT(jump, 1.55 * speaker_amplitude);  // a bare square jumps by twice the amplitude
}

TEST(DesktopSpeaker, DeviceFasterThanTheClockIsHeldBackNotRushed) {
    // 512 samples every 10 ms instead of every 10.67: without holding, the
    // stream would outrun the stamps within a few buffers.
    int64_t held = 0;
    std::vector<int16_t> w = play(lost_tones(200000), 1500000, 10000, 0, &held);
    std::vector<burst> b = bursts(w);
    ASSERT_EQ(b.size(), 10u);
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(b[k].end - b[k].start, (300 - 30 * k) / 3 * 48.0, 0.3) << k;
    EXPECT_GT(held, 0);
}

TEST(DesktopSpeaker, ClockRunsTwentyMillisecondsBehindAndSettlesOnlyInLongPauses) {
    audio_clock c;
    sync_audio_clock(c, 1000000, 4800, 0);
    EXPECT_NEAR(stream_time(c, 1000000 - audio_delay_us), 4800, 1e-6);
    // Within an effect, a late callback does not move the clock.
    sync_audio_clock(c, 1000000 + 10667 + 4000, 4800 + 512, audio_settle_samples - 1);
    EXPECT_NEAR(stream_time(c, 1000000 - audio_delay_us), 4800, 1e-6);
    // After a long pause it follows.
    sync_audio_clock(c, 1000000 + 10667 + 4000, 4800 + 512, audio_settle_samples);
    EXPECT_NEAR(stream_time(c, 1000000 + 10667 + 4000 - audio_delay_us), 4800 + 512, 1e-6);
    // So does a clock that drifted far.
    sync_audio_clock(c, 2000000, 4800 + 1024, 0);
    EXPECT_NEAR(stream_time(c, 2000000 - audio_delay_us), 4800 + 1024, 1e-6);
}

}  // namespace
