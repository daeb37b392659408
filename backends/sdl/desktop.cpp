// What the game thread, the window thread and the audio share: the state of
// desktop.h and the game's clock.
#include "desktop.h"

#include <chrono>
#include <mutex>

desktop *const pc_host = new desktop;

namespace {

using steady = std::chrono::steady_clock;
const steady::time_point program_start = steady::now();

}  // namespace

int64_t now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - program_start).count();
}

steady::time_point time_at(int64_t us) { return program_start + std::chrono::microseconds(us); }

void wake_game() {
    // Taking the lock orders this after a sleeping game's look at the input.
    { std::lock_guard<std::mutex> hold(pc_host->lock); }
    pc_host->game_wake.notify_all();
}
