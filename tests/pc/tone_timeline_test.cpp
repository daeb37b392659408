// The PC with a host whose waits wake late, as a busy desktop's or a page's
// timers do: the speaker's changes keep the waits' timeline.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host_hooks.h"
#include "pc_model.h"
#include "platform/pc.h"

namespace {

struct late_host {
    int64_t now = 0;
    int64_t late_us = 0;  // how long after its time every wait returns
    std::vector<std::pair<int64_t, int>> tones;
    bool key_at_next_poll = false;  // a key comes in with the next poll
    uint64_t slept_serial = 0;      // what the last sleep was told
    int sleeps = 0;
    bool slept_a_pass = false;  // whether the PC called the last sleep's loop a pass the clock may skip
} host;

}  // namespace

int64_t host_now_us() { return host.now; }
void host_poll() {
    host.now += 1;
    if (host.key_at_next_poll) pc_key('a');
    host.key_at_next_poll = false;
}
void host_wait_until(int64_t us) {
    if (us > host.now) host.now = us + host.late_us;
}
void host_sleep_until(int64_t, uint64_t serial) {
    host.slept_serial = serial;
    ++host.sleeps;
    int polls = 0;
    int64_t until = 0;
    host.slept_a_pass = pc_idle_pass(host.now, &polls, &until);
}
void host_present(const uint8_t *, const uint8_t *, uint8_t, bool) {}
void host_tone(int64_t at_us, int hz) { host.tones.push_back({at_us, hz}); }
void host_mode(int) {}
void host_pointer(bool) {}
void host_series(const char *) {}
void host_exit(int status) { std::exit(status); }

namespace {

// The tones' lengths and the pauses between them, in microseconds.
std::vector<int64_t> spans() {
    std::vector<int64_t> out;
    for (size_t i = 1; i < host.tones.size(); ++i) out.push_back(host.tones[i].first - host.tones[i - 1].first);
    return out;
}

TEST(ToneTimeline, AWaitThatWokeLateDoesNotLengthenItsTone) {
    for (int64_t late : {0, 380, 4000}) {
        SCOPED_TRACE(late);
        pc_start(pc_config{});
        host = late_host{1000000, late, {}};
        // A beep, then three tones with pauses, as the game's effects play them.
        tone_on(200);
        wait_ms(200);
        tone_off();
        for (int hz : {190, 175, 160}) {
            tone_on(hz);
            wait_ms(100);
            tone_off();
            wait_ms(50);
        }
        // From one change to the next: the beep, no pause, then each tone and pause.
        std::vector<int64_t> expected = {200000, 0, 100000, 50000, 100000, 50000, 100000};
        std::vector<int64_t> got = spans();
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_LE(std::llabs(got[i] - expected[i]), 2) << "span " << i;
    }
}

// A tone changed some time after the wait, not as it returned, is stamped
// when it happens.
TEST(ToneTimeline, AToneLongAfterAWaitIsStampedWhenItHappens) {
    pc_start(pc_config{});
    host = late_host{1000000, 4000, {}};
    wait_ms(10);
    host.now += 5000;
    tone_on(300);
    ASSERT_EQ(host.tones.size(), 1u);
    EXPECT_EQ(host.tones[0].first, host.now);
}

// A busy machine takes the processor from the game right after a wait
// returns, or wakes it later than the slack: a sweep of tones keeps its
// length where it can, never stamps a change before the one it follows, and
// a wait after other work starts afresh.
TEST(ToneTimeline, ASweepOnABusyMachineKeepsItsLengthAndItsOrder) {
    struct busy {
        int64_t late, preempted, longest;
    };
    // Ten steps of 2 ms; only the last wake and preemption show, unless
    // every wake is past the slack and every step starts afresh.
    for (busy b : {busy{300, 1000, 20000 + 300 + 1000}, busy{19500, 1000, 40000}, busy{21000, 0, 10 * 23000}}) {
        SCOPED_TRACE(b.late);
        pc_start(pc_config{});
        host = late_host{1000000, b.late, {}};
        const int64_t start = host.now;
        for (int i = 0; i < 10; ++i) {
            tone_on(200 + 4 * i);
            wait_ms(2);
            host.now += b.preempted;
        }
        tone_off();
        ASSERT_EQ(host.tones.size(), 11u);
        for (int64_t span : spans()) EXPECT_GE(span, 0) << "a change stamped before the one it follows";
        EXPECT_LE(host.tones.back().first - start, b.longest);
    }

    wait_ms(10);
    host.now += 1000;
    mouse_buttons();
    int64_t before = host.now;
    wait_ms(10);
    EXPECT_GE(host.now - before, 10000) << "a wait after a poll was shortened";
}

// A key the host takes in at the start of a look at the clock, in a loop
// that may sleep: the sleep is told of input the game has not seen, so the
// host wakes at once instead of at the clock's next second; nor is the loop
// a pass that a virtual clock may skip on by, since the look at the keys
// will answer otherwise.
TEST(IdleSleep, InputThatCameWithALookAtTheClockWakesTheSleep) {
    pc_start(pc_config{});
    host = late_host{1000000, 0, {}};
    for (int i = 0; i < 4; ++i) key_ready(), clock_seconds();
    key_ready();  // the loop goes on as it was
    ASSERT_GT(host.sleeps, 0);
    EXPECT_TRUE(host.slept_a_pass);
    host.key_at_next_poll = true;
    int before = host.sleeps;
    clock_seconds();
    ASSERT_EQ(host.sleeps, before + 1);
    EXPECT_NE(host.slept_serial, pc_input_serial());
    EXPECT_FALSE(host.slept_a_pass);
    EXPECT_EQ(key_ready(), 1);
}

// A record kept in memory has its bounds: the speaker's comments stop
// first, the presses go on, then the record ends with a line that says so.
TEST(RecordBounds, TheSpeakersCommentsStopFirstThenTheRecord) {
    std::string path = ::testing::TempDir() + "record_bounds.txt";
    pc_config config;
    config.record_path = path;
    config.record_tones_up_to = 400;
    config.record_up_to = 1200;
    pc_start(config);
    host = late_host{1000000, 0, {}};
    for (int i = 0; i < 200; ++i) {
        pc_button(1, true);
        mouse_buttons();
        tone_on(100 + i);
        wait_ms(10);
        tone_off();
        pc_button(1, false);
        mouse_buttons();
    }
    std::FILE *file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    size_t last_tone = text.rfind("tone"), end = text.find("# the record ends here");
    ASSERT_NE(last_tone, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(last_tone, 400u + 64u) << "a tone comment past its bound";
    EXPECT_NE(text.find("down left", last_tone), std::string::npos) << "the presses stopped with the tones";
    EXPECT_GE(end, 1200u);
    EXPECT_LT(end, 1200u + 64u);
    EXPECT_EQ(text.find('\n', end), text.size() - 1) << "written past its end";
    std::remove(path.c_str());
}

}  // namespace
