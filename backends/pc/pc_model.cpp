// The PC: every service of platform/pc.h, on top of the host's time,
// sleep, pixels and sound (host_hooks.h).
#include "pc_model.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "host_hooks.h"
#include "idle_gate.h"
#include "idle_pass.h"
#include "key_ring.h"
#include "mouse_driver.h"
#include "platform/pc.h"
#include "retrace.h"

alignas(16) uint8_t screen[64000];

namespace {

struct machine {
    pc_config config;
    bool graphics = false;

    // The colour table (the DAC) with its index/component latch.
    uint8_t dac[768] = {};
    uint8_t mask = 255;
    int dac_index = 0, dac_component = 0;

    idle_gate gate;
    poll_history polls;

    // What the host was handed last.
    uint8_t shown[64000] = {};
    uint8_t shown_dac[768] = {};
    uint8_t shown_mask = 255;
    bool shown_pointer = false;
    bool pointer_placed = false;  // the game moved the pointer since the last frame
    bool shown_once = false;
    int64_t last_check_us = -1000000;

    // The answers each poll gave last, to tell an idle loop from a busy one.
    int last_retrace = -1, last_buttons = -1, last_keys = -1;
    int32_t last_position = -1;
    uint32_t last_clock = 0;
    uint64_t input_seen = 0;

    // While the game waits for the player the display rests: since when, or
    // -1 while it runs.
    int64_t resting_since = -1;

    // The last wait_ms: when it returned and when it was due, and whether the
    // game has asked for nothing but tones since.
    int64_t wait_returned = -1000000, wait_deadline = 0;
    bool only_tones_since_wait = false;
    int64_t last_tone_at = INT64_MIN;  // the speaker's changes never go back in time

