#include "virtual_pc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host.h"
#include "pc.h"
#include "platform/pc.h"

namespace {

struct virtual_host {
    vpc_options options;
    std::vector<vpc_event> events;
    size_t next_event = 0;
    int64_t now_us = 0;
    int64_t limit_us = 60000 * 1000;
    std::FILE *trace_file = nullptr;
    bool trace_failed = false;  // a trace that stopped being written: status 1 at the end
    std::vector<std::string> trace;
    bool extended = false;  // a 0 came: the next code is an extended key's
};

virtual_host host;

// A full disk or a pipe whose reader left: said once, then no more lines.
void give_up_trace() {
    if (host.trace_file) std::fclose(host.trace_file);
    host.trace_file = nullptr;
    host.trace_failed = true;
    std::fprintf(stderr, "pelmorix-headless: cannot write the trace %s\n", host.options.trace_path.c_str());
}

void trace_line(const char *event) {
    char line[128];
    long long ms = host.now_us / 1000, frac = host.now_us % 1000;
    if (frac == 0)
        std::snprintf(line, sizeof line, "%lld %s", ms, event);
    else {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03lld", frac);
        std::string d = digits;
        while (!d.empty() && d.back() == '0') d.pop_back();
        std::snprintf(line, sizeof line, "%lld.%s %s", ms, d.c_str(), event);
    }
    // A trace file is written as it goes; only a run without one keeps the
    // lines, for the tests that read them.
    if (host.trace_file) {
        std::fputs(line, host.trace_file);
        std::fputc('\n', host.trace_file);
        if (std::ferror(host.trace_file)) give_up_trace();
    } else if (!host.trace_failed) {
        host.trace.emplace_back(line);
    }
}

void close_trace() {
    std::FILE *file = host.trace_file;
    host.trace_file = nullptr;
    if (file && std::fclose(file) != 0) give_up_trace();
}

void apply(const vpc_event &e) {
    switch (e.type) {
        case vpc_move:
            pc_move(e.a, e.b);
            break;
        case vpc_down:
            pc_button(e.a, true);
            break;
        case vpc_up:
            pc_button(e.a, false);
            break;
        case vpc_key:
            // An extended key may come as two codes, 0 and then its scan code.
            if (e.a == 0) {
                host.extended = true;
            } else {
                pc_key(static_cast<uint16_t>(host.extended ? e.a << 8 : e.a));
                host.extended = false;
            }
            break;
        case vpc_shot: {
            std::string path = host.options.shots_dir + "/" + e.name + ".png";
            if (!vpc_write_png(path, screen, pc_colour_table(), pc_pixel_mask()))
                std::fprintf(stderr, "pelmorix-headless: cannot write %s\n", path.c_str());
            break;
        }
    }
}

// Moves virtual time on, applying every event that falls due on the way.
void advance(int64_t us) {
    int64_t target = host.now_us + us;
    while (host.next_event < host.events.size() && host.events[host.next_event].at_us <= target) {
        const vpc_event &e = host.events[host.next_event++];
        if (e.at_us > host.now_us) host.now_us = e.at_us;
        apply(e);
    }
    host.now_us = target;
    if (host.now_us > host.limit_us) {
        std::fflush(stdout);
        std::fprintf(stderr, "pelmorix-headless: stopped at the limit of %lld ms of virtual time\n",
                     static_cast<long long>(host.limit_us / 1000));
        close_trace();
        std::_Exit(124);
    }
}

}  // namespace

bool vpc_start(const vpc_options &options, std::vector<vpc_event> events) {
    close_trace();
    host = virtual_host{};
    host.options = options;
    std::stable_sort(events.begin(), events.end(),
                     [](const vpc_event &a, const vpc_event &b) { return a.at_us < b.at_us; });
    host.events = std::move(events);
    int64_t last = host.events.empty() ? 0 : host.events.back().at_us;
    host.limit_us = options.limit_us >= 0 ? options.limit_us : last + 60000 * 1000;
    if (!options.trace_path.empty()) {
        host.trace_file = pc_open_output(options.trace_path.c_str());
        if (!host.trace_file) {
            std::fprintf(stderr, "pelmorix-headless: cannot write the trace %s\n", options.trace_path.c_str());
            return false;
        }
    }
    pc_config config;
    config.mouse = options.mouse;
    config.clock_at_zero = options.clock_at_zero;
    config.record_path = options.record_path;
    pc_start(config);
    advance(0);
    return true;
}

int64_t vpc_now_us() { return host.now_us; }
const uint8_t *vpc_colour_table() { return pc_colour_table(); }
uint8_t vpc_pixel_mask() { return pc_pixel_mask(); }
bool vpc_pointer_visible() { return pc_pointer_shown(); }
const std::vector<std::string> &vpc_trace() { return host.trace; }

// What the PC asks of its host.

int64_t host_now_us() { return host.now_us; }

void host_poll() { advance(poll_step_us); }

void host_wait_until(int64_t us) {
    if (us > host.now_us) advance(us - host.now_us);
}

// The virtual clock moves only with the game's calls, so an idle loop keeps
// polling: every run of a script takes the same steps.
void host_sleep_until(int64_t, uint64_t) {}

void host_present(const uint8_t *, const uint8_t *, uint8_t, bool) {}

void host_tone(int64_t, int hz) {
    char event[32];
    if (hz)
        std::snprintf(event, sizeof event, "tone %d", hz);
    else
        std::snprintf(event, sizeof event, "tone off");
    trace_line(event);
}

void host_mode(int graphics) { trace_line(graphics ? "mode graphics" : "mode text"); }

void host_pointer(bool visible) { trace_line(visible ? "pointer shown" : "pointer hidden"); }

void host_exit(int status) {
    char event[32];
    std::snprintf(event, sizeof event, "exit %d", status);
    trace_line(event);
    close_trace();
    std::exit(status == 0 && host.trace_failed ? 1 : status);
}
