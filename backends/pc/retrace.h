// The CRT's vertical retrace: 70.086 Hz frames from the PC's time 0, the bit
// set for the first 64 microseconds of each.
#pragma once

#include <cstdint>

constexpr int64_t retrace_frame_us = 14268;
constexpr int64_t retrace_pulse_us = 64;

int64_t retrace_frame_at(int64_t now_us);
int64_t retrace_frame_start(int64_t frame);
bool in_retrace_pulse(int64_t now_us);
// When the bit can next change, given the answer now: the end of the running
// pulse, or the start of the next frame.
int64_t retrace_change_us(int64_t now_us, int answer);
