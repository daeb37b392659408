#include "flat/flat_hint.h"

#include "flat/board.h"
#include "flat/shapes.h"
#include "platform/pc.h"
#include "state/fewest_presses.h"
#include "state/game_state.h"

namespace {

// Cell (col, row) is bit col * rows + row.
int cell_bit(int col, int row) { return col * flat_board.rows + row; }

bool on_board(int col, int row) {
    return col >= 0 && row >= 0 && col < flat_board.cols && row < flat_board.rows && flat_board.shape[col][row] != hole;
}

}  // namespace

void give_flat_hint() {
    if (timer_on) return;
    int count = flat_board.cols * flat_board.rows;
    if (count <= 0 || count > press_cells_limit) return;
    static press_cells effects[press_cells_limit];
    press_cells usable, dark, presses;
    for (int col = 0; col < flat_board.cols; ++col)
        for (int row = 0; row < flat_board.rows; ++row) {
            press_cells &e = effects[cell_bit(col, row)];
            e = press_cells();
            if (!on_board(col, row)) continue;
            usable[cell_bit(col, row)] = true;
            dark[cell_bit(col, row)] = flat_board.lit[col][row] == 0;
            // As press_cell goes: a target listed twice flips back.
            const int8_t *record = shape_table[flat_board.shape[col][row]];
            for (int i = 0; i < 128 && record[i] != shape_end; ++i) {
                int c = col + record[i], r = row + record[128 + i];
                if (on_board(c, r)) e.flip(static_cast<size_t>(cell_bit(c, r)));
            }
        }
    if (fewest_presses(effects, usable, count, dark, &presses) <= 0) return;
    int bit = first_cell(presses);
    int col = bit / flat_board.rows, row = bit % flat_board.rows;
    // The middle of the cell, two mouse units a pixel column.
    int x = flat_board.left + col * flat_board.cell_w + flat_board.cell_w / 2;
    int y = flat_board.top + row * flat_board.cell_h + flat_board.cell_h / 2;
    mouse_set_position(static_cast<int16_t>(2 * x), static_cast<int16_t>(y));
}