    // The session as a runner script.
    std::FILE *record = nullptr;
    bool record_failed = false;  // the game then ends with status 1
    int64_t record_bytes = 0;    // written so far, against the config's bounds
    bool record_full = false;
    int seen_buttons = 0;
    int16_t recorded_x = -1, recorded_y = -1;
};

machine *const pc = new machine;  // never destroyed: the host may still feed input while the program ends

// Input arrives from the host's threads; everything else is the game's. A
// host that feeds input on the game's own thread takes no lock.
std::mutex input_lock;
std::atomic<bool> input_threads{true};

struct input_hold {
    bool held;
    input_hold() : held(input_threads.load(std::memory_order_relaxed)) {
        if (held) input_lock.lock();
    }
    ~input_hold() {
        if (held) input_lock.unlock();
    }
    input_hold(const input_hold &) = delete;
    input_hold &operator=(const input_hold &) = delete;
};
mouse_driver mouse;
key_buffer keys;
std::atomic<uint64_t> input_serial{0};
std::atomic<bool> quit_flag{false};
// The retrace's frames run from here (the game moves it; a host reads it).
std::atomic<int64_t> retrace_origin{0};

// A record that cannot be opened or written (a full disk, a pipe nobody
// reads) is said once and not tried again; the game ends with status 1.
void give_up_record() {
    if (pc->record) std::fclose(pc->record);
    pc->record = nullptr;
    pc->record_failed = true;
    std::fprintf(stderr, "pelmorix: cannot write the record %s\n", pc->config.record_path.c_str());
}

// The record's times: milliseconds on the game's clock, to the microsecond.
// What the game did that a replay need not be told (the speaker) goes in as
// a comment, for reading.
void record_line(int64_t at_us, const char *event, bool comment = false) {
    if (!pc->record || pc->record_full) return;
    const pc_config &c = pc->config;
    if (comment && c.record_tones_up_to > 0 && pc->record_bytes >= c.record_tones_up_to) return;
    long long ms = at_us / 1000, frac = at_us % 1000;
    const char *lead = comment ? "# " : "";
    int n = frac ? std::fprintf(pc->record, "%sat %lld.%03lld %s\n", lead, ms, frac, event)
                 : std::fprintf(pc->record, "%sat %lld %s\n", lead, ms, event);
    pc->record_bytes += n > 0 ? n : 0;
    if (c.record_up_to > 0 && pc->record_bytes >= c.record_up_to) {
        std::fprintf(pc->record, "# the record ends here: it reached %lld bytes\n",
                     static_cast<long long>(c.record_up_to));
        pc->record_full = true;
    }
    if (std::fflush(pc->record) != 0 || std::ferror(pc->record)) give_up_record();
}

void record_tone(int64_t at_us, int hz) {
    if (!pc->record) return;
    char event[32] = "tone off";
    if (hz) std::snprintf(event, sizeof event, "tone %d", hz);
    record_line(at_us, event, true);
}

void record_position(int64_t at_us, int16_t x, int16_t y) {
    if (x == pc->recorded_x && y == pc->recorded_y) return;
    char event[48];
    std::snprintf(event, sizeof event, "move %d %d", x, y);
    record_line(at_us, event);
    pc->recorded_x = x;
    pc->recorded_y = y;
}

void record_buttons(int64_t at_us, int state, int16_t x, int16_t y) {
    if (!pc->record || state == pc->seen_buttons) return;
    char event[48];
    {
        // The keyboard's side notes positions too, from the host's thread.
        input_hold hold;
        record_position(at_us, x, y);
    }
    for (int bit = 1; bit <= 2; bit <<= 1)
        if ((state ^ pc->seen_buttons) & bit) {
            std::snprintf(event, sizeof event, "%s %s", state & bit ? "down" : "up", bit == 1 ? "left" : "right");
            record_line(at_us, event);
        }
    pc->seen_buttons = state;
}

// The retrace as the game sees it: frames from the origin.
bool in_pulse(int64_t now) { return in_retrace_pulse(now - retrace_origin.load()); }
int64_t frame_at(int64_t now) { return retrace_frame_at(now - retrace_origin.load()); }
int64_t bit_change(int64_t now, int answer) {
    int64_t origin = retrace_origin.load();
    return retrace_change_us(now - origin, answer) + origin;
}

bool frame_differs() {
    return !pc->shown_once || pc->pointer_placed || pointer_visible(mouse) != pc->shown_pointer ||
           pc->mask != pc->shown_mask || std::memcmp(pc->dac, pc->shown_dac, sizeof pc->dac) != 0 ||
           std::memcmp(screen, pc->shown, sizeof screen) != 0;
}

// A frame goes out as soon as it differs from the last, except that what the
// game draws during a retrace (a palette step of a fade) goes out when the
// retrace ends. The game writes the frame without telling, so only a
// comparison can find a change: a busy loop compares once a millisecond at
// most, and always before the PC sleeps or waits.
constexpr int64_t frame_check_us = 1000;

void check_frame(int64_t now, bool before_sleep) {
    if (!pc->config.present_frames || !pc->graphics || in_pulse(now)) return;
    if (!before_sleep && now - pc->last_check_us < frame_check_us) return;
    pc->last_check_us = now;
    if (!frame_differs()) return;
    std::memcpy(pc->shown, screen, sizeof screen);
    std::memcpy(pc->shown_dac, pc->dac, sizeof pc->dac);
    pc->shown_mask = pc->mask;
    pc->shown_pointer = pointer_visible(mouse);
    pc->shown_once = true;
    pc->pointer_placed = false;
    host_present(pc->shown, pc->shown_dac, pc->shown_mask, pc->shown_pointer);
}

// When a frame held back by a retrace may go out: the end of that retrace.
int64_t frame_due(int64_t now, int64_t until) {
    if (pc->config.present_frames && pc->graphics && in_pulse(now)) return std::min(until, bit_change(now, 1));
    return until;
}

// The start of every call that a busy loop makes.
int64_t poll_tick() {
    pc->only_tones_since_wait = false;
    host_poll();
    int64_t now = host_now_us();
    check_frame(now, false);
    return now;
}

// The game did something that a loop which only polls would not do. A
// tone does too, but keeps the timeline of the waits around it.
void tone_worked() {
    note_work(pc->gate);
    forget_polls(pc->polls);
}

void game_worked() {
    pc->only_tones_since_wait = false;
    tone_worked();
}

void note_input(uint64_t serial) {
    if (serial != pc->input_seen) {
        pc->input_seen = serial;
        game_worked();
    }
}

// An idle loop sleeps until input, the clock's next second (when it reads the
// clock) or the host's longest idle sleep, and never past a frame that must
// go out.
int64_t sleep_idle(int64_t now, uint64_t serial) {
    if (pc->resting_since < 0) pc->resting_since = now;
    int64_t until = now + pc->config.longest_idle_us;
    if (polled_clock(pc->gate)) until = std::min(until, (now / 1000000 + 1) * 1000000);
    check_frame(now, true);
    host_sleep_until(frame_due(now, until), serial);
    now = host_now_us();
    check_frame(now, true);
    return now;
}

// A poll's answer, and whether its loop may sleep now. The poll that follows
// work or hears a new answer starts the loop's passes afresh; one that moved
// no step of the clock (the first look of a wait for a key) is no part of a
// pass the clock can be moved on by.
bool may_sleep(poll_kind kind, int32_t answer, bool same, bool ticked = true) {
    if (pc->gate.worked || !same)
        forget_polls(pc->polls);
    else if (ticked)
        note_poll(pc->polls, kind, answer);
    return idle_poll(pc->gate, kind, same) && !quit_flag.load();
}

enum pointer_change { pointer_reset, pointer_show, pointer_hide };

void change_pointer(pointer_change change) {
    bool was, is;
    {
        input_hold hold;
        was = pointer_visible(mouse);
        if (change == pointer_reset)
            reset_mouse(mouse);
        else if (change == pointer_show)
            show_pointer_count(mouse);
        else
            hide_pointer_count(mouse);
        is = pointer_visible(mouse);
    }
    game_worked();
    if (was != is) host_pointer(is);
}

}  // namespace

