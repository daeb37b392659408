// A flat board as the game builds it, replayed from the generator's state in
// the test's own process, with the cells whose presses undo its scramble.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "flat/board.h"
#include "flat/board_colours.h"
#include "flat/board_drawing.h"
#include "flat/flat_play.h"
#include "flat/generators.h"
#include "state/game_state.h"
#include "state/random.h"
#include "unit/flat_test_support.h"

// A board as the game builds it from the generator's current state, with
// the cells whose presses undo its scramble.
struct replayed_board {
    flat_board_record board;
    std::vector<std::pair<int, int>> undo;
};

inline replayed_board replay_board(int16_t kind, int16_t lvl) {
    current_kind = kind;
    level = lvl;
    generate_flat_board();
    clear_unlit_image();
    set_board_colours();
    uint32_t before = random_state();
    scramble_flat_board();
    // The scramble took one draw for its count and two for every press.
    draw_sequence d(before);
    int draws = 0;
    while (d.state != random_state()) {
        d.next();
        ++draws;
    }
    draw_sequence presses(before);
    presses.next();
    std::map<std::pair<int, int>, int> count;
    for (int k = 0; k < (draws - 1) / 2; ++k) {
        int c = presses.below(flat_board.cols);
        ++count[{c, presses.below(flat_board.rows)}];
    }
    replayed_board result{flat_board, {}};
    for (auto [cell, n] : count)
        if (n % 2) result.undo.push_back(cell);
    return result;
}
