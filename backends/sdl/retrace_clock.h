// A virtual CRT for the retrace bit: 70.086 Hz frames anchored when the mode
// is set, the bit set for the first part of each frame. The backend may sleep
// through the short pulse, so each frame's retrace is latched until a poll has
// seen it: a loop that polls the bit sees every retrace, late rather than never.
#pragma once

#include <cstdint>

constexpr int64_t retrace_frame_us = 14268;
constexpr int64_t retrace_pulse_us = 64;

struct retrace_clock {
    int64_t anchor_us = 0;
    int64_t seen_frame = -1;  // the last frame whose retrace a poll reported
    bool high = false;        // the last answer
};

void anchor_retrace(retrace_clock &clock, int64_t now_us);
// The bit as a poll at now_us sees it.
int read_retrace(retrace_clock &clock, int64_t now_us);
// When the answer of the next poll can change, given the last answer: the end
// of the pulse being reported, or the start of the next unseen retrace.
int64_t retrace_change_us(const retrace_clock &clock, int64_t now_us);
// The start of the first frame beginning after now_us.
int64_t next_retrace_us(const retrace_clock &clock, int64_t now_us);
