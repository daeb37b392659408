/*
 * Compares the press solver with an exhaustive search on random small boards, and checks the press
 * matrix that both rely on. Column c of the matrix holds the cells that pressing cell c flips.
 * Pressing twice cancels out and order makes no difference, so a solution is a set of columns
 * whose exclusive-or equals the dark cells.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "cube/model.h"
#include "cube_solver.h"
#include "state/random.h"

namespace {

// The fewest presses by trying every set of the allowed cells.
int brute_force(const std::vector<cube_cells> &columns, const cube_cells &dark, const std::vector<int> &allowed) {
    // Stays -1 when no set matches, which is also what the solver must report. With nothing dark
    // the empty set matches at once and gives 0.
    int best = -1;
    for (uint32_t set = 0; set < (1u << allowed.size()); ++set) {
        cube_cells x;
        // Bit b stands for allowed[b], not for cell b: set 5 presses allowed[0] and allowed[2].
        for (size_t b = 0; b < allowed.size(); ++b)
            if (set & (1u << b)) x ^= columns[allowed[b]];
        int count = __builtin_popcount(set);
        if (x == dark && (best < 0 || count < best)) best = count;
    }
    return best;
}

// Boards of mixed codes, some cells not pressable, some darks not reachable:
// the solver finds what trying every press set finds.
TEST(cube_solver, agrees_with_trying_every_press_set) {
    const int16_t codes[] = {0, 3, 5, 24, 25, 26, 27, 28, 30, 32, 33, 34, 0x100, 0x103, 0x30c, 0x315, 0x13f};
    seed_random(4242);
    int unsolvable = 0, with_free_presses = 0;
    for (int round = 0; round < 300; ++round) {
        int16_t n = static_cast<int16_t>(2 + round % 2);
        std::memset(&cube_state, 0, sizeof cube_state);
        cube_state.size = n;
        cube_reset(0);
        int cells = n * n * n;
        for (int c = 0; c < cells; ++c)
            cube_state.pattern[c / (n * n)][c / n % n][c % n] = codes[random_below(sizeof codes / sizeof codes[0])];
        // Built only once every cell has its code, since the codes decide what each press flips.
        std::vector<cube_cells> columns = cube_press_matrix();
        cube_cells allowed, dark;
        std::vector<int> allowed_list;
        for (int c = 0; c < cells; ++c)
            if (allowed_list.size() < 14 && random_below(3) != 0) {
                allowed[c] = true;
                allowed_list.push_back(c);
            }
        for (int c = 0; c < cells; ++c) dark[c] = random_below(4) == 0;
        if (round % 3)  // mostly boards that presses can reach
            for (int c : allowed_list)
                if (random_below(2)) dark ^= columns[c];
        press_solution s = solve_presses(columns, dark, allowed);
        // Only the counts are compared, because several sets can share the smallest size.
        ASSERT_EQ(s.presses, brute_force(columns, dark, allowed_list)) << "round " << round;
        unsolvable += s.presses < 0;
        with_free_presses += s.free_presses > 0;
    }
    EXPECT_GT(unsolvable, 0);
    EXPECT_GT(with_free_presses, 0);
}

TEST(cube_solver, press_matrix_leaves_the_board) {
    std::memset(&cube_state, 0, sizeof cube_state);
    cube_state.size = 3;
    cube_reset(33);
    // Pressed first so that the board is not in its reset state; a matrix builder that merely
    // reset the board afterwards would fail the comparison.
    cube_press(1, 1, 1);
    cube_board before = cube_state;
    std::vector<cube_cells> columns = cube_press_matrix();
    EXPECT_EQ(std::memcmp(&before, &cube_state, sizeof before), 0);
    // Column 13 is the centre, 9 + 3 + 1, and its press reaches all 27 cells. The corner in column
    // 0 reaches only the 2 * 2 * 2 = 8 that lie on the board.
    EXPECT_EQ(columns[13].count(), 27u);
    EXPECT_EQ(columns[0].count(), 8u);
    // The board still carries the one centre press, and repeating that press undoes it.
    press_solution s = solve_cube_state();
    EXPECT_EQ(s.presses, 1);
}

}  // namespace
