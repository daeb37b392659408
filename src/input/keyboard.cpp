#include "input/keyboard.h"

#include "ending/shut_down.h"
#include "input/pointer_keys.h"
#include "platform/pc.h"

namespace {

// Keys read while the game looked for a click, not meant for the pointer:
// they wait here, ahead of the keyboard buffer, for whoever reads keys next,
// an extended key marked as one.
constexpr int16_t kept_limit = 16;
struct kept_key {
    int16_t code, extended;
};
kept_key kept[kept_limit];
int16_t kept_head = 0, kept_count = 0;

void keep_key(int16_t code, int16_t extended) {
    if (kept_count == kept_limit) return;  // a full buffer drops the key, as the BIOS does
    kept[(kept_head + kept_count) % kept_limit] = {code, extended};
    ++kept_count;
}

int16_t take_kept_key(int16_t *extended) {
    kept_key key = kept[kept_head];
    kept_head = static_cast<int16_t>((kept_head + 1) % kept_limit);
    --kept_count;
    *extended = key.extended;
    return key.code;
}

// One waiting key: its code, or an extended key's scan code with extended
// set; 0 when none waits.
int16_t read_waiting_key(int16_t *extended) {
    *extended = 0;
    if (!key_ready()) return 0;
    int code = read_key();
    if (code == 0) {
        code = read_key();
        *extended = 1;
    }
    return static_cast<int16_t>(code);
}

}  // namespace

void answer_quit_request() {
    if (quit_requested()) shut_down();
}

int16_t poll_key() {
    answer_quit_request();
    int16_t extended;
    if (kept_count) return take_kept_key(&extended);
    int16_t code = read_waiting_key(&extended);
    if (code && take_pointer_key(code, extended)) return 0;
    return code;
}

int16_t poll_typed_key(int16_t *extended) {
    if (kept_count) return take_kept_key(extended);
    return read_waiting_key(extended);
}

void take_key_for_pointer() {
    int16_t extended;
    int16_t code = read_waiting_key(&extended);
    if (code && !take_pointer_key(code, extended)) keep_key(code, extended);
}

void drop_waiting_keys() {
    kept_count = 0;
    while (key_ready()) read_key();
}
