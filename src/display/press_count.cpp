#include "display/press_count.h"

#include "display/lettering.h"
#include "input/mouse.h"
#include "platform/pc.h"
#include "state/game_state.h"

int16_t board_presses = 0;

void start_press_count() { board_presses = 0; }

void count_press() {
    if (board_presses < 32767) ++board_presses;
    if (timer_on) return;
    hide_pointer();
    draw_press_count(screen);
    show_pointer();
}

void draw_press_count(uint8_t *buffer) {
    if (!timer_on) draw_time_counter(board_presses, buffer);
}
