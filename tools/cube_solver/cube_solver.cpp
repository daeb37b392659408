/*
 * Turns the board in cube_state into bit vectors over GF(2) and finds the smallest set of presses
 * that lights it. The matrix is measured by pressing each cell on a reset board, not computed from
 * the patterns. solve_presses then drops useless columns, splits the board into independent parts
 * and adds up what solve_part finds for each. The functions that read the board take its size from
 * cube_state, so that must be set up before they are called.
 */
#include "cube_solver.h"

#include <algorithm>
#include <random>

#include "cube/drawing.h"
#include "cube/model.h"
#include "display/buffers.h"

namespace {

// Must not exceed 216, the width of cube_cells, which a board of size 6 just fills.
int cell_count() { return cube_state.size * cube_state.size * cube_state.size; }

int highest_bit(const cube_cells &v) {
    for (int b = 215; b >= 0; --b)
        if (v[b]) return b;
    return -1;
}

// Pivot rows: the reduced vector with its highest bit at the row, and the
// presses that add up to it.
struct pivot_rows {
    std::vector<cube_cells> vector, combination;
    std::vector<bool> used;
    pivot_rows() : vector(216), combination(216), used(216, false) {}

    // Reduces v; returns true when it became 0 (combination then holds the
    // presses that, together with the original, cancel), else stores it.
    bool reduce(cube_cells &v, cube_cells &combo, bool store) {
        // A stored vector has no bit above its pivot row, so each XOR clears bit p and changes
        // only lower ones. The highest bit falls every round and the loop ends.
        for (;;) {
            int p = highest_bit(v);
            if (p < 0) return true;
            if (!used[p]) {
                // Without store this is only a test of whether v can be reached; v and combo are
                // still changed in place.
                if (store) {
                    used[p] = true;
                    vector[p] = v;
                    combination[p] = combo;
                }
                return false;
            }
            v ^= vector[p];
            combo ^= combination[p];
        }
    }
};

// Every x tried is the given solution plus null-space elements, so it still solves the part and
// its count is a valid upper bound. null_space must not be empty, as its size is used as a
// divisor.
int local_search(cube_cells best, const std::vector<cube_cells> &null_space) {
    // The fixed seed makes repeated runs on the same board give the same figure.
    std::mt19937 generator(12345);
    size_t best_count = best.count();
    for (int restart = 0; restart < 64; ++restart) {
        cube_cells x = best;
        // Restart 0 skips the mixing and so descends from the unmixed solution.
        for (int mix = 0; restart && mix < 8; ++mix) x ^= null_space[generator() % null_space.size()];
        for (bool better = true; better;) {
            better = false;
            for (const auto &n : null_space)
                if ((x ^ n).count() < x.count()) x ^= n, better = true;
            // Pairs cost far more to try, so they wait until no single element helps. Each
            // accepted step lowers the count, which bounds the loop.
            for (size_t a = 0; a < null_space.size() && !better; ++a)
                for (size_t b = a + 1; b < null_space.size() && !better; ++b)
                    if ((x ^ null_space[a] ^ null_space[b]).count() < x.count())
                        x ^= null_space[a] ^ null_space[b], better = true;
        }
        best_count = std::min(best_count, x.count());
    }
    return static_cast<int>(best_count);
}

}  // namespace

std::vector<cube_cells> cube_press_matrix() {
    cube_board saved = cube_state;
    int n = cube_state.size;
    std::vector<cube_cells> columns(static_cast<size_t>(cell_count()));
    for (int c = 0; c < cell_count(); ++c) {
        cube_reset(0);
        // The saved patterns go back after every reset, so that the press toggles what it would on
        // the real board.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k) cube_state.pattern[i][j][k] = saved.pattern[i][j][k];
        // Splits the index into i, j, k: with n = 4, cell 27 is (1, 2, 3), since 16 + 8 + 3 = 27.
        cube_press(static_cast<int16_t>(c / (n * n)), static_cast<int16_t>(c / n % n), static_cast<int16_t>(c % n));
        // A dark cell counts as toggled, which relies on the reset leaving all cells lit.
        for (int d = 0; d < cell_count(); ++d) columns[c][d] = !cube_state.lit[d / (n * n)][d / n % n][d % n];
    }
    cube_state = saved;
    return columns;
}

cube_cells cube_dark_cells() {
    int n = cube_state.size;
    cube_cells dark;
    for (int d = 0; d < cell_count(); ++d) dark[d] = !cube_state.lit[d / (n * n)][d / n % n][d % n];
    return dark;
}

