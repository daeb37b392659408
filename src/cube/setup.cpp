#include "cube/setup.h"

#include "cube/drawing.h"
#include "cube/kinds.h"
#include "cube/model.h"
#include "cube/unit_picture.h"
#include "display/palette.h"
#include "display/press_count.h"
#include "state/countdown.h"
#include "state/game_state.h"
#include "state/random.h"

const int16_t unit_choices_3[10] = {0, 0, 0, 1, 0, 3, 9, 10, 11, 12};
const int16_t unit_choices_4[6] = {7, 7, 7, 6, 7, 8};
const int16_t unit_choices_5[3] = {4, 5, 13};

void choose_cube_size() {
    if (level < 5)
        cube_state.size = 3;
    else if (level < 10)
        cube_state.size = static_cast<int16_t>(3 + random_below(2));
    else
        cube_state.size = static_cast<int16_t>(3 + random_below(3));
    if (cube_state.size == 3)
        cube_state.unit = unit_choices_3[random_below(10)];
    else if (cube_state.size == 4)
        cube_state.unit = unit_choices_4[random_below(6)];
    else
        cube_state.unit = unit_choices_5[random_below(3)];
}

void prepare_unit() {
    load_unit_picture();
    build_pick_buffer();
}

int16_t scramble_count() {
    int16_t count = 1;
    if (level != 0) count = static_cast<int16_t>(random_below(level) + level);
    if (difficulty == 1) count = static_cast<int16_t>(2 * count + 2);
    if (difficulty == 0) {
        int16_t n = cube_state.size;
        count = static_cast<int16_t>(count + n * n * n / 2);
    }
    if (count % 2 == 0) ++count;
    return count;
}

void set_up_cube_board() {
    set_up_cube_kind();
    prepare_unit();
    cube_random_presses(scramble_count());
    // The countdown starts after the scramble, just before the first drawing.
    start_countdown();
    start_press_count();
    blackout_palette();
    draw_cube_board();
}