// The host's side.

void pc_start(const pc_config &config) {
    if (pc->record) std::fclose(pc->record);
    *pc = machine{};
    pc->config = config;
    input_threads = !config.one_thread;
    {
        input_hold hold;
        mouse = mouse_driver{};
        keys = key_buffer{};
    }
    quit_flag = false;
    retrace_origin = 0;
    std::memset(screen, 0, sizeof screen);
    if (!config.record_path.empty()) {
        pc->record = pc_open_output(config.record_path.c_str());
        if (!pc->record) give_up_record();
        if (pc->record)
            pc->record_bytes = std::fprintf(pc->record, "# pelmorix-headless --clock %u%s%s\n", config.clock_at_zero,
                                            config.series.empty() ? "" : " --series ", config.series.c_str());
        if (pc->record && std::fflush(pc->record) != 0) give_up_record();
    }
}

// A file or a pipe the player named: a pipe nobody reads is refused at once
// rather than waited on; once open, writes wait as usual.
std::FILE *pc_open_output(const char *path) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE *file = fdopen(fd, "w");
    if (!file) close(fd);
    return file;
}

void pc_move(int x, int y) {
    input_hold hold;
    int16_t old_x = mouse.x, old_y = mouse.y;
    note_motion(mouse, x, y);
    if (mouse.x != old_x || mouse.y != old_y) ++input_serial;
}

void pc_button(int bit, bool down) {
    input_hold hold;
    note_buttons(mouse, down ? mouse.live | bit : mouse.live & ~bit);
    ++input_serial;
}

bool pc_key(uint16_t word) {
    input_hold hold;
    bool kept = push_key(keys, word);
    ++input_serial;
    if (kept && pc->record) {
        // The game takes arrows, Enter and Space at the pointer: a replay
        // must find it where it was.
        int code = word & 255 ? word & 255 : word >> 8;
        bool extended = (word & 255) == 0;
        if ((extended && (code == 72 || code == 75 || code == 77 || code == 80)) || code == 13 || code == 32)
            record_position(host_now_us(), mouse.x, mouse.y);
        char event[32];
        if (word & 255)
            std::snprintf(event, sizeof event, "key %d", word & 255);
        else
            std::snprintf(event, sizeof event, "key 0 %d", word >> 8);
        record_line(host_now_us(), event);
    }
    return kept;
}

void pc_quit() {
    quit_flag = true;
    ++input_serial;
}

bool pc_quit_asked() { return quit_flag.load(); }
uint64_t pc_input_serial() { return input_serial.load(); }

int64_t pc_next_retrace(int64_t now_us) { return bit_change(now_us, 0); }

bool pc_idle_pass(int64_t now_us, int *polls, int64_t *until_us) {
    int length = repeated_pass(pc->polls);
    // Input that no poll has taken in yet may change the next answers.
    if (length == 0 || quit_flag.load() || pc_input_serial() != pc->input_seen) return false;
    int64_t until = INT64_MAX;
    for (int back = 0; back < length; ++back) {
        int32_t answer = poll_answer_back(pc->polls, back);
        switch (poll_kind_back(pc->polls, back)) {
            case poll_retrace:
                if ((in_pulse(now_us) ? 1 : 0) != answer) return false;
                until = std::min(until, bit_change(now_us, answer));
                break;
            case poll_clock:
                if (static_cast<int32_t>(pc->config.clock_at_zero + static_cast<uint32_t>(now_us / 1000000)) != answer)
                    return false;
                until = std::min(until, (now_us / 1000000 + 1) * 1000000);
                break;
            case poll_buttons: {
                // Each read takes the next queued change: the answers change.
                input_hold hold;
                if (mouse.count > 0) return false;
                break;
            }
            default:  // the position and the keys change only with input
                break;
        }
    }
    *polls = length;
    *until_us = until;
    return true;
}

