// When a busy-polling loop may sleep: one sleep a pass of the loop, however
// many kinds of poll it makes, and none while it is doing something.
#include <emscripten.h>

#include <algorithm>

#include "web_pc.h"

namespace {

// A sleep ends at the next input event, the clock's next second, or this:
// only what no poll can see (a frame drawn by a loop that also polls) would
// wait for it.
constexpr int longest_sleep_ms = 100;
unsigned polled = 0;  // the kinds polled since the last sleep or work

}  // namespace

EM_JS(int, web_frame_drawn, (), { return pelmorix.frameDrawn(); });
EM_JS(int, web_ms_to_next_second, (), { return pelmorix.msToNextSecond(); });
EM_JS(int, web_overdue, (), { return pelmorix.overdue(); });
EM_ASYNC_JS(void, web_yield, (), { await pelmorix.yieldNow(); });

void keep_responsive() {
    if (web_overdue()) web_yield();
}

void note_work() { polled = 0; }

void idle_poll(poll_kind kind) {
    if (!(polled & kind) || web_frame_drawn()) {
        polled |= kind;
        keep_responsive();
        return;
    }
    int ms = longest_sleep_ms;
    if (polled & poll_clock) ms = std::min(ms, web_ms_to_next_second());
    polled = kind;
    wait_for_input(ms);
}
