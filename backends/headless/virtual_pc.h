// The headless host: the PC of backends/pc on a virtual clock that every
// busy-loop call advances, a scripted mouse and keyboard, and a trace of what
// the game did with the mode, the speaker and the pointer. The runner
// (headless_main.cpp) and the unit tests drive it through this header; the game only
// sees platform/pc.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record_script.h"
#include "retrace.h"

// Every call that a busy loop makes advances virtual time by this much.
constexpr int64_t poll_step_us = 20;
// One frame of the 70.086 Hz retrace, and the part of it with the bit set.
constexpr int64_t frame_us = retrace_frame_us;
constexpr int64_t retrace_active_us = retrace_pulse_us;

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
    std::string series;  // --series: a code or "today", played after the opening screens
};

// Starts a fresh virtual PC: time 0, no events, buttons up, no keys. False
// with a message on standard error when the trace file cannot be written.
bool vpc_start(const vpc_options &options, std::vector<vpc_event> events);
bool vpc_start_script(const vpc_options &options, vpc_script script);

int64_t vpc_now_us();
const uint8_t *vpc_colour_table();  // 768 six-bit components
uint8_t vpc_pixel_mask();
bool vpc_pointer_visible();
const std::vector<std::string> &vpc_trace();  // the trace lines, when no trace file is written

// Writes the screen with the colour table as an indexed PNG; false on failure.
bool vpc_write_png(const std::string &path, const uint8_t *pixels, const uint8_t *colour_table, uint8_t mask);
