#include "virtual_pc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host_hooks.h"
#include "pc_model.h"
#include "platform/pc.h"

namespace {

struct virtual_host {
    vpc_options options;
    script_feed feed;
    int64_t now_us = 0;
    int64_t limit_us = 60000 * 1000;
    std::FILE *trace_file = nullptr;
    bool trace_failed = false;  // a trace that stopped being written: status 1 at the end
    std::vector<std::string> trace;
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
    } else if (host.options.keep_trace && !host.trace_failed) {
        host.trace.emplace_back(line);
    }
}

void close_trace() {
    std::FILE *file = host.trace_file;
    host.trace_file = nullptr;
    if (file && std::fclose(file) != 0) give_up_trace();
}

void take_shot(int index) {
    std::string path = host.options.shots_dir + "/" + host.feed.script.shot_names[static_cast<size_t>(index)] + ".png";
    if (!vpc_write_png(path, screen, pc_colour_table(), pc_pixel_mask()))
        std::fprintf(stderr, "pelmorix-headless: cannot write %s\n", path.c_str());
}

// Moves virtual time on, applying every event that falls due on the way.
void advance(int64_t us) {
    int64_t target = host.now_us + us;
    for (int64_t at; (at = feed_next_at(host.feed)) <= target;) {
        if (at > host.now_us) host.now_us = at;
        int shot = feed_next(host.feed);
        if (shot >= 0) take_shot(shot);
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
    std::stable_sort(events.begin(), events.end(),
                     [](const vpc_event &a, const vpc_event &b) { return a.at_us < b.at_us; });
    vpc_script script;
    for (const vpc_event &e : events) {
        int a = e.a;
        if (e.type == vpc_shot) {
            a = static_cast<int>(script.shot_names.size());
            script.shot_names.push_back(e.name);
        }
        script.entries.push_back(
            {e.at_us, a, static_cast<int16_t>(std::clamp(e.b, -32768, 32767)), static_cast<uint8_t>(e.type)});
    }
    return vpc_start_script(options, std::move(script));
}

bool vpc_start_script(const vpc_options &options, vpc_script script) {
    auto earlier = [](const vpc_script_entry &a, const vpc_script_entry &b) { return a.at_us < b.at_us; };
    // Scripts read one after another: their events in one time order.
    if (!std::is_sorted(script.entries.begin(), script.entries.end(), earlier))
        return vpc_start(options, vpc_script_events(script));
    close_trace();
    host = virtual_host{};
    host.options = options;
    host.feed.script = std::move(script);
    int64_t last = 0;
    for (const vpc_script_entry &e : host.feed.script.entries)
        last = std::max(last, e.at_us + (e.type == vpc_click ? click_us : 0));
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
    config.series = options.series;
    config.one_thread = true;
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

// The virtual clock moves only with the game's calls, so every run of a script
// takes the same steps. A loop that only polls would keep polling with the
// same answers until the next event, the limit or a change the PC foresees:
// the clock moves on there at once by whole passes of the loop, which the
// game cannot tell from having made them.
void host_sleep_until(int64_t, uint64_t) {
    int polls = 0;
    int64_t until = 0;
    if (host.options.step_every_poll || !pc_idle_pass(host.now_us, &polls, &until)) return;
    until = std::min(until, feed_next_at(host.feed));
    until = std::min(until, host.limit_us + 1);
    // The polls skipped all fall before until, the last of them at the end of a pass.
    int64_t pass_us = polls * poll_step_us;
    int64_t passes = (until - 1 - host.now_us) / pass_us;
    if (passes > 0) host.now_us += passes * pass_us;
}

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

void host_series(const char *code) { trace_line((std::string("series ") + code).c_str()); }

void host_pointer(bool visible) { trace_line(visible ? "pointer shown" : "pointer hidden"); }

void host_exit(int status) {
    char event[32];
    std::snprintf(event, sizeof event, "exit %d", status);
    trace_line(event);
    close_trace();
    std::exit(status == 0 && host.trace_failed ? 1 : status);
}
