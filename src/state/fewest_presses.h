// The fewest presses that light a board. Presses commute and a press made
// twice undoes itself, so a solution is a set of cells, found over GF(2):
// the press matrix is reduced by elimination, then the smallest set is
// chosen among the solutions. Used by the hints, for both families.
#pragma once

#include <bitset>
#include <cstdint>

constexpr int press_cells_limit = 256;  // a 16 x 16 flat board, a 6 x 6 x 6 cube
using press_cells = std::bitset<press_cells_limit>;

// effects[c]: the cells that pressing cell c toggles, for the count cells;
// usable[c]: whether cell c may be pressed. The presses of a smallest set
// that toggles exactly the cells of target go to *presses; their number, or
// -1 when no set of usable presses does it. With more than a million
// solutions to choose among, the set is the best a local search finds.
int fewest_presses(const press_cells *effects, const press_cells &usable, int count, const press_cells &target,
                   press_cells *presses);
// The lowest cell of a set, or -1 for none.
int first_cell(const press_cells &cells);
