#include "virtual_pc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "display/platform.h"

uint8_t screen[64000];

namespace {

struct virtual_pc {
    vpc_options options;
    std::vector<vpc_event> events;
    size_t next_event = 0;
    int64_t now_us = 0;
    int64_t limit_us = 60000 * 1000;

    uint8_t dac[768] = {};
    uint8_t mask = 255;
    int dac_index = 0, dac_component = 0;

    int pointer_counter = -1;  // the driver's: visible at 0
    int16_t mouse_x = 0, mouse_y = 0;
    int buttons = 0;
    std::deque<int> keys;

    FILE *trace_file = nullptr;
    std::vector<std::string> trace;
};

virtual_pc pc;

void trace_line(const char *event) {
    char line[128];
    long long ms = pc.now_us / 1000, frac = pc.now_us % 1000;
    if (frac == 0)
        std::snprintf(line, sizeof line, "%lld %s", ms, event);
    else {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03lld", frac);
        std::string d = digits;
        while (!d.empty() && d.back() == '0') d.pop_back();
        std::snprintf(line, sizeof line, "%lld.%s %s", ms, d.c_str(), event);
    }
    pc.trace.emplace_back(line);
    if (pc.trace_file) {
        std::fputs(line, pc.trace_file);
        std::fputc('\n', pc.trace_file);
        std::fflush(pc.trace_file);
    }
}

void apply(const vpc_event &e) {
    switch (e.type) {
        case vpc_move:
            pc.mouse_x = static_cast<int16_t>(std::clamp(e.a, 0, 639));
            pc.mouse_y = static_cast<int16_t>(std::clamp(e.b, 0, 199));
            break;
        case vpc_down:
            pc.buttons |= e.a;
            break;
        case vpc_up:
            pc.buttons &= ~e.a;
            break;
        case vpc_key:
            pc.keys.push_back(e.a & 255);
            break;
        case vpc_shot: {
            std::string path = pc.options.shots_dir + "/" + e.name + ".png";
            if (!vpc_write_png(path, screen, pc.dac, pc.mask))
                std::fprintf(stderr, "pelmorix-headless: cannot write %s\n", path.c_str());
            break;
        }
    }
}

// Moves virtual time on, applying every event that falls due on the way.
void advance(int64_t us) {
    int64_t target = pc.now_us + us;
    while (pc.next_event < pc.events.size() && pc.events[pc.next_event].at_us <= target) {
        const vpc_event &e = pc.events[pc.next_event++];
        if (e.at_us > pc.now_us) pc.now_us = e.at_us;
        apply(e);
    }
    pc.now_us = target;
    if (pc.now_us > pc.limit_us) {
        std::fflush(stdout);
        std::fprintf(stderr, "pelmorix-headless: stopped at the limit of %lld ms of virtual time\n",
                     static_cast<long long>(pc.limit_us / 1000));
        if (pc.trace_file) std::fclose(pc.trace_file);
        std::_Exit(124);
    }
}

void set_pointer_counter(int counter) {
    bool was = pc.pointer_counter == 0;
    pc.pointer_counter = counter;
    bool is = pc.pointer_counter == 0;
    if (was != is) trace_line(is ? "pointer shown" : "pointer hidden");
}

}  // namespace

void vpc_start(const vpc_options &options, std::vector<vpc_event> events) {
    if (pc.trace_file) std::fclose(pc.trace_file);
    pc = virtual_pc{};
    pc.options = options;
    std::stable_sort(events.begin(), events.end(),
                     [](const vpc_event &a, const vpc_event &b) { return a.at_us < b.at_us; });
    pc.events = std::move(events);
    int64_t last = pc.events.empty() ? 0 : pc.events.back().at_us;
    pc.limit_us = options.limit_us >= 0 ? options.limit_us : last + 60000 * 1000;
    if (!options.trace_path.empty()) pc.trace_file = std::fopen(options.trace_path.c_str(), "w");
    std::fill(std::begin(screen), std::end(screen), 0);
    advance(0);
}

int64_t vpc_now_us() { return pc.now_us; }
const uint8_t *vpc_colour_table() { return pc.dac; }
uint8_t vpc_pixel_mask() { return pc.mask; }
bool vpc_pointer_visible() { return pc.pointer_counter == 0; }
const std::vector<std::string> &vpc_trace() { return pc.trace; }

// The platform services.

void set_graphics_mode() { trace_line("mode graphics"); }

void set_text_mode() { trace_line("mode text"); }

void set_pixel_mask(uint8_t mask) { pc.mask = mask; }

void set_colour_index(uint8_t index) {
    pc.dac_index = index;
    pc.dac_component = 0;
}

void write_colour_component(uint8_t value) {
    pc.dac[pc.dac_index * 3 + pc.dac_component] = value & 63;
    if (++pc.dac_component == 3) {
        pc.dac_component = 0;
        pc.dac_index = (pc.dac_index + 1) & 255;
    }
}

int retrace_active() {
    advance(poll_step_us);
    return pc.now_us % frame_us < retrace_active_us;
}

int mouse_reset() {
    if (!pc.options.mouse) return 0;
    set_pointer_counter(-1);
    return 1;
}

void mouse_show() {
    if (pc.pointer_counter < 0) set_pointer_counter(pc.pointer_counter + 1);
}

void mouse_hide() { set_pointer_counter(pc.pointer_counter - 1); }

int mouse_buttons() {
    advance(poll_step_us);
    return pc.buttons;
}

void mouse_position(int16_t *x, int16_t *y) {
    advance(poll_step_us);
    *x = pc.mouse_x;
    *y = pc.mouse_y;
}

void tone_on(int hz) {
    if (hz <= 18) return;
    char event[32];
    std::snprintf(event, sizeof event, "tone %d", hz);
    trace_line(event);
}

void tone_off() { trace_line("tone off"); }

void wait_ms(int ms) {
    if (ms > 0) advance(static_cast<int64_t>(ms) * 1000);
}

uint32_t clock_seconds() {
    advance(poll_step_us);
    return pc.options.clock_at_zero + static_cast<uint32_t>(pc.now_us / 1000000);
}

int key_ready() {
    advance(poll_step_us);
    return !pc.keys.empty();
}

int read_key() {
    // Like the BIOS call, waits for a key when none is there.
    while (pc.keys.empty()) advance(poll_step_us);
    int code = pc.keys.front();
    pc.keys.pop_front();
    return code;
}

int quit_requested() { return 0; }

void exit_program(int status) {
    std::fflush(stdout);
    char event[32];
    std::snprintf(event, sizeof event, "exit %d", status);
    trace_line(event);
    if (pc.trace_file) std::fclose(pc.trace_file);
    pc.trace_file = nullptr;
    std::exit(status);
}
