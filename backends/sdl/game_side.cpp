// The platform services as the game thread sees them.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "desktop.h"
#include "display/platform.h"
#include "idle_gate.h"
#include "pointer.h"
#include "retrace_clock.h"

uint8_t screen[64000];

namespace {

struct game_side {
    bool graphics = false;
    retrace_clock crt;
    int64_t next_frame_us = 0;  // the retrace at which the next frame is handed over
    uint8_t dac[768] = {};
    uint8_t mask = 255;
    int dac_index = 0, dac_component = 0;
    pointer_counter pointer;

    idle_gate gate;
    uint64_t input_seen = 0;
    uint64_t calls = 0, compared_in = ~0ull;  // platform calls, and the one that last compared
    bool changed = false;
    int last_retrace = -1, last_buttons = -1, last_keys = -1;
    int32_t last_position = -1;
    int64_t wait_deadline = 0, wait_returned = -1000000;  // the last wait_ms
    uint32_t last_clock = 0;
};

game_side *const game = new game_side;

// Does what the window shows differ from the game's state? Worked out once
// per platform call: no game code runs within one, so the answer holds.
bool frame_changed() {
    if (game->compared_in == game->calls) return game->changed;
    game->compared_in = game->calls;
    game->changed = pointer_visible(game->pointer) != pc->pointer_shown || game->mask != pc->mask ||
                    std::memcmp(game->dac, pc->colours, sizeof game->dac) != 0 ||
                    std::memcmp(screen, pc->frame, sizeof screen) != 0;
    return game->changed;
}

// At the first call in each retrace: hand the frame to the window thread when
// anything it shows has changed. Only this thread writes the handed frame, so
// it reads it without the lock.
void tick(int64_t now) {
    if (!game->graphics || now < game->next_frame_us) return;
    game->next_frame_us = next_retrace_us(game->crt, now);
    if (!frame_changed()) return;
    {
        std::lock_guard<std::mutex> hold(pc->lock);
        std::memcpy(pc->frame, screen, sizeof screen);
        std::memcpy(pc->colours, game->dac, sizeof game->dac);
        pc->mask = game->mask;
        pc->pointer_shown = pointer_visible(game->pointer);
        ++pc->frame_serial;
    }
    game->changed = false;
    wake_window();
}

// The start of every platform call that may tick or sleep.
int64_t enter() {
    ++game->calls;
    int64_t now = now_us();
    tick(now);
    return now;
}

void note_input(uint64_t serial) {
    if (serial != game->input_seen) {
        game->input_seen = serial;
        note_work(game->gate);
    }
}

// Sleeps until the time, input or a quit request; then hands over the frame
// if a retrace began meanwhile.
void sleep_for_input(int64_t until) {
    {
        std::unique_lock<std::mutex> hold(pc->lock);
        uint64_t serial = pc->input_serial;
        pc->game_wake.wait_until(hold, time_at(until), [&] { return pc->input_serial != serial || quit_flag.load(); });
    }
    tick(now_us());
}

// The time a poll with an unchanged answer may sleep to.
int64_t next_wake(int64_t now) { return game->graphics ? next_retrace_us(game->crt, now) : now + retrace_frame_us; }

// A frame not yet handed over counts as work: the loop keeps going until the
// next retrace has taken it.
bool may_sleep(poll_kind kind, bool same) {
    return idle_poll(game->gate, kind, same) && !frame_changed() && !quit_flag.load();
}

// A poll of the input the window thread keeps: read (under the lock) gives
// the answer; an unchanged one in an idle loop sleeps until input arrives or
// the next retrace, and is read again.
template <class Answer, class Read>
Answer poll_input(poll_kind kind, Answer &last, Read read) {
    int64_t now = enter();
    Answer answer;
    uint64_t serial;
    {
        std::lock_guard<std::mutex> hold(pc->lock);
        answer = read();
        serial = pc->input_serial;
    }
    note_input(serial);
    if (may_sleep(kind, answer == last)) {
        sleep_for_input(next_wake(now));
        std::lock_guard<std::mutex> hold(pc->lock);
        answer = read();
    }
    last = answer;
    return answer;
}

void ask_window(window_request what, int status) {
    std::unique_lock<std::mutex> hold(pc->lock);
    pc->request = what;
    pc->exit_status = status;
    pc->request_done = false;
    hold.unlock();
    wake_window();
    hold.lock();
    pc->game_wake.wait(hold, [] { return pc->request_done; });
}

}  // namespace

void set_graphics_mode() {
    ask_window(request_graphics, 0);
    int64_t now = now_us();
    anchor_retrace(game->crt, now);
    {
        std::lock_guard<std::mutex> hold(pc->lock);
        pc->retrace_anchor_us = now;
    }
    game->graphics = true;
    game->next_frame_us = now;
    note_work(game->gate);
    enter();
}

