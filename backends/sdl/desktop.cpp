// What the game thread, the window thread and the audio share: the state of
// desktop.h and the game's clock.
#include "desktop.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include <SDL.h>
#include <unistd.h>

desktop *const pc_host = new desktop;

namespace {

using steady = std::chrono::steady_clock;
const steady::time_point program_start = steady::now();

// The clock stands while frozen_at holds a time; paused_total is the real
// time it stood in all, set before it runs again.
std::atomic<int64_t> frozen_at{-1};
std::atomic<int64_t> paused_total{0};

int64_t real_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - program_start).count();
}

}  // namespace

int64_t now_us() {
    int64_t frozen = frozen_at.load();
    return frozen >= 0 ? frozen : real_us() - paused_total.load();
}

void pause_clock_at(int64_t us) { frozen_at = us; }

void resume_clock() {
    int64_t frozen = frozen_at.load();
    if (frozen < 0) return;
    paused_total = real_us() - frozen;
    frozen_at = -1;
}

steady::time_point time_at(int64_t us) { return program_start + std::chrono::microseconds(us + paused_total.load()); }

void wake_game() {
    // Taking the lock orders this after a sleeping game's look at the input.
    { std::lock_guard<std::mutex> hold(pc_host->lock); }
    pc_host->game_wake.notify_all();
}

// The window thread's wake: an SDL user event, or where the window sleeps on
// the display's connection, a write to its eventfd (the window sets it up).
uint32_t wake_event = 0;
int window_wake_fd = -1;

namespace {

// Only a write to a file descriptor: safe in a signal's handler too.
bool poke_window() {
    uint64_t one = 1;
    return window_wake_fd >= 0 && write(window_wake_fd, &one, sizeof one) == sizeof one;
}

}  // namespace

void wake_window() {
    if (poke_window()) return;
    SDL_Event e{};
    e.type = wake_event;
    SDL_PushEvent(&e);
}

void wake_window_from_signal() { poke_window(); }

bool window_wakes_on_signal() { return window_wake_fd >= 0; }
