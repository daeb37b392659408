#include "input/mouse.h"

#include <cstdio>

#include "input/keyboard.h"
#include "input/pointer_keys.h"
#include "platform/pc.h"

int16_t mouse_present = 0;

void detect_mouse() {
    if (mouse_reset()) {
        mouse_present = 1;
        return;
    }
    set_text_mode();
    std::printf("Mouse not detected...\n");
    std::printf("Please install your mouse driver.\n");
    exit_program(1);
}

void show_pointer() {
    if (mouse_present == 1) mouse_show();
}

void hide_pointer() {
    if (mouse_present == 1) mouse_hide();
}

int16_t poll_button(int16_t *x, int16_t *y) {
    answer_quit_request();
    if (!mouse_present) return 0;
    // A click made with a key: seen down by the last look, it is let go now;
    // a key that waits may move the pointer or click.
    end_key_click();
    take_key_for_pointer();
    int state = mouse_buttons();
    if (key_click_held()) state |= 1;
    int16_t code;
    if (state & 1)
        code = 1;
    else if (state & 2)
        code = 2;
    else
        return 0;
    // The position is a second question to the driver: where the pointer is
    // now, not where the button went down. Only the low byte of y counts.
    int16_t px = 0, py = 0;
    mouse_position(&px, &py);
    *x = px;
    *y = static_cast<int16_t>(py & 255);
    return code;
}

int16_t wait_click() {
    int16_t x, y, code;
    while (poll_button(&x, &y) != 0) {
    }
    while ((code = poll_button(&x, &y)) == 0) {
    }
    return code;
}
