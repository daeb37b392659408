// What the PC asks of the desktop, on the game thread.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "desktop.h"
#include "host_hooks.h"
#include "pc_model.h"
#include "replay.h"

namespace {

// The code of the series begun last, said at the end; the game thread's own.
std::string last_series;

void ask_window(window_request what, int status) {
    std::unique_lock<std::mutex> hold(pc_host->lock);
    pc_host->request = what;
    pc_host->exit_status = status;
    pc_host->request_done = false;
    hold.unlock();
    wake_window();
    hold.lock();
    pc_host->game_wake.wait(hold, [] { return pc_host->request_done; });
}

}  // namespace

int64_t host_now_us() { return now_us(); }

void host_poll() { replay_poll(); }

// Sleeps to within half a millisecond, then spins: a sleep would overshoot.
// A replay's events fall due during a wait as well, and a pause holds it.
void host_wait_until(int64_t us) {
    if (us - now_us() > 700) std::this_thread::sleep_until(time_at(std::min(us, replay_next_us()) - 500));
    while (now_us() < us) {
        if (pc_quit_asked()) return;
        replay_poll();
    }
}

void host_sleep_until(int64_t us, uint64_t serial) {
    us = std::min(us, replay_next_us());
    if (us - now_us() < 200) return;
    std::unique_lock<std::mutex> hold(pc_host->lock);
    pc_host->game_wake.wait_until(hold, time_at(us), [&] { return pc_input_serial() != serial || pc_quit_asked(); });
}

void host_present(const uint8_t *pixels, const uint8_t *colours, uint8_t mask, bool pointer_shown) {
    {
        std::lock_guard<std::mutex> hold(pc_host->lock);
        std::copy(pixels, pixels + 64000, pc_host->frame);
        std::copy(colours, colours + 768, pc_host->colours);
        pc_host->mask = mask;
        pc_host->pointer_shown = pointer_shown;
        ++pc_host->frame_serial;
    }
    wake_window();
}

void host_tone(int64_t at_us, int hz) {
    if (!pc_host->audio_running.load()) return;
    bool resting;
    {
        std::lock_guard<std::mutex> hold(pc_host->tone_lock);
        pc_host->tones.push_back({at_us, hz});
        resting = pc_host->audio_resting.load();
    }
    if (resting) wake_audio();
}

void host_mode(int graphics) { ask_window(graphics ? request_graphics : request_text, 0); }

// The window draws the pointer from the frame's flag and the live position.
void host_pointer(bool) {}

void host_series(const char *code) { last_series = code; }

void host_exit(int status) {
    // After the exit text: how another player races the same boards.
    if (status == 0 && !last_series.empty()) {
        std::printf("race this series: pelmorix --series %s\n", last_series.c_str());
        std::fflush(stdout);
    }
    ask_window(request_exit, status);
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));  // the window thread ends the program
}
