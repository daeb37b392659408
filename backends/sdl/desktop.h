// The desktop host: the game runs on its own thread against the PC
// (backends/pc), the main thread owns the window, its events and the
// picture, and SDL's audio thread plays the speaker. This is what they share.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "settings_file.h"
#include "speaker_synth.h"

enum window_request { request_none, request_graphics, request_text, request_exit };

struct desktop {
    std::mutex lock;
    std::condition_variable game_wake;  // input arrived, or a request was carried out

    // The frame the PC presented last.
    uint8_t frame[64000] = {};
    uint8_t colours[768] = {};
    uint8_t mask = 255;
    bool pointer_shown = false;
    uint64_t frame_serial = 0;

    // The game's requests to the window thread.
    window_request request = request_none;
    bool request_done = false;
    int exit_status = 0;

    // Speaker changes on their way to the audio thread.
    std::mutex tone_lock;
    std::vector<tone_change> tones;
    std::atomic<bool> audio_running{false};
    std::atomic<bool> audio_resting{false};  // closed after a silence; a tone opens it

    // A replay moved the pointer: the window draws it at the next retrace.
    std::atomic<bool> replay_pointer_moved{false};
};

// Never destroyed: the game thread may still wait on it while the program ends.
extern desktop *const pc_host;
extern uint32_t wake_event;  // an SDL user event that wakes the window thread
extern int window_wake_fd;   // or, where the window waits on its display, this eventfd

// The game's clock: steady, in microseconds from the start of the program,
// but for the time a replay was paused.
int64_t now_us();
// A replay's pause: the clock stands at the time (the game's now) until
// resumed, and then runs on from there.
void pause_clock_at(int64_t us);
void resume_clock();
std::chrono::steady_clock::time_point time_at(int64_t us);
// Wakes the window thread for a request or a new frame.
void wake_window();
// From a signal's handler (it only writes to a file descriptor): the window
// thread wakes and wakes the game. False from window_wakes_on_signal() when
// the video driver gives no way to do that.
void wake_window_from_signal();
bool window_wakes_on_signal();
// Wakes the game thread after input went to the PC.
void wake_game();
// Wakes the sound device's keeper: a tone for a resting device.
void wake_audio();

// Connects to the display and makes the (still hidden) window; false with a
// message on standard error when there is no display. A full-screen window
// covers the whole desktop from the first picture; a window takes the size
// the settings name when it fits the screen.
bool open_desktop(const desktop_settings &settings);
// The window thread's loop, on the main thread: ends only through exit.
[[noreturn]] void run_window_thread();