const uint8_t *pc_colour_table() { return pc->dac; }
uint8_t pc_pixel_mask() { return pc->mask; }

bool pc_pointer_shown() {
    input_hold hold;
    return pointer_visible(mouse);
}

void pc_pointer_position(int16_t *x, int16_t *y) {
    input_hold hold;
    *x = mouse.x;
    *y = mouse.y;
}

// The game's side: platform/pc.h.

void set_graphics_mode() {
    game_worked();
    pc->graphics = true;
    pc->shown_once = false;
    host_mode(1);
}

void set_text_mode() {
    game_worked();
    pc->graphics = false;
    host_mode(0);
}

void set_pixel_mask(uint8_t mask) {
    pc->mask = mask;
    game_worked();
}

void set_colour_index(uint8_t index) {
    pc->dac_index = index;
    pc->dac_component = 0;
}

void write_colour_component(uint8_t value) {
    pc->dac[pc->dac_index * 3 + pc->dac_component] = value & 63;
    if (++pc->dac_component == 3) {
        pc->dac_component = 0;
        pc->dac_index = (pc->dac_index + 1) & 255;
    }
    game_worked();
}

int retrace_active() {
    int64_t now = poll_tick();
    // A display that rested past a retrace while the game waited for the
    // player begins its next one as soon as the game looks for it, just after
    // this look: a press shows at once, not up to a frame later. The frames
    // run on from there, so whatever the game paces by the retrace keeps its
    // length, and two retraces are never closer than a frame.
    if (pc->resting_since >= 0) {
        if (frame_at(now) > frame_at(pc->resting_since)) retrace_origin = now + 1;
        pc->resting_since = -1;
    }
    int answer = in_pulse(now) ? 1 : 0;
    if (may_sleep(poll_retrace, answer, answer == pc->last_retrace)) {
        int64_t until = bit_change(now, answer);
        // The pulse itself is too short to sleep through: spin it out.
        if (until - now > 200) {
            int64_t awaited = frame_at(until);
            check_frame(now, true);
            host_sleep_until(until, pc_input_serial());
            now = host_now_us();
            check_frame(now, true);
            // A host that woke after the pulse it slept for still reports
            // that retrace, once: its own sleep must not cost the game a frame.
            answer = in_pulse(now) || (!answer && frame_at(now) == awaited) ? 1 : 0;
        }
    }
    // A loop on the retrace is one of the game's own waits: a click that
    // came and went meanwhile is lost, as it was on the PC.
    {
        input_hold hold;
        forget_button_changes(mouse);
    }
    pc->last_retrace = answer;
    return answer;
}

int mouse_reset() {
    if (!pc->config.mouse) return 0;
    change_pointer(pointer_reset);
    return 1;
}

void mouse_show() { change_pointer(pointer_show); }

void mouse_hide() { change_pointer(pointer_hide); }

int mouse_buttons() {
    int64_t now = poll_tick();
    int answer;
    uint64_t serial;
    int16_t x, y;
    {
        input_hold hold;
        answer = read_buttons(mouse);
        read_position(mouse, &x, &y);
        serial = input_serial.load();
    }
    note_input(serial);
    if (may_sleep(poll_buttons, answer, answer == pc->last_buttons)) {
        now = sleep_idle(now, serial);
        input_hold hold;
        answer = read_buttons(mouse);
        read_position(mouse, &x, &y);
    }
    record_buttons(now, answer, x, y);
    pc->last_buttons = answer;
    return answer;
}

void mouse_position(int16_t *x, int16_t *y) {
    int64_t now = poll_tick();
    uint64_t serial;
    {
        input_hold hold;
        read_position(mouse, x, y);
        serial = input_serial.load();
    }
    note_input(serial);
    int32_t answer = (*x << 8) | (*y & 255);
    if (may_sleep(poll_position, answer, answer == pc->last_position)) {
        sleep_idle(now, serial);
        input_hold hold;
        read_position(mouse, x, y);
        answer = (*x << 8) | (*y & 255);
    }
    pc->last_position = answer;
}

void mouse_set_position(int16_t x, int16_t y) {
    {
        input_hold hold;
        place_pointer(mouse, x, y);
        // A replay puts it there again from the same keys: the record need
        // only tell where the player's mouse takes it.
        pc->recorded_x = mouse.x;
        pc->recorded_y = mouse.y;
    }
    pc->pointer_placed = true;
    game_worked();
}

