// The headless host: the PC of backends/pc on a virtual clock that every
// busy-loop call advances, a scripted mouse and keyboard, and a trace of what
// the game did with the mode, the speaker and the pointer. The runner
// (headless_main.cpp) and the unit tests drive it through this header; the game only
// sees platform/pc.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "retrace.h"

// Every call that a busy loop makes advances virtual time by this much.
constexpr int64_t poll_step_us = 20;
// One frame of the 70.086 Hz retrace, and the part of it with the bit set.
constexpr int64_t frame_us = retrace_frame_us;
constexpr int64_t retrace_active_us = retrace_pulse_us;

// A script's click (vpc_click) is a move, the left button down, and up
// click_us later; it comes only in a vpc_script.
enum vpc_event_type { vpc_move, vpc_down, vpc_up, vpc_key, vpc_shot, vpc_click };
constexpr int64_t click_us = 20000;

struct vpc_event {
    int64_t at_us;
    vpc_event_type type;
    int a = 0, b = 0;  // move: x, y; down/up: button bit; key: code
    std::string name;  // shot: file name without .png
};

struct vpc_options {
    uint32_t clock_at_zero = 1000000;
    int64_t limit_us = -1;  // -1: last event + 60 s
    bool mouse = true;
    std::string shots_dir = ".";
    std::string trace_path;   // empty: the trace is kept in memory (vpc_trace) ...
    bool keep_trace = true;   // ... unless this is false (the runner keeps none)
    std::string record_path;  // non-empty: the session as the game saw it, as a script
    // Every poll moves the clock one step, even while the game only waits:
    // the same run, slower (the runner's --step, to compare).
    bool step_every_poll = false;
};

// A script as the runner keeps it for a long session: 16 bytes a line's
// event (a click is one), in the order of the lines.
struct vpc_script_entry {
    int64_t at_us;
    int32_t a;     // as in vpc_event; a shot's index in shot_names
    int16_t b;     // y, clamped to 16 bits
    uint8_t type;  // a vpc_event_type
};
struct vpc_script {
    std::vector<vpc_script_entry> entries;
    std::vector<std::string> shot_names;
};

// Starts a fresh virtual PC: time 0, no events, buttons up, no keys. False
// with a message on standard error when the trace file cannot be written.
bool vpc_start(const vpc_options &options, std::vector<vpc_event> events);
bool vpc_start_script(const vpc_options &options, vpc_script script);

// Parses a script; on error returns false with a message naming the line.
// vpc_read_script adds its lines to a script, vpc_parse_script its events.
bool vpc_read_script(const std::string &text, vpc_script &script, std::string &error);
bool vpc_parse_script(const std::string &text, std::vector<vpc_event> &events, std::string &error);
// A script's events one by one, a click as its three.
std::vector<vpc_event> vpc_script_events(const vpc_script &script);

int64_t vpc_now_us();
const uint8_t *vpc_colour_table();  // 768 six-bit components
uint8_t vpc_pixel_mask();
bool vpc_pointer_visible();
const std::vector<std::string> &vpc_trace();  // the trace lines, when no trace file is written

// Writes the screen with the colour table as an indexed PNG; false on failure.
bool vpc_write_png(const std::string &path, const uint8_t *pixels, const uint8_t *colour_table, uint8_t mask);
