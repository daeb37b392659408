// The PC speaker as a sound stream, the same on every host: tone changes
// stamped with the game's clock are placed at their exact sample a fixed
// delay later and rendered as a phase-continuous square wave with
// band-limited edges, through the small speaker's filter, at the player's
// volume. A host only carries the samples to its sound device.
#pragma once

#include <cstdint>
#include <vector>

constexpr int audio_rate = 48000;
constexpr int audio_buffer_samples = 512;
// The raw square wave's height at full volume: about -19 dBFS RMS for the
// option beep through the filter, a level that sits well on headphones.
constexpr double speaker_amplitude = 0.118 * 32767;

// The player's choices, from any thread; every stream reads them at each
// buffer. Volume 0-100 (100 the level above, 50 six decibels softer).
constexpr int default_volume = 100;
void set_speaker_volume(int volume);
int speaker_volume();
// On: the small speaker's band-pass; off: the raw square wave.
void set_speaker_filtered(bool filtered);
bool speaker_filtered();
// How far the stream runs behind the game's clock: more than one buffer, so
// every change of a buffer has been stamped before it is rendered.
constexpr int64_t audio_delay_us = 20000;

// A change of the speaker: a frequency in Hz, or 0 for silence.
struct tone_change {
    int64_t at_us;  // game clock
    int hz;
};

// Where stream samples lie on the game's clock.
struct audio_clock {
    bool anchored = false;
    double base_us = 0;  // the game time of stream sample 0
    double lag_us = 0;   // how much later than the delay it was put, for a late start
};

// Called before a buffer that starts at stream sample first is rendered at
// game time now_us. The clock follows now_us - the delay only after the
// speaker has been quiet for a while (quiet_samples), so the tones and
// pauses of an effect are neither stretched nor cut, or when it drifted away
// by more than the delay's slack allows. Whenever it moves, the first change
// still waiting (earliest_us) starts no earlier than the buffer: a device
// that starts late, opened again after a rest, plays an effect whole.
constexpr int64_t audio_settle_samples = audio_rate / 10;
void sync_audio_clock(audio_clock &clock, int64_t now_us, int64_t first, int64_t quiet_samples,
                      int64_t earliest_us = INT64_MAX);
double stream_time(const audio_clock &clock, int64_t at_us);
// How long to hold a buffer of count samples from first so that every change
// it covers has been stamped (a device that runs faster than the clock).
int64_t audio_hold_us(const audio_clock &clock, int64_t now_us, int64_t first, int count);

// A change placed on the stream, at a fractional sample.
struct stream_change {
    double at;
    int hz;
};

struct square_voice {
    int64_t next = 0;  // the stream sample computed next
    double phase = 0;  // 0..1, high in the first half
    int hz = 0;
    double level = 0;  // the wave's value now (+1, -1 or 0), before band-limiting
    double held = 0;   // the sample before next, written one sample late
};

// Renders count samples of the unit square wave (+1 high, -1 low, 0 off),
// applying the changes (sorted, at up to the end of this buffer) on the way;
// returns how many changes it used.
int render_square(square_voice &v, const stream_change *changes, int n, double *out, int count);

// A second-order section, transposed direct form II.
struct biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
};

// A small speaker in its box: a third-order Butterworth high-pass at 120 Hz
// (the cone moves little air below that) and a second-order Butterworth
// low-pass at 4800 Hz, run at audio_rate.
struct speaker_filter {
    biquad sections[3];
};
speaker_filter fresh_speaker_filter();
double run_speaker_filter(speaker_filter &f, double x);

// The audio thread's side: changes as they arrive, the clock and the voice.
struct speaker_stream {
    square_voice voice;
    speaker_filter filter = fresh_speaker_filter();
    double gain = -1;  // the volume's factor as the last buffer ended; -1 before the first
    audio_clock clock;
    std::vector<tone_change> pending;
    int64_t sounded = 0;  // the stream sample up to which something sounded or changed
};

void queue_tones(speaker_stream &s, const tone_change *changes, int n);
// Before a buffer of count samples at game time now_us: keeps the clock and
// answers how long to hold the buffer back first (0: render at once).
int64_t begin_buffer(speaker_stream &s, int64_t now_us, int count);
void render_buffer(speaker_stream &s, int16_t *out, int count);
// Whether the stream still sounds: a tone, a change waiting, or the
// filter's ring after the last one (a host that feeds its device itself may
// skip what follows as silence).
bool stream_sounding(const speaker_stream &s);
