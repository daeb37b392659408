#include "speaker_synth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace {

constexpr double pi = 3.14159265358979323846;

std::atomic<int> volume_now{default_volume};
std::atomic<bool> filtered_now{true};

}  // namespace

void set_speaker_volume(int volume) { volume_now = std::clamp(volume, 0, 100); }
int speaker_volume() { return volume_now; }
void set_speaker_filtered(bool filtered) { filtered_now = filtered; }
bool speaker_filtered() { return filtered_now; }

void sync_audio_clock(audio_clock &clock, int64_t now_us, int64_t first, int64_t quiet_samples, int64_t earliest_us) {
    const double slack = 3.0 * audio_delay_us;
    double behind = static_cast<double>(now_us - audio_delay_us);
    double at = clock.base_us + static_cast<double>(first) * 1e6 / audio_rate;
    double error = behind - at;
    if (!clock.anchored || quiet_samples >= audio_settle_samples || error > clock.lag_us + slack || error < -slack) {
        // A change already waiting is not placed before the buffer's start,
        // where it would be squeezed onto its first sample; the stream then
        // runs that much later until the next long pause.
        double target = std::min(behind, static_cast<double>(earliest_us));
        clock.base_us += target - at;
        clock.lag_us = behind - target;
        clock.anchored = true;
    }
}

double stream_time(const audio_clock &clock, int64_t at_us) {
    return (static_cast<double>(at_us) - clock.base_us) * audio_rate / 1e6;
}

int64_t audio_hold_us(const audio_clock &clock, int64_t now_us, int64_t first, int count) {
    double end = clock.base_us + static_cast<double>(first + count) * 1e6 / audio_rate;
    double hold = end + 500 - static_cast<double>(now_us);
    return hold > 0 ? std::min<int64_t>(static_cast<int64_t>(hold), 15000) : 0;
}

namespace {

double wave_level(const square_voice &v) {
    if (v.hz == 0) return 0;
    return v.phase < 0.5 ? 1.0 : -1.0;
}

int16_t to_sample(double value) { return static_cast<int16_t>(std::clamp(std::lround(value), -32768L, 32767L)); }

// tan x for the small angles of the cut-offs (below 0.4), by its series:
// the filter is worked out when the program is compiled.
constexpr double small_tan(double x) {
    double sine = 0, cosine = 0, sine_term = x, cosine_term = 1;
    for (int n = 0; n < 12; ++n) {
        sine += sine_term;
        cosine += cosine_term;
        sine_term *= -x * x / ((2 * n + 2) * (2 * n + 3));
        cosine_term *= -x * x / ((2 * n + 1) * (2 * n + 2));
    }
    return sine / cosine;
}

// Butterworth sections by the bilinear transform, the cut-off pre-warped.
constexpr biquad second_order(double hz, double q, bool high) {
    const double k = small_tan(pi * hz / audio_rate);
    const double norm = 1 / (1 + k / q + k * k);
    biquad b;
    if (high) {
        b.b0 = norm;
        b.b1 = -2 * norm;
    } else {
        b.b0 = k * k * norm;
        b.b1 = 2 * k * k * norm;
    }
    b.b2 = b.b0;
    b.a1 = 2 * (k * k - 1) * norm;
    b.a2 = (1 - k / q + k * k) * norm;
    return b;
}

constexpr biquad first_order_high(double hz) {
    const double k = small_tan(pi * hz / audio_rate);
    biquad b;
    b.b0 = 1 / (1 + k);
    b.b1 = -b.b0;
    b.b2 = 0;
    b.a1 = (k - 1) / (1 + k);
    b.a2 = 0;
    return b;
}

double run_section(biquad &b, double x) {
    double y = b.b0 * x + b.z1;
    b.z1 = b.b1 * x - b.a1 * y + b.z2;
    b.z2 = b.b2 * x - b.a2 * y;
    return y;
}

}  // namespace

namespace {

// Third order: a first-order section and a second-order one of Q 1.
constexpr speaker_filter small_speaker = {
    {first_order_high(120), second_order(120, 1.0, true), second_order(4800, 0.70710678118654752440, false)}};

}  // namespace

speaker_filter fresh_speaker_filter() { return small_speaker; }

double run_speaker_filter(speaker_filter &f, double x) {
    for (biquad &b : f.sections) x = run_section(b, x);
    return x;
}

