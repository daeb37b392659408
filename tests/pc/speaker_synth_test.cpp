#include "speaker_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// The speaker's choices as a test sets them, put back afterwards.
struct speaker_choice {
    speaker_choice(int volume, bool filtered) {
        set_speaker_volume(volume);
        set_speaker_filtered(filtered);
    }
    ~speaker_choice() {
        set_speaker_volume(default_volume);
        set_speaker_filtered(true);
    }
};

// Plays stamped changes the way the audio thread does: the device asks for a
// buffer every period_us, give or take jitter_us, and a change can only be
// taken once the game's clock has passed its stamp. While the device is
// closed (from closed.first until closed.second) it asks for nothing.
std::vector<int16_t> play(const std::vector<tone_change> &changes, int64_t end_us, int64_t period_us, int jitter_us,
                          int64_t *held_us = nullptr, std::pair<int64_t, int64_t> closed = {0, 0}) {
    speaker_stream s;
    std::vector<int16_t> out;
    out.reserve(static_cast<size_t>(end_us / period_us + 1) * audio_buffer_samples);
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

TEST(Speaker, EveryLostToneKeepsItsLengthAndPitch) {
    speaker_choice raw(default_volume, false);  // the raw edges, to time them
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

TEST(Speaker, SweepKeepsAllSeventyFiveSteps) {
    speaker_choice raw(default_volume, false);
    expect_whole_sweep(play(sweep(300000), 800000, 10667, 2000));
}

// The device rests in long silences and is opened again by the next tone,
// which it can only start playing some time after the tone's stamp.
TEST(Speaker, ADeviceOpenedLatePlaysTheWholeEffect) {
    speaker_choice raw(default_volume, false);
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

TEST(Speaker, RawBeepIsTheSpeakersLevelWithSoftenedEdges) {
    speaker_choice raw(default_volume, false);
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
    EXPECT_NEAR(peak, speaker_amplitude, 2);
    EXPECT_LT(jump, 1.55 * speaker_amplitude);  // a bare square jumps by twice the amplitude
}

// RMS in dB of full scale over samples [from, to).
double rms_dbfs(const std::vector<int16_t> &w, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(w[i]) * w[i];
    return 10 * std::log10(sum / static_cast<double>(to - from) / (32767.0 * 32767.0));
}

// The option beep, 200 ms of 200 Hz from 100 ms on, as every host plays it.
std::vector<int16_t> beep() { return play({{100000, 200}, {300000, 0}}, 700000, 10667, 0); }

// The stream runs 20 ms behind the stamps: the beep's samples.
constexpr size_t beep_from = (100000 + audio_delay_us) * audio_rate / 1000000;
constexpr size_t beep_to = beep_from + 9600;

TEST(Speaker, TheBeepsLevelAndTheVolumeInDecibels) {
    struct level_case {
        int volume;
        bool filtered;
        double low, high;  // dBFS RMS over the beep
    } cases[] = {
        {100, true, -20, -18},   // the default: comfortable on headphones
        {100, false, -19, -18},  // the raw wave at the same height, a little louder
        {50, true, -26.2, -24},  // 6 dB softer
        {10, true, -40.2, -38},  // 20 dB softer
    };
    double full = 0;
    for (const level_case &c : cases) {
        speaker_choice choice(c.volume, c.filtered);
        std::vector<int16_t> w = beep();
        double level = rms_dbfs(w, beep_from, beep_to);
        EXPECT_GE(level, c.low) << "volume " << c.volume << (c.filtered ? " filtered" : " raw");
        EXPECT_LE(level, c.high) << "volume " << c.volume << (c.filtered ? " filtered" : " raw");
        if (c.volume == 100 && c.filtered) full = level;
        if (c.volume == 50) {
            EXPECT_NEAR(level - full, -6.02, 0.05);
        }
    }
    speaker_choice off(0, true);
    std::vector<int16_t> w = beep();
    EXPECT_TRUE(std::all_of(w.begin(), w.end(), [](int16_t v) { return v == 0; })) << "volume 0 is silent";
}

// The filter shapes the wave and not its timing: the beep starts on its
// sample, and within the filter's short ring after its end all is quiet.
TEST(Speaker, TheSmallSpeakerSoftensTheEdgesButKeepsTheTonesTimes) {
    speaker_choice raw_choice(default_volume, false);
    std::vector<int16_t> raw = beep();
    set_speaker_filtered(true);
    std::vector<int16_t> soft = beep();
    ASSERT_EQ(raw.size(), soft.size());
    auto first_loud = [](const std::vector<int16_t> &w) {
        for (size_t i = 0; i < w.size(); ++i)
            if (std::abs(w[i]) > 32767 / 64) return static_cast<int>(i);
        return -1;
    };
    auto last_loud = [](const std::vector<int16_t> &w) {
        for (size_t i = w.size(); i-- > 0;)
            if (std::abs(w[i]) > 32767 / 64) return static_cast<int>(i);
        return -1;
    };
    EXPECT_NEAR(first_loud(soft), first_loud(raw), 2);
    EXPECT_GE(last_loud(soft), last_loud(raw) - 2);
    EXPECT_LE(last_loud(soft), last_loud(raw) + 48 * 10) << "rings on past 10 ms";
    // The raw edge is a jump of twice the height within two samples; the
    // small speaker's low-pass spreads it.
    int raw_jump = 0, soft_jump = 0;
    for (size_t i = 1; i < raw.size(); ++i) {
        raw_jump = std::max(raw_jump, std::abs(raw[i] - raw[i - 1]));
        soft_jump = std::max(soft_jump, std::abs(soft[i] - soft[i - 1]));
    }
    EXPECT_GT(raw_jump, speaker_amplitude);
    EXPECT_LT(soft_jump, 0.8 * raw_jump);
    // Its high-pass takes the lowest tones down: the lost tones' last, 55 Hz.
    std::vector<int16_t> low = play({{100000, 55}, {300000, 0}}, 700000, 10667, 0);
    EXPECT_LT(rms_dbfs(low, beep_from + 4800, beep_to), rms_dbfs(soft, beep_from + 4800, beep_to) - 6);
}

TEST(Speaker, DeviceFasterThanTheClockIsHeldBackNotRushed) {
    speaker_choice raw(default_volume, false);
    // 512 samples every 10 ms instead of every 10.67: without holding, the
    // stream would outrun the stamps within a few buffers.
    int64_t held = 0;
    std::vector<int16_t> w = play(lost_tones(200000), 1500000, 10000, 0, &held);
    std::vector<burst> b = bursts(w);
    ASSERT_EQ(b.size(), 10u);
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(b[k].end - b[k].start, (300 - 30 * k) / 3 * 48.0, 0.3) << k;
    EXPECT_GT(held, 0);
}

TEST(Speaker, ClockRunsTwentyMillisecondsBehindAndSettlesOnlyInLongPauses) {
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
