#include "retrace.h"

int64_t retrace_frame_at(int64_t now_us) { return now_us >= 0 ? now_us / retrace_frame_us : -1; }

int64_t retrace_frame_start(int64_t frame) { return frame * retrace_frame_us; }

bool in_retrace_pulse(int64_t now_us) { return now_us >= 0 && now_us % retrace_frame_us < retrace_pulse_us; }

int64_t retrace_change_us(int64_t now_us, int answer) {
    int64_t frame = retrace_frame_at(now_us);
    if (answer && in_retrace_pulse(now_us)) return retrace_frame_start(frame) + retrace_pulse_us;
    return retrace_frame_start(frame + 1);
}
