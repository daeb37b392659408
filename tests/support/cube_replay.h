// A cube board as the game sets it up, replayed from the generator's state in
// the test's own process.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "cube/drawing.h"
#include "cube/kinds.h"
#include "cube/model.h"
#include "cube/setup.h"
#include "cube/unit_picture.h"
#include "display/buffers.h"
#include "display/palette.h"
#include "pictures/archive.h"
#include "state/game_state.h"
#include "state/random.h"
#include "support/runner.h"

// The next cube board exactly as the game sets it up from the generator's
// state, with its unit picture and pick buffer; returns the cells that the
// scramble pressed an odd number of times.
inline std::vector<int> replay_cube_board(int16_t kind, int16_t lvl) {
    current_kind = kind;
    level = lvl;
    set_up_cube_kind();
    static uint8_t palette[palette_size];
    char name[16];
    unit_picture_name(cube_state.unit, name);
    EXPECT_EQ(read_picture(data_file("pelmorix.img").c_str(), name, sprite_sheet, palette), picture_ok);
    tint_unit_palette(palette);
    build_pick_buffer();
    int16_t count = scramble_count();
    int n = cube_state.size;
    std::vector<int> times(static_cast<size_t>(n * n * n), 0);
    for (int16_t p = 0; p < count; ++p) {
        int16_t i = random_below(cube_state.size);
        int16_t j = random_below(cube_state.size);
        int16_t k = random_below(cube_state.size);
        cube_press(i, j, k);
        ++times[static_cast<size_t>(i * n * n + j * n + k)];
    }
    std::vector<int> odd;
    for (size_t c = 0; c < times.size(); ++c)
        if (times[c] % 2) odd.push_back(static_cast<int>(c) + 1);
    return odd;
}
