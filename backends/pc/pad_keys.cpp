#include "pad_keys.h"

#include <cstdlib>

namespace {

// Scan codes of the arrows, and the keys the buttons type.
const uint16_t words[pad_controls] = {0x4800, 0x5000, 0x4b00, 0x4d00, 0x1c0d, 0x1071, 0x011b, 0x2368};

bool is_direction(int control) { return control >= pad_up && control <= pad_right; }

uint16_t start_repeat(pad_keys &p, int direction, bool from_stick, int64_t now_us) {
    p.repeating = direction;
    p.from_stick = from_stick;
    p.due_us = now_us + pad_first_repeat_us;
    return words[direction];
}

void stop_repeat(pad_keys &p, int direction, bool from_stick) {
    if (p.repeating == direction && p.from_stick == from_stick) p.repeating = -1;
}

// The stick's direction: the longer axis once it is pushed half way; a
// direction already taken is kept until the stick comes back inside the
// release zone or turns clearly towards another, so a stick held near a
// diagonal or near the edge of the zone does not type a burst.
int stick_direction(int current, int x, int y) {
    int ax = std::abs(x), ay = std::abs(y);
    if (current >= 0) {
        bool vertical = current == pad_up || current == pad_down;
        int along = vertical ? (current == pad_up ? -y : y) : (current == pad_left ? -x : x);
        int across = vertical ? ax : ay;
        if (along >= pad_stick_release && 4 * along >= 3 * across) return current;
    }
    if (ax < pad_stick_push && ay < pad_stick_push) return -1;
    if (ax > ay) return x < 0 ? pad_left : pad_right;
    return y < 0 ? pad_up : pad_down;
}

}  // namespace

uint16_t pad_word(int control) { return control >= 0 && control < pad_controls ? words[control] : 0; }

uint16_t pad_press(pad_keys &p, int control, bool down, int64_t now_us) {
    if (control < 0 || control >= pad_controls || p.held[control] == down) return 0;
    p.held[control] = down;
    if (!is_direction(control)) return down ? words[control] : 0;
    if (down) return start_repeat(p, control, false, now_us);
    stop_repeat(p, control, false);
    return 0;
}

uint16_t pad_stick_moved(pad_keys &p, int x, int y, int64_t now_us) {
    int direction = stick_direction(p.stick, x, y);
    if (direction == p.stick) return 0;
    if (p.stick >= 0) stop_repeat(p, p.stick, true);
    p.stick = direction;
    return direction >= 0 ? start_repeat(p, direction, true, now_us) : 0;
}

uint16_t pad_repeat(pad_keys &p, int64_t now_us) {
    if (p.repeating < 0 || now_us < p.due_us) return 0;
    p.due_us += pad_repeat_us;
    if (p.due_us <= now_us) p.due_us = now_us + pad_repeat_us;
    return words[p.repeating];
}

int64_t pad_next_due(const pad_keys &p) { return p.repeating >= 0 ? p.due_us : -1; }

void pad_forget(pad_keys &p) { p = pad_keys{}; }
