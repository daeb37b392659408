// The speaker's audio device: SDL's audio thread renders the tone changes
// the PC stamped on the game's clock.
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "desktop.h"
#include "window.h"

namespace {

speaker_stream *const speaker = new speaker_stream;

void take_tones() {
    std::lock_guard<std::mutex> hold(pc_host->tone_lock);
    queue_tones(*speaker, pc_host->tones.data(), static_cast<int>(pc_host->tones.size()));
    pc_host->tones.clear();
}

void fill_audio(void *, Uint8 *stream, int len) {
    const int count = len / 2;
    take_tones();
    // A device that asks faster than real time waits here until every
    // change this buffer covers has been stamped.
    int64_t hold = begin_buffer(*speaker, now_us(), count);
    if (hold > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(hold));
        take_tones();
    }
    render_buffer(*speaker, reinterpret_cast<int16_t *>(stream), count);
}

}  // namespace

void open_audio() {
    ws->audio_tried = true;
    int saved = hush_stderr();
    SDL_AudioSpec want{}, have{};
    want.freq = audio_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = audio_buffer_samples;
    want.callback = fill_audio;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) ws->audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    restore_stderr(saved);
    if (!ws->audio) {
        std::fprintf(stderr, "pelmorix: no sound device (%s); playing silently\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    pc_host->audio_running = true;
    SDL_PauseAudioDevice(ws->audio, 0);
}