int render_square(square_voice &v, const stream_change *changes, int n, double *out, int count) {
    if (v.hz == 0 && v.held == 0 && (n == 0 || changes[0].at > static_cast<double>(v.next + count))) {
        std::fill(out, out + count, 0.0);  // silence, the usual case
        v.next += count;
        return 0;
    }
    const double never = std::numeric_limits<double>::infinity();
    int used = 0;
    for (int k = 0; k < count; ++k) {
        // Carry the wave through (s - 1, s]. A step of height h at time t is
        // smoothed with the two-sample polynomial BLEP: the sample before it
        // gains h d^2 / 2 and the one after loses h (1 - d)^2 / 2, d = s - t.
        const double s = static_cast<double>(v.next);
        double t = s - 1;
        double after = 0;
        auto step = [&](double to, double when) {
            double h = to - v.level;
            v.level = to;
            if (h == 0) return;
            double d = s - when;
            v.held += h * d * d / 2;
            after -= h * (1 - d) * (1 - d) / 2;
        };
        for (;;) {
            double change_at = never;
            if (used < n && changes[used].at <= s) change_at = std::max(changes[used].at, t);
            double rate = v.hz / static_cast<double>(audio_rate);
            double edge_at = never, target = 0;
            if (v.hz > 0) {
                target = v.phase < 0.5 ? 0.5 : 1.0;
                edge_at = t + (target - v.phase) / rate;
            }
            if (edge_at <= s && edge_at <= change_at) {
                v.phase = target >= 1.0 ? 0.0 : target;
                t = edge_at;
                step(wave_level(v), t);
            } else if (change_at <= s) {
                if (v.hz > 0) v.phase = std::min(v.phase + (change_at - t) * rate, std::nextafter(target, 0.0));
                t = change_at;
                int hz = changes[used++].hz;
                if (v.hz == 0 && hz > 0) v.phase = 0;  // the gate opens on a fresh cycle
                v.hz = hz;
                step(wave_level(v), t);
            } else {
                if (v.hz > 0) v.phase = std::min(v.phase + (s - t) * rate, std::nextafter(target, 0.0));
                break;
            }
        }
        out[k] = v.held;
        v.held = v.level + after;
        ++v.next;
    }
    return used;
}

void queue_tones(speaker_stream &s, const tone_change *changes, int n) {
    for (int i = 0; i < n; ++i) s.pending.push_back(changes[i]);
}

int64_t begin_buffer(speaker_stream &s, int64_t now_us, int count) {
    bool quiet = s.voice.hz == 0 && s.pending.empty();
    int64_t earliest = s.pending.empty() ? std::numeric_limits<int64_t>::max() : s.pending.front().at_us;
    sync_audio_clock(s.clock, now_us, s.voice.next, quiet ? s.voice.next - s.sounded : 0, earliest);
    return quiet ? 0 : audio_hold_us(s.clock, now_us, s.voice.next, count);
}

void render_buffer(speaker_stream &s, int16_t *out, int count) {
    // A piece a device's buffer long at a time, its changes and its wave on
    // the stack; more changes than a piece holds wait for the next one.
    constexpr int most_changes = 64;
    stream_change placed[most_changes];
    double wave[audio_buffer_samples];
    const double target = speaker_volume() / 100.0;
    const bool filtered = speaker_filtered();
    for (int done = 0; done < count;) {
        int n = std::min(count - done, audio_buffer_samples), m = 0;
        for (const tone_change &c : s.pending) {
            double at = stream_time(s.clock, c.at_us);
            if (at > static_cast<double>(s.voice.next + n) || m == most_changes) break;
            placed[m++] = {at, c.hz};
        }
        int used = render_square(s.voice, placed, m, wave, n);
        s.pending.erase(s.pending.begin(), s.pending.begin() + used);
        if (used > 0 || s.voice.hz != 0) s.sounded = s.voice.next;
        // A new volume glides in over the piece, so a step never clicks.
        const double from = s.gain < 0 ? target : s.gain;
        for (int k = 0; k < n; ++k) {
            double x = filtered ? run_speaker_filter(s.filter, wave[k]) : wave[k];
            double gain = from + (target - from) * (k + 1) / n;
            out[done + k] = to_sample(x * speaker_amplitude * gain);
        }
        s.gain = target;
        done += n;
    }
}

bool stream_sounding(const speaker_stream &s) {
    // The filter's ring has faded below a sample's worth within 100 ms.
    return s.voice.hz != 0 || !s.pending.empty() || s.voice.next - s.sounded < audio_rate / 10;
}
