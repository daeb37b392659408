// A GF(2) solver for cube boards: the fewest presses that light every cell.
// Pressing a cell twice undoes it and presses commute, so a solution is a set
// of cells; the press matrix is reduced by Gaussian elimination and the
// smallest set is found over the (small) space of press sets that change
// nothing.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

// One bit a board cell, cell (i, j, k) at i*N*N + j*N + k (its id - 1).
using cube_cells = std::bitset<216>;

// What pressing each cell of cube_state toggles; cube_state is left as it was.
std::vector<cube_cells> cube_press_matrix();
// The dark cells of cube_state.
cube_cells cube_dark_cells();
// The cells that own at least one pixel of the pick buffer.
cube_cells cube_pickable_cells();

struct press_solution {
    int presses = -1;      // the fewest presses; -1 when no presses solve it
    int rank = 0;          // how many cells' lit states the presses can set freely
    int free_presses = 0;  // dimension of the do-nothing press sets (after merging equal presses)
    bool exact = true;     // false: the space was too large, presses is an upper bound
};

// Only the cells in `allowed` may be pressed. Spaces of up to 2^max_free
// elements are searched in full; larger ones by local search.
press_solution solve_presses(const std::vector<cube_cells> &columns, const cube_cells &dark, const cube_cells &allowed,
                             int max_free = 24);
// The board in cube_state, every cell pressable.
press_solution solve_cube_state(int max_free = 24);
