// The speaker's audio device: SDL's audio thread renders the tone changes
// the PC stamped on the game's clock. After a second of silence the device
// is closed, so an idle game wakes nothing (SDL keeps feeding a paused
// device); the next tone opens it again on a thread of its own, so that
// neither the game nor the window waits for the sound system. The first
// opening is made on that thread too.
#include "audio.h"

#include <SDL.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "desktop.h"
#include "quiet_stderr.h"

namespace {

constexpr int64_t rest_after_samples = audio_rate;  // a second of silence

speaker_stream *const speaker = new speaker_stream;

// The device, kept by the keeper thread. The stream is touched only by
// SDL's audio thread while the device is open and by the keeper while it is
// closed. Neither the audio thread nor the game ever waits for the keeper.
struct audio_keeper {
    std::mutex lock;
    std::condition_variable wake;
    SDL_AudioSpec want{};
    SDL_AudioDeviceID device = 0;
    std::atomic<bool> rest_due{false};
    bool busy = false;  // opening or closing, without the lock
    bool ended = false;
};
audio_keeper *const keeper = new audio_keeper;
bool tried = false;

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
    bool silent = speaker->voice.hz == 0 && speaker->pending.empty() &&
                  speaker->voice.next - speaker->sounded >= rest_after_samples;
    // Without the keeper's lock (its closing waits for this thread): a
    // wake-up it misses comes again with the next buffer.
    keeper->rest_due = silent;
    if (silent) keeper->wake.notify_one();
}

SDL_AudioDeviceID open_device() {
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &keeper->want, &have, 0);
    if (device) SDL_PauseAudioDevice(device, 0);
    return device;
}

// While the device is closed: something to play.
bool sound_waiting() {
    std::lock_guard<std::mutex> hold(pc_host->tone_lock);
    return !pc_host->tones.empty() || !speaker->pending.empty() || speaker->voice.hz != 0;
}

// Woken by the game's tone, this thread must not take the game's core at
// once (the wait after the tone would begin late), so it waits as a batch
// thread, which does not preempt on waking. It opens the device as an
// ordinary one: SDL's audio thread inherits its policy.
void keeper_policy(int policy) {
    sched_param none{};
    sched_setscheduler(0, policy, &none);
}

void keep_audio() {
    keeper_policy(SCHED_BATCH);
    std::unique_lock<std::mutex> hold(keeper->lock);
    auto unlocked = [&](auto step) {
        keeper->busy = true;
        hold.unlock();
        step();
        hold.lock();
        keeper->busy = false;
        keeper->wake.notify_all();
    };
    for (;;) {
        keeper->wake.wait(hold, [] { return keeper->ended || keeper->rest_due; });
        if (keeper->ended) return;
        {
            // A tone stamped from here on finds the device resting and
            // wakes this thread.
            std::lock_guard<std::mutex> tones(pc_host->tone_lock);
            if (!pc_host->tones.empty()) {
                keeper->rest_due = false;
                continue;
            }
            pc_host->audio_resting = true;
        }
        SDL_AudioDeviceID device = keeper->device;
        keeper->device = 0;
        unlocked([&] { SDL_CloseAudioDevice(device); });  // waits for the audio thread's last buffer
        keeper->rest_due = false;
        keeper->wake.wait(hold, [] { return keeper->ended || sound_waiting(); });
        if (keeper->ended) return;
        unlocked([&] {
            keeper_policy(SCHED_OTHER);
            device = open_device();
            keeper_policy(SCHED_BATCH);
        });
        keeper->device = device;
        if (!device) {
            std::fprintf(stderr, "pelmorix: the sound device is gone (%s); playing silently\n", SDL_GetError());
            pc_host->audio_running = false;
            return;
        }
        pc_host->audio_resting = false;
        if (keeper->ended) return;  // close_audio closes it
    }
}

// The first opening, off the window thread: where no sound device answers,
// trying every sound system and letting the audio subsystem go again take
// long enough to hold up the first lit frames.
int probe_audio(void *) {
    // The first time the libraries under SDL report every sound system they
    // try; once one has answered, opening it again is quiet.
    int saved = hush_stderr();
    SDL_AudioDeviceID device = 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) device = open_device();
    restore_stderr(saved);
    if (!device) {
        std::fprintf(stderr, "pelmorix: no sound device (%s); playing silently\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    {
        std::lock_guard<std::mutex> hold(keeper->lock);
        keeper->device = device;
        keeper->busy = false;
        keeper->wake.notify_all();
        if (!device || keeper->ended) return 0;  // close_audio closes an open one
        pc_host->audio_running = true;
    }
    keep_audio();
    return 0;
}

}  // namespace

void open_audio() {
    if (tried) return;
    tried = true;
    keeper->want.freq = audio_rate;
    keeper->want.format = AUDIO_S16SYS;
    keeper->want.channels = 1;
    keeper->want.samples = audio_buffer_samples;
    keeper->want.callback = fill_audio;
    {
        std::lock_guard<std::mutex> hold(keeper->lock);
        keeper->busy = true;  // the end waits for the probe
    }
    // SDL's own thread: SDL frees what it kept for the thread (its error
    // text) when it ends.
    SDL_Thread *thread = SDL_CreateThread(probe_audio, "pelmorix audio", nullptr);
    if (thread) {
        SDL_DetachThread(thread);
        return;
    }
    std::lock_guard<std::mutex> hold(keeper->lock);
    keeper->busy = false;
}

void wake_audio() {
    std::lock_guard<std::mutex> hold(keeper->lock);
    keeper->wake.notify_all();
}

void close_audio() {
    std::unique_lock<std::mutex> hold(keeper->lock);
    keeper->ended = true;
    keeper->wake.notify_all();
    keeper->wake.wait(hold, [] { return !keeper->busy; });
    if (keeper->device) SDL_CloseAudioDevice(keeper->device);
    keeper->device = 0;
}
