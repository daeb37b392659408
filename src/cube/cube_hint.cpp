#include "cube/cube_hint.h"

#include <cstring>

#include "cube/model.h"
#include "input/pointer_keys.h"
#include "platform/pc.h"
#include "state/fewest_presses.h"
#include "state/game_state.h"

namespace {

// Cell id - 1 is the bit, in the order the cells are drawn: i, then j, then k.
int cell_bit(int i, int j, int k) { return (i * cube_state.size + j) * cube_state.size + k; }

}  // namespace

void give_cube_hint() {
    if (timer_on || key_aim.kind != aim_cells) return;
    int n = cube_state.size;
    int count = n * n * n;
    if (n <= 0 || count > press_cells_limit) return;
    // What each press toggles, found by pressing on a dark copy of the board.
    static press_cells effects[press_cells_limit];
    static uint8_t lit[cube_max_size][cube_max_size][cube_max_size];
    std::memcpy(lit, cube_state.lit, sizeof lit);
    press_cells dark, usable, presses;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) {
                std::memset(cube_state.lit, 0, sizeof cube_state.lit);
                cube_press(static_cast<int16_t>(i), static_cast<int16_t>(j), static_cast<int16_t>(k));
                press_cells &e = effects[cell_bit(i, j, k)];
                e = press_cells();
                for (int a = 0; a < n; ++a)
                    for (int b = 0; b < n; ++b)
                        for (int c = 0; c < n; ++c)
                            if (cube_state.lit[a][b][c]) e.set(static_cast<size_t>(cell_bit(a, b, c)));
                dark[cell_bit(i, j, k)] = lit[i][j][k] == 0;
            }
    std::memcpy(cube_state.lit, lit, sizeof lit);
    // Only a cell that shows can be pressed.
    for (int s = 0; s < key_aim.count; ++s) {
        int id = key_aim.spots[s].id;
        if (id >= 1 && id <= count) usable[id - 1] = true;
    }
    if (fewest_presses(effects, usable, count, dark, &presses) <= 0) return;
    for (int s = 0; s < key_aim.count; ++s) {
        const aim_spot &spot = key_aim.spots[s];
        if (spot.id >= 1 && spot.id <= count && presses[spot.id - 1]) {
            mouse_set_position(spot.x, spot.y);
            return;
        }
    }
}
