#include "flat/flat_play.h"

#include "display/lettering.h"
#include "display/press_count.h"
#include "ending/shut_down.h"
#include "flat/board.h"
#include "flat/board_colours.h"
#include "flat/board_drawing.h"
#include "flat/flat_hint.h"
#include "flat/generators.h"
#include "flat/press.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/pointer_keys.h"
#include "input/sound.h"
#include "platform/pc.h"
#include "state/countdown.h"
#include "state/game_state.h"
#include "state/random.h"

void set_up_flat_board() {
    clear_screen();
    generate_flat_board();
    clear_unlit_image();
    // The new palette takes effect while the screen is still black.
    set_board_colours();
    show_pointer();
    scramble_flat_board();
    start_press_count();
    draw_flat_board();
    start_countdown();
}

void scramble_flat_board() {
    auto h = static_cast<int16_t>(scramble_base / 2);
    if (h == 0) h = 1;
    auto n = static_cast<int16_t>(random_below(h) + scramble_base);
    if (n == 0) n = 1;
    if (difficulty == 1) n = static_cast<int16_t>(2 * n);
    if (difficulty == 0) n = static_cast<int16_t>(n + flat_board.cols * flat_board.rows);
    // An odd count: the board cannot start as a plain pair of presses.
    if (n % 2 == 0) n = static_cast<int16_t>(n + 1);
    random_presses(n);
}

// A draw that lands on a hole still uses up one of the presses.
void random_presses(int16_t count) {
    for (int16_t k = 0; k < count; ++k) {
        int16_t col = random_below(flat_board.cols);
        int16_t row = random_below(flat_board.rows);
        int8_t s = flat_board.shape[col][row];
        if (s != hole) press_cell(col, row, s, 0);
    }
}

int16_t flat_board_solved() {
    for (int16_t col = 0; col < flat_board.cols; ++col)
        for (int16_t row = 0; row < flat_board.rows; ++row)
            if (flat_board.shape[col][row] != hole && flat_board.lit[col][row] == 0) return 0;
    return 1;
}

void press_at_pointer(int16_t x, int16_t y) {
    x = static_cast<int16_t>(x / 2);  // two mouse units a pixel column
    if (x < flat_board.left || y < flat_board.top) return;
    auto col = static_cast<int16_t>((x - flat_board.left) / flat_board.cell_w);
    auto row = static_cast<int16_t>((y - flat_board.top) / flat_board.cell_h);
    if (col >= flat_board.cols || row >= flat_board.rows) return;
    int8_t s = flat_board.shape[col][row];
    if (s == hole) return;
    press_cell(col, row, s, 1);
    count_press();
}

namespace {

// Waits out a held button with the clock running; 1 when time ran out.
int16_t wait_for_release() {
    int16_t x, y;
    while (poll_button(&x, &y) != 0) {
        if (timer_on) draw_time_counter(time_left, screen);
        if (update_countdown()) return 1;
    }
    return 0;
}

int16_t play_flat_loop() {
    // Keys typed and a click held over from the screen before do not act on
    // this board.
    drop_waiting_keys();
    if (wait_for_release() == 0) {
        for (;;) {
            if (timer_on) draw_time_counter(time_left, screen);
            if (update_countdown()) break;
            int16_t key = poll_key();
            if (key == 'q' || key == 'Q') return board_quit;
            if (key == 27) shut_down();
            if (key == 'h' || key == 'H') give_flat_hint();
            int16_t x = 0, y = 0;
            if (poll_button(&x, &y) == 0) continue;
            press_at_pointer(x, y);
            play_press_sweep();
            // The solved test waits for the release, so one press is one click.
            if (wait_for_release()) break;
            if (flat_board_solved() == 1) return board_solved;
        }
    }
    draw_time_counter(time_left, screen);
    return board_timed_out;
}

}  // namespace

// The arrows step from place to place of the grid while the board is played.
int16_t play_flat_board() {
    aim_at_grid(flat_board.left, flat_board.top, flat_board.cell_w, flat_board.cell_h, flat_board.cols,
                flat_board.rows);
    int16_t result = play_flat_loop();
    aim_nowhere();
    return result;
}
