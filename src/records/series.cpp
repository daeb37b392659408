#include "records/series.h"

#include <cstring>

#include "cube/cube_play.h"
#include "cube/setup.h"
#include "display/palette.h"
#include "display/screens.h"
#include "flat/flat_play.h"
#include "input/mouse.h"
#include "input/sound.h"
#include "platform/pc.h"
#include "records/scores.h"
#include "state/game_state.h"
#include "state/random.h"
#include "state/series_code.h"

namespace {

enum series_family { flat_series, cube_series };

// Nothing draws from the generator before the first board's set-up, so the
// state now is the one that board starts from: with the kind and the
// difficulty it is the series' code.
void announce_series() {
    series_start start{current_kind, difficulty, random_state()};
    char code[series_code_capacity];
    write_series_code(&start, code);
    series_begun(code);
}

int16_t play_one_board(series_family family) {
    if (family == flat_series) {
        set_up_flat_board();
        return play_flat_board();
    }
    set_up_cube_board();
    return play_cube_board();
}

// Both families run the same series; they differ only in their boards and in
// where the first click after a time-out is taken.
void run_series(series_family family) {
    announce_series();
    if (timer_on) show_score_table(current_kind);
    level = 0;
    int16_t result;
    for (;;) {
        result = play_one_board(family);
        if (result != board_solved) break;
        play_solved_jingle();
        pulse_highlight();
        wait_click();  // taken with the solved board still showing
        ++level;
    }
    --level;
    if (result != board_quit) {
        play_lost_tones();
        wait_ms(500);
        if (family == flat_series) {
            wait_click();  // on the board as it stood when the time ran out
            show_time_up();
        } else {
            show_time_up();
            wait_click();  // on the time-up picture again
        }
    }
    if (timer_on) record_score();
}

void set_highlight(uint8_t v) {
    set_colour_index(15);
    write_colour_component(v);
    write_colour_component(v);
    write_colour_component(v);
}

}  // namespace

void run_flat_series() { run_series(flat_series); }

void run_cube_series() { run_series(cube_series); }

namespace {

int16_t own_difficulty = 2;

}  // namespace

int16_t start_coded_series(const char *code) {
    series_start start;
    if (std::strcmp(code, "today") == 0)
        daily_series(clock_seconds() / 86400, &start);
    else if (!read_series_code(code, &start))
        return 0;
    // The code lends its difficulty to this series only; the player's own
    // setting is back for the next.
    own_difficulty = difficulty;
    current_kind = start.kind;
    difficulty = start.difficulty;
    set_random_state(start.state);
    return 1;
}

void end_coded_series() { difficulty = own_difficulty; }

// Entry 15, the cell frames, dims and brightens three times, one step a
// retrace; it is left at (60, 60, 60) until the next board loads its colours.
void pulse_highlight() {
    set_pixel_mask(255);
    for (int pulse = 0; pulse < 3; ++pulse) {
        for (int v = 63; v >= 3; v -= 6) {
            wait_retrace_end();
            set_highlight(static_cast<uint8_t>(v));
        }
        for (int v = 0; v <= 60; v += 6) {
            wait_retrace_end();
            set_highlight(static_cast<uint8_t>(v));
        }
    }
}
