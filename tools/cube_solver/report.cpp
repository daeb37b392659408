// cube_solver: how hard the threed kinds are. For each kind, difficulty and a
// few levels it sets up many boards exactly as the game does (patterns, tint
// draws, scramble) and reports the fewest presses that undo each scramble.
//
//   cube_solver [BOARDS] [ARCHIVE]
//
// BOARDS boards a row (default 200). With ARCHIVE (pelmorix.img) the unit
// pictures are read and only cells that show at least one pixel may be
// pressed, as for the player.
//
// Columns, means over the boards: scramble presses; the fewest presses that
// undo them, with their range; the rank of the press matrix and the dimension
// of the press sets that change nothing; then counts of boards that started
// solved, that the pressable cells cannot solve, and whose search space was
// too large for a full search (their fewest is an upper bound).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cube/drawing.h"
#include "cube/kinds.h"
#include "cube/model.h"
#include "cube/setup.h"
#include "cube/unit_picture.h"
#include "cube_solver.h"
#include "display/buffers.h"
#include "pictures/archive.h"
#include "state/game_state.h"
#include "state/random.h"

namespace {

const char *const kind_names[5] = {"lines", "rays", "cube", "layers", "mixture"};
const char *const difficulty_names[3] = {"hard", "medium", "easy"};

// Per unit: which cells of a board of the unit's own size show on the screen.
cube_cells pickable[unit_count][7];
bool have_pictures = false;

void read_unit_pictures(const char *archive) {
    static uint8_t palette[palette_size];
    for (int16_t unit = 0; unit < unit_count; ++unit) {
        char name[16];
        unit_picture_name(unit, name);
        if (read_picture(archive, name, sprite_sheet, palette) != picture_ok) {
            std::printf("cannot read %s from %s\n", name, archive);
            std::exit(1);
        }
        for (int16_t size = 3; size <= 5; ++size) {
            cube_state.size = size;
            cube_state.unit = unit;
            build_pick_buffer();
            pickable[unit][size] = cube_pickable_cells();
            int cells = size * size * size, shown = static_cast<int>(pickable[unit][size].count());
            if (size == unit_projection[unit].drawn_for && shown != cells)
                std::printf("unit %d at size %d: %d of %d cells can be picked\n", unit, size, shown, cells);
        }
    }
    have_pictures = true;
}

struct row_figures {
    long presses = 0, scramble = 0, rank = 0, free_presses = 0, cells = 0;
    int least = 1 << 30, most = 0, solved_at_start = 0, unsolvable = 0, inexact = 0, boards = 0;
};

row_figures run_row(int16_t kind, int16_t level_here, int16_t difficulty_here, int boards) {
    row_figures f;
    static uint8_t palette[palette_size];
    for (int b = 0; b < boards; ++b) {
        seed_random(static_cast<uint16_t>(1000 + 7919 * b));
        current_kind = kind;
        level = level_here;
        difficulty = difficulty_here;
        set_up_cube_kind();
        tint_unit_palette(palette);  // its draws come before the scramble's
        int16_t count = scramble_count();
        cube_random_presses(count);
        int n = cube_state.size * cube_state.size * cube_state.size;
        cube_cells allowed;
        for (int c = 0; c < n; ++c) allowed[c] = true;
        if (have_pictures) allowed = pickable[cube_state.unit][cube_state.size];
        press_solution s = solve_presses(cube_press_matrix(), cube_dark_cells(), allowed, 26);
        ++f.boards;
        f.scramble += count;
        f.rank += s.rank;
        f.cells += n;
        f.free_presses += s.free_presses;
        if (s.presses < 0) {
            ++f.unsolvable;
            continue;
        }
        if (!s.exact) ++f.inexact;
        if (s.presses == 0) ++f.solved_at_start;
        f.presses += s.presses;
        if (s.presses < f.least) f.least = s.presses;
        if (s.presses > f.most) f.most = s.presses;
    }
    return f;
}

}  // namespace

int main(int argc, char **argv) {
    int boards = argc > 1 ? std::atoi(argv[1]) : 200;
    if (argc > 2) read_unit_pictures(argv[2]);
    const int16_t levels[] = {0, 2, 5, 8, 10, 15, 20};
    std::printf("%-8s %-6s %5s | %8s %8s %9s %5s %6s | %5s %5s %6s %5s\n", "kind", "diff", "level", "scramble",
                "fewest", "range", "rank", "free", "start", "unsol", "approx", "cells");
    for (int16_t kind = 10; kind <= 14; ++kind)
        for (int16_t d = 2; d >= 0; --d)
            for (int16_t l : levels) {
                row_figures f = run_row(kind, l, d, boards);
                int solvable = f.boards - f.unsolvable;
                std::printf("%-8s %-6s %5d | %8.1f %8.2f %4d-%-4d %5.1f %6.1f | %5d %5d %6d %5.1f\n",
                            kind_names[kind - 10], difficulty_names[d], l, double(f.scramble) / f.boards,
                            solvable ? double(f.presses) / solvable : 0.0, solvable ? f.least : 0, f.most,
                            double(f.rank) / f.boards, double(f.free_presses) / f.boards, f.solved_at_start,
                            f.unsolvable, f.inexact, double(f.cells) / f.boards);
            }
}
