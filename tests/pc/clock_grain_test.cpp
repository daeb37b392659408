// The PC on hosts whose clocks move in steps: a browser's without isolation
// (100 us), with it (5 us), a coarse timer (1 ms). What the retrace paces and
// the second a board's loop draws must come at the same moment on each, to
// within a step of the clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "host_hooks.h"
#include "pc_model.h"
#include "platform/pc.h"
#include "retrace.h"

namespace {

struct grained_host {
    int64_t real = 0;   // the true time, microseconds
    int64_t grain = 1;  // the clock the PC reads moves in steps of this
} host;

}  // namespace

int64_t host_now_us() { return host.real / host.grain * host.grain; }
void host_poll() { host.real += 2; }  // a poll takes the processor 2 us
void host_wait_until(int64_t us) {
    while (host_now_us() < us) host.real = std::max(host.real + 1, us);
}
// Sleeps until the time exactly, as seen on the true clock.
void host_sleep_until(int64_t us, uint64_t) {
    if (us > host.real) host.real = us;
}
void host_present(const uint8_t *, const uint8_t *, uint8_t, bool) {}
void host_tone(int64_t, int) {}
void host_mode(int) {}
void host_pointer(bool) {}
void host_series(const char *) {}
void host_exit(int status) { std::exit(status); }

namespace {

const int64_t grains[] = {5, 100, 1000};

void start(int64_t grain) {
    pc_start(pc_config{});
    host = grained_host{0, grain};
    mouse_reset();
}

// The game's own wait for a retrace to begin: when, on the true clock, the
// look that sees it returned.
int64_t retrace_seen() {
    while (retrace_active()) {
    }
    while (!retrace_active()) {
    }
    return host.real;
}

TEST(ClockGrain, EveryRetraceIsSeenWithinAStepOfTheClock) {
    for (int64_t grain : grains) {
        SCOPED_TRACE(grain);
        start(grain);
        host.real = 5 * retrace_frame_us + 3000;
        for (int frame = 6; frame < 40; ++frame) {
            int64_t seen = retrace_seen();
            int64_t pulse = retrace_frame_start(frame);
            EXPECT_GE(seen, pulse) << "frame " << frame;
            EXPECT_LT(seen, pulse + grain + 10) << "frame " << frame;
            set_colour_index(0);  // a fade's step between two retraces
            write_colour_component(static_cast<uint8_t>(frame));
        }
    }
}

// After the game waited for the player, the first retrace it looks for comes
// as soon as it looks: one frame later on a coarse clock would show a press a
// frame late and pace everything after it a frame behind the other hosts.
TEST(ClockGrain, TheRetraceAfterARestIsSeenAtOnce) {
    for (int64_t grain : grains) {
        SCOPED_TRACE(grain);
        start(grain);
        for (int i = 0; i < 10; ++i) mouse_buttons();  // waits for a click: the display rests
        host.real = 22478000 + 123;
        set_colour_index(0);  // the click's work
        write_colour_component(1);
        int64_t looked = host.real;
        int64_t seen = retrace_seen();
        EXPECT_LT(seen - looked, grain + 10);
        // And the frames run on from there, a frame apart.
        int64_t next = retrace_seen();
        EXPECT_GE(next - seen, retrace_frame_us - grain - 10);
        EXPECT_LT(next - seen, retrace_frame_us + grain + 10);
    }
}

// A board's loop: the time drawn, then the clock, the keys and the buttons.
// The second it draws turns within a step of the clock's own, not a second
// later.
TEST(ClockGrain, ABoardDrawsEachSecondAsItTurns) {
    for (int64_t grain : grains) {
        SCOPED_TRACE(grain);
        start(grain);
        uint32_t drawn = clock_seconds(), value = drawn;
        host.real = 20000000 + 4321;
        int turns = 0;
        while (host.real < 30000000) {
            if (value != drawn) {
                drawn = value;
                int64_t second = static_cast<int64_t>(drawn) * 1000000;
                if (drawn >= 21) {
                    EXPECT_GE(host.real, second);
                    EXPECT_LT(host.real, second + grain + 20) << "second " << drawn;
                    ++turns;
                }
            }
            value = clock_seconds();
            key_ready();
            mouse_buttons();
        }
        EXPECT_EQ(turns, 9);
    }
}

}  // namespace
