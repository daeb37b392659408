// The fewest presses against a plain search over every set of presses, on
// small systems drawn at random: presses with equal effects, presses that
// do nothing, presses that may not be used, targets no set reaches.
#include "state/fewest_presses.h"

#include <gtest/gtest.h>

#include <random>

TEST(FewestPresses, MatchesASearchOverEverySet) {
    std::mt19937 draw(7);
    int unsolvable = 0;
    for (int round = 0; round < 400; ++round) {
        const int count = 1 + static_cast<int>(draw() % 10);
        static press_cells effects[press_cells_limit];
        press_cells usable, target;
        for (int c = 0; c < count; ++c) {
            effects[c].reset();
            // Sparse effects, now and then a copy of another press's.
            if (c > 0 && draw() % 5 == 0)
                effects[c] = effects[draw() % static_cast<unsigned>(c)];
            else
                for (int t = 0; t < count; ++t)
                    if (draw() % 3 == 0) effects[c].set(static_cast<size_t>(t));
            usable[c] = draw() % 6 != 0;
            target[c] = draw() % 2 == 0;
        }
        int best = -1;
        for (uint32_t set = 0; set < (1u << count); ++set) {
            press_cells toggled;
            bool allowed = true;
            for (int c = 0; c < count; ++c)
                if (set >> c & 1) {
                    allowed = allowed && usable[c];
                    toggled ^= effects[c];
                }
            int size = __builtin_popcount(set);
            if (allowed && toggled == target && (best < 0 || size < best)) best = size;
        }
        press_cells presses;
        int found = fewest_presses(effects, usable, count, target, &presses);
        ASSERT_EQ(found, best) << "round " << round;
        if (best < 0) {
            ++unsolvable;
            continue;
        }
        // The set itself: that many usable presses, lighting exactly the target.
        press_cells toggled;
        for (int c = 0; c < count; ++c)
            if (presses[c]) {
                EXPECT_TRUE(usable[c]) << "round " << round;
                toggled ^= effects[c];
            }
        EXPECT_EQ(toggled, target) << "round " << round;
        EXPECT_EQ(static_cast<int>(presses.count()), found);
        EXPECT_EQ(first_cell(presses), found ? static_cast<int>(presses._Find_first()) : -1);
    }
    EXPECT_GT(unsolvable, 20) << "the draws should include targets no set reaches";
}