// Ids start at 1 and 0 marks no cell. The pick buffer has to be built for the current cube_state
// first.
cube_cells cube_pickable_cells() {
    cube_cells seen;
    for (uint8_t id : pick_buffer)
        if (id && id <= cell_count()) seen[id - 1] = true;
    return seen;
}

namespace {

// One part of the board that no press links to the rest: its presses (as
// columns) and its dark cells.
press_solution solve_part(const std::vector<cube_cells> &columns, const cube_cells &dark, int max_free) {
    press_solution result;
    pivot_rows rows;
    std::vector<cube_cells> null_space;
    for (size_t v = 0; v < columns.size(); ++v) {
        cube_cells column = columns[v], combo;
        // Bits of combo number the columns of this part, not board cells; only their count is used
        // later.
        combo[v] = true;
        if (rows.reduce(column, combo, true))
            null_space.push_back(combo);
        else
            ++result.rank;
    }
    result.free_presses = static_cast<int>(null_space.size());
    cube_cells target = dark, particular;
    // The dark cells are no sum of the columns: presses stays -1, while rank and free_presses are
    // already valid.
    if (!rows.reduce(target, particular, false)) return result;
    if (result.free_presses <= max_free) {
        cube_cells x = particular;
        size_t best = x.count();
        // Walks the null space in Gray code order, one XOR a step. With two free presses g = 1, 2,
        // 3 flips elements 0, 1, 0, which together with the start covers all four sums. max_free
        // must stay below 64 for the shift.
        for (uint64_t g = 1; g < (uint64_t{1} << result.free_presses); ++g) {
            x ^= null_space[static_cast<size_t>(__builtin_ctzll(g))];
            best = std::min(best, x.count());
        }
        result.presses = static_cast<int>(best);
    } else {
        result.presses = local_search(particular, null_space);
        result.exact = false;
    }
    return result;
}

// Halves the path while climbing, so later lookups are shorter.
int find_root(std::vector<int> &parent, int c) {
    while (parent[c] != c) c = parent[c] = parent[parent[c]];
    return c;
}

}  // namespace

press_solution solve_presses(const std::vector<cube_cells> &columns, const cube_cells &dark, const cube_cells &allowed,
                             int max_free) {
    // Equal presses merge: using two of them is using none.
    std::vector<int> presses;
    for (size_t c = 0; c < columns.size(); ++c) {
        // A column that toggles nothing would only add a free press and double the search.
        if (!allowed[c] || columns[c].none()) continue;
        bool seen = false;
        for (int p : presses) seen = seen || columns[p] == columns[c];
        if (!seen) presses.push_back(static_cast<int>(c));
    }
    // Cells that one press toggles together belong to one part; the parts
    // are solved apart, which keeps each search space small.
    int cells = static_cast<int>(columns.size());
    std::vector<int> parent(static_cast<size_t>(cells));
    for (int c = 0; c < cells; ++c) parent[c] = c;
    for (int p : presses) {
        int first = -1;
        for (int c = 0; c < cells; ++c)
            if (columns[p][c]) {
                // The first toggled cell's root stays the root, and the roots of the press's other
                // cells are hung below it.
                if (first < 0)
                    first = find_root(parent, c);
                else
                    parent[find_root(parent, c)] = first;
            }
    }
    press_solution result;
    result.presses = 0;
    // A cell that no press reaches is a part of its own without columns: it costs 0 presses when
    // lit and makes the board unsolvable when dark.
    for (int root = 0; root < cells; ++root) {
        if (find_root(parent, root) != root) continue;
        std::vector<cube_cells> part;
        // One toggled cell is enough to place a press, as all its cells share a root; empty
        // columns were dropped above, so there is a first one.
        for (int p : presses)
            if (find_root(parent, static_cast<int>(columns[p]._Find_first())) == root) part.push_back(columns[p]);
        cube_cells part_dark;
        for (int c = 0; c < cells; ++c) part_dark[c] = dark[c] && find_root(parent, c) == root;
        press_solution s = solve_part(part, part_dark, max_free);
        result.rank += s.rank;
        result.free_presses += s.free_presses;
        result.exact = result.exact && s.exact;
        // Once one part is unsolvable the total stays -1, whatever the other parts give.
        if (s.presses < 0 || result.presses < 0)
            result.presses = -1;
        else
            result.presses += s.presses;
    }
    return result;
}

press_solution solve_cube_state(int max_free) {
    cube_cells all;
    for (int c = 0; c < cell_count(); ++c) all[c] = true;
    return solve_presses(cube_press_matrix(), cube_dark_cells(), all, max_free);
}
