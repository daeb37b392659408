/*
 * Divides the time since an anchor into equal frames, each starting with a retrace pulse.
 * read_retrace remembers the last frame it reported, so a late poll still gets one high answer for
 * a pulse already over.
 */
#include "retrace_clock.h"

namespace {

int64_t frame_at(const retrace_clock &clock, int64_t now_us) {
    int64_t t = now_us - clock.anchor_us;
    // Division would round a small negative time to frame 0; -1 keeps times before the anchor out
    // of it.
    return t >= 0 ? t / retrace_frame_us : -1;
}

int64_t frame_start(const retrace_clock &clock, int64_t frame) { return clock.anchor_us + frame * retrace_frame_us; }

}  // namespace

void anchor_retrace(retrace_clock &clock, int64_t now_us) {
    clock.anchor_us = now_us;
    clock.seen_frame = -1;
    clock.high = false;
}

int read_retrace(retrace_clock &clock, int64_t now_us) {
    int64_t frame = frame_at(clock, now_us);
    if (clock.high) {
        // Stay high only while the reported pulse is still running; a later
        // retrace shows as a new edge after one low answer.
        clock.high = frame == clock.seen_frame && now_us - frame_start(clock, frame) < retrace_pulse_us;
    } else if (frame > clock.seen_frame) {
        clock.seen_frame = frame;
        clock.high = true;
    }
    return clock.high ? 1 : 0;
}

// When read_retrace's answer can next differ; now_us means the very next read already changes it.
int64_t retrace_change_us(const retrace_clock &clock, int64_t now_us) {
    int64_t frame = frame_at(clock, now_us);
    if (clock.high) {
        int64_t end = frame_start(clock, clock.seen_frame) + retrace_pulse_us;
        return frame == clock.seen_frame && end > now_us ? end : now_us;
    }
    if (frame > clock.seen_frame) return now_us;
    return frame_start(clock, clock.seen_frame + 1);
}

int64_t next_retrace_us(const retrace_clock &clock, int64_t now_us) {
    return frame_start(clock, frame_at(clock, now_us) + 1);
}