// What follows a wait at once (the next tone or wait of an effect) keeps the
// wait's timeline, unless that fell more than this far behind.
constexpr int64_t timeline_slack_us = 20000;
bool right_after_wait(int64_t now) { return now - pc->wait_returned < 300; }

// The speaker changed as a wait returned: on the wait's timeline, so a wait
// that woke late does not lengthen the tone before it (as the wait after it
// is shortened for it).
int64_t tone_time() {
    int64_t now = host_now_us(), late = pc->wait_returned - pc->wait_deadline;
    int64_t at = now;
    if (right_after_wait(now) && late > 0 && late <= timeline_slack_us) at = now - late;
    // A change stamped as it happened, after a wait that woke late, may lie
    // past where the wait's timeline puts the next one: that one follows it.
    at = std::max(at, pc->last_tone_at);
    pc->last_tone_at = at;
    return at;
}

void tone_on(int hz) {
    if (hz <= 18) return;
    tone_worked();
    int64_t at = tone_time();
    record_tone(at, hz);
    host_tone(at, hz);
}

void tone_off() {
    tone_worked();
    int64_t at = tone_time();
    record_tone(at, 0);
    host_tone(at, 0);
}

void wait_ms(int ms) {
    // A wait that follows the last one at once (a sweep of tones) continues
    // its timeline: one that ended late, on a host that cannot wake to the
    // microsecond or ran something else meanwhile, makes the next ones
    // shorter, so the whole keeps its length. Nothing but tones in between
    // counts as at once however long they took: a busy machine may take the
    // processor from the game as a wait returns. A wait that woke more than
    // 20 ms late, or a timeline that far behind, starts afresh rather than
    // rush what follows.
    int64_t now = host_now_us();
    bool follows = (pc->only_tones_since_wait || right_after_wait(now)) &&
                   pc->wait_returned - pc->wait_deadline <= timeline_slack_us;
    game_worked();
    if (ms <= 0) return;
    int64_t length = static_cast<int64_t>(ms) * 1000;
    int64_t deadline = now + length;
    if (follows && pc->wait_deadline + length > now - timeline_slack_us) deadline = pc->wait_deadline + length;
    for (;;) {
        check_frame(now, true);
        if (now >= deadline || quit_flag.load()) break;
        host_wait_until(frame_due(now, deadline));
        now = host_now_us();
    }
    pc->wait_returned = now;
    pc->wait_deadline = deadline;
    pc->only_tones_since_wait = true;
    input_hold hold;
    forget_button_changes(mouse);
}

uint32_t clock_seconds() {
    int64_t now = poll_tick();
    auto answer = pc->config.clock_at_zero + static_cast<uint32_t>(now / 1000000);
    if (may_sleep(poll_clock, static_cast<int32_t>(answer), answer == pc->last_clock)) {
        // Input that came since the game last looked wakes it at once: this
        // poll does not look.
        now = sleep_idle(now, pc->input_seen);
        answer = pc->config.clock_at_zero + static_cast<uint32_t>(now / 1000000);
    }
    pc->last_clock = answer;
    return answer;
}

int key_ready() {
    int64_t now = poll_tick();
    int answer;
    uint64_t serial;
    {
        input_hold hold;
        answer = key_waiting(keys) ? 1 : 0;
        serial = input_serial.load();
    }
    note_input(serial);
    if (may_sleep(poll_keys, answer, answer == pc->last_keys)) {
        sleep_idle(now, serial);
        input_hold hold;
        answer = key_waiting(keys) ? 1 : 0;
    }
    pc->last_keys = answer;
    return answer;
}

int read_key() {
    // Like the BIOS call, waits for a key when none is there; a quit request
    // ends the wait with 0, which no caller takes for a key.
    for (bool first = true;; first = false) {
        int64_t now = first ? host_now_us() : poll_tick();
        uint64_t serial;
        {
            input_hold hold;
            int code = pop_key_code(keys);
            if (code >= 0) {
                game_worked();
                return code;
            }
            serial = input_serial.load();
        }
        if (quit_flag.load()) return 0;
        if (may_sleep(poll_keys, 0, true, !first)) sleep_idle(now, serial);
    }
}

const char *asked_series() { return pc->config.series.c_str(); }

void series_begun(const char *code) { host_series(code); }

int quit_requested() { return quit_flag.load() ? 1 : 0; }

void exit_program(int status) {
    std::fflush(stdout);
    std::FILE *record = pc->record;
    pc->record = nullptr;
    if (record && std::fclose(record) != 0) give_up_record();
    host_exit(status == 0 && pc->record_failed ? 1 : status);
}
