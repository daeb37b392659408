#include "cube/cube_play.h"

#include "cube/cube_hint.h"
#include "cube/drawing.h"
#include "cube/model.h"
#include "display/lettering.h"
#include "display/press_count.h"
#include "ending/shut_down.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/pointer_keys.h"
#include "input/sound.h"
#include "platform/pc.h"
#include "state/countdown.h"
#include "state/game_state.h"

namespace {

// The shown time, and 1 once it has run out (drawn once more at 0).
int16_t tick_countdown() {
    if (timer_on) draw_time_counter(time_left, screen);
    if (!update_countdown()) return 0;
    draw_time_counter(time_left, screen);
    return 1;
}

// Countdown before keyboard, keyboard before mouse; a press acts when the
// button goes down, and the board counts as solved only once it is up again.
int16_t play_cube_loop() {
    // Keys typed and a click held over from the screen before do not act on
    // this board.
    drop_waiting_keys();
    int16_t held_x, held_y;
    while (poll_button(&held_x, &held_y))
        if (tick_countdown()) return board_timed_out;
    for (;;) {
        if (tick_countdown()) return board_timed_out;
        int16_t key = poll_key();
        if (key == 27) shut_down();
        if (key == 'q' || key == 'Q') return board_quit;
        if (key == 'h' || key == 'H') give_cube_hint();
        int16_t x, y;
        if (!poll_button(&x, &y)) continue;
        int16_t id = pick_cell(x, y);
        if (id) {
            const int16_t *cell = cell_id_table[id];
            cube_press(cell[0], cell[1], cell[2]);
            count_press();
            draw_cube_board();
            play_press_sweep();
        }
        while (poll_button(&held_x, &held_y))
            if (tick_countdown()) return board_timed_out;
        if (cube_solved()) return board_solved;
    }
}

}  // namespace

// The arrows go from drawn cell to drawn cell while the board is played.
int16_t play_cube_board() {
    aim_at_cube_cells();
    int16_t result = play_cube_loop();
    aim_nowhere();
    return result;
}
