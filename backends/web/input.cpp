// The mouse driver and the keyboard, from the page's queues. A loop whose
// polls find nothing new sleeps until the next input event (idle_gate.cpp),
// so the page's events get in between.
#include <emscripten.h>

#include "display/platform.h"
#include "web_pc.h"

EM_JS(int, web_take_buttons, (), { return pelmorix.takeButtons(); });
EM_JS(int, web_buttons_unchanged, (), { return pelmorix.buttonsUnchanged(); });
EM_JS(int, web_position_x, (), { return pelmorix.positionX(); });
EM_JS(int, web_position_y, (), { return pelmorix.positionY(); });
EM_JS(int, web_key_ready, (), { return pelmorix.keyReady(); });
EM_JS(int, web_read_key, (), { return pelmorix.readKey(); });
EM_JS(void, web_pointer_visible, (int visible), { pelmorix.setPointerVisible(visible); });
EM_ASYNC_JS(void, web_wait_input, (int ms), { await pelmorix.waitInput(ms); });

namespace {

int pointer_counter = -1;  // the driver's: visible at 0

void set_pointer_counter(int counter) {
    note_work();
    bool was = pointer_counter == 0;
    pointer_counter = counter;
    if (was != (pointer_counter == 0)) web_pointer_visible(pointer_counter == 0);
}

}  // namespace

void wait_for_input(int ms) { web_wait_input(ms); }

int mouse_reset() {
    set_pointer_counter(-1);
    return 1;
}

void mouse_show() {
    if (pointer_counter < 0) set_pointer_counter(pointer_counter + 1);
}

void mouse_hide() { set_pointer_counter(pointer_counter - 1); }

// One queued transition a poll, so a press and release between two polls
// both reach the game. Held buttons sleep like idle ones: the release can
// only arrive while the game is waiting.
int mouse_buttons() {
    int buttons = web_take_buttons();
    if (buttons < 0) {
        idle_poll(poll_buttons);
        buttons = web_take_buttons();
    }
    if (buttons < 0) return web_buttons_unchanged();
    note_work();
    keep_responsive();
    return buttons;
}

// Where the transition the last poll took happened, or where the pointer is
// when that poll found none.
void mouse_position(int16_t *x, int16_t *y) {
    *x = static_cast<int16_t>(web_position_x());
    *y = static_cast<int16_t>(web_position_y());
}

int key_ready() {
    if (!web_key_ready()) idle_poll(poll_keys);
    if (!web_key_ready()) return 0;
    note_work();
    keep_responsive();
    return 1;
}

// Like the BIOS call, waits for a key when none is there.
int read_key() {
    int code;
    while ((code = web_read_key()) < 0) wait_for_input(50);
    return code;
}
