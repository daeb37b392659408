#include "input/keyboard.h"

#include "ending/shut_down.h"
#include "platform/pc.h"

void answer_quit_request() {
    if (quit_requested()) shut_down();
}

int16_t poll_key() {
    answer_quit_request();
    if (!key_ready()) return 0;
    int code = read_key();
    if (code == 0) code = read_key();  // an extended key counts by its scan code
    return static_cast<int16_t>(code);
}

void drop_waiting_keys() {
    while (key_ready()) read_key();
}