void set_text_mode() {
    game->graphics = false;
    ask_window(request_text, 0);
    note_work(game->gate);
}

void set_pixel_mask(uint8_t mask) {
    game->mask = mask;
    note_work(game->gate);
}

void set_colour_index(uint8_t index) {
    game->dac_index = index;
    game->dac_component = 0;
}

void write_colour_component(uint8_t value) {
    game->dac[game->dac_index * 3 + game->dac_component] = value & 63;
    if (++game->dac_component == 3) {
        game->dac_component = 0;
        game->dac_index = (game->dac_index + 1) & 255;
    }
    note_work(game->gate);
}

int retrace_active() {
    int64_t now = enter();
    int answer = read_retrace(game->crt, now);
    if (may_sleep(poll_retrace, answer == game->last_retrace)) {
        int64_t until = retrace_change_us(game->crt, now);
        if (until - now > 200) {
            // Nothing wakes this early but the time: the bit follows the clock.
            std::this_thread::sleep_until(time_at(until));
            now = now_us();
            tick(now);
            answer = read_retrace(game->crt, now);
        }
    }
    game->last_retrace = answer;
    return answer;
}

int mouse_reset() {
    reset_pointer(game->pointer);
    std::lock_guard<std::mutex> hold(pc->lock);
    pc->mouse.count = 0;
    return 1;
}

void mouse_show() {
    show_pointer_count(game->pointer);
    note_work(game->gate);
}

void mouse_hide() {
    hide_pointer_count(game->pointer);
    note_work(game->gate);
}

int mouse_buttons() {
    return poll_input(poll_buttons, game->last_buttons, [] { return read_buttons(pc->mouse); });
}

void mouse_position(int16_t *x, int16_t *y) {
    poll_input(poll_position, game->last_position, [&] {
        read_position(pc->mouse, x, y);
        return static_cast<int32_t>((*x << 8) | (*y & 255));
    });
}

void tone_on(int hz) {
    if (hz <= 18) return;
    note_work(game->gate);
    if (!pc->audio_running.load()) return;
    std::lock_guard<std::mutex> hold(pc->tone_lock);
    pc->tones.push_back({now_us(), hz});
}

void tone_off() {
    note_work(game->gate);
    if (!pc->audio_running.load()) return;
    std::lock_guard<std::mutex> hold(pc->tone_lock);
    pc->tones.push_back({now_us(), 0});
}

void wait_ms(int ms) {
    note_work(game->gate);
    if (ms <= 0) return;
    int64_t now = enter(), length = static_cast<int64_t>(ms) * 1000;
    // A wait that follows the last one at once (a sweep of tones) continues
    // its timeline: one that ended late, because the host ran something else,
    // makes the next one shorter, so the whole keeps its length.
    int64_t deadline = now + length;
    if (now - game->wait_returned < 300 && game->wait_deadline + length > now - 20000)
        deadline = game->wait_deadline + length;
    // Sleep in slices that end at each retrace, so the frame is handed over
    // on time, and spin through the last half millisecond, which a sleep
    // would overshoot.
    for (;;) {
        now = now_us();
        tick(now);
        int64_t left = deadline - now;
        if (left <= 0 || quit_flag.load()) break;
        if (left > 700) {
            int64_t until = deadline - 500;
            if (game->graphics && game->next_frame_us < until) until = game->next_frame_us;
            std::this_thread::sleep_until(time_at(until));
        }
    }
    game->wait_deadline = deadline;
    game->wait_returned = now_us();
}

uint32_t clock_seconds() {
    int64_t now = enter();
    auto answer = static_cast<uint32_t>(std::time(nullptr));
    if (may_sleep(poll_clock, answer == game->last_clock)) {
        sleep_for_input(next_wake(now));
        answer = static_cast<uint32_t>(std::time(nullptr));
    }
    game->last_clock = answer;
    return answer;
}

int key_ready() {
    return poll_input(poll_keys, game->last_keys, [] { return key_waiting(pc->keys) ? 1 : 0; });
}

int read_key() {
    // Like the BIOS call, waits for a key when none is there; a quit request
    // ends the wait with 0, which no caller takes for a key.
    enter();
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(pc->lock);
            int code = pop_key_code(pc->keys);
            if (code >= 0) {
                note_work(game->gate);
                return code;
            }
        }
        if (quit_flag.load()) return 0;
        sleep_for_input(next_wake(now_us()));
    }
}

int quit_requested() { return quit_flag.load() ? 1 : 0; }

void exit_program(int status) {
    std::fflush(stdout);
    ask_window(request_exit, status);
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));  // the window thread ends the program
}
