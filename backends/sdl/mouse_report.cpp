/*
 * Queues button changes with their pointer positions in a ring and hands them out one per read, so
 * read_buttons must come before read_position, which uses the flag it sets.
 */
#include "mouse_report.h"

namespace {

constexpr int queue_size = 32;

}  // namespace

void note_motion(mouse_report &m, int16_t x, int16_t y) {
    m.x = x;
    m.y = y;
}

void note_buttons(mouse_report &m, int state) {
    if (state == m.live) return;
    m.live = state;
    if (m.count == queue_size) {  // a loop that never reads: forget the oldest
        m.head = (m.head + 1) % queue_size;
        --m.count;
    }
    m.changes[(m.head + m.count) % queue_size] = {state, m.x, m.y};
    ++m.count;
}

int read_buttons(mouse_report &m) {
    if (m.count == 0) {
        m.historic = false;
        return m.live;
    }
    const button_change &c = m.changes[m.head];
    m.head = (m.head + 1) % queue_size;
    --m.count;
    // After a queued press and release, the first read gives the press position, the second the
    // live one.
    m.historic = m.count > 0;
    m.historic_x = c.x;
    m.historic_y = c.y;
    return c.state;
}

void read_position(const mouse_report &m, int16_t *x, int16_t *y) {
    *x = m.historic ? m.historic_x : m.x;
    *y = m.historic ? m.historic_y : m.y;
}
