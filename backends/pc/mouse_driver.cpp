#include "mouse_driver.h"

#include <algorithm>

void reset_mouse(mouse_driver &m) {
    m.pointer = -1;
    m.count = 0;
    m.historic = false;
}

void show_pointer_count(mouse_driver &m) {
    if (m.pointer < 0) ++m.pointer;
}

void hide_pointer_count(mouse_driver &m) { --m.pointer; }

bool pointer_visible(const mouse_driver &m) { return m.pointer == 0; }

void note_motion(mouse_driver &m, int x, int y) {
    m.x = static_cast<int16_t>(std::clamp(x, 0, 639));
    m.y = static_cast<int16_t>(std::clamp(y, 0, 199));
}

void place_pointer(mouse_driver &m, int x, int y) {
    note_motion(m, x, y);
    m.historic = false;
}

void note_buttons(mouse_driver &m, int state) {
    state &= 3;
    if (state == m.live) return;
    m.live = state;
    if (m.count == button_queue_size) {  // a loop that never reads: forget the oldest
        m.head = (m.head + 1) % button_queue_size;
        --m.count;
    }
    m.changes[(m.head + m.count) % button_queue_size] = {state, m.x, m.y};
    ++m.count;
}

int read_buttons(mouse_driver &m) {
    if (m.count == 0) {
        m.historic = false;
        return m.live;
    }
    const button_change &c = m.changes[m.head];
    m.head = (m.head + 1) % button_queue_size;
    --m.count;
    m.historic = m.count > 0;
    m.historic_x = c.x;
    m.historic_y = c.y;
    return c.state;
}

void read_position(const mouse_driver &m, int16_t *x, int16_t *y) {
    *x = m.historic ? m.historic_x : m.x;
    *y = m.historic ? m.historic_y : m.y;
}

void forget_button_changes(mouse_driver &m) {
    m.count = 0;
    m.historic = false;
}
