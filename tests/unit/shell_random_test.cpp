/*
 * Pins the generator's exact sequence and the number of draws each call takes, because seeded
 * results depend on both.
 */
#include <gtest/gtest.h>

#include "state/random.h"

// First values worked out by hand from state <- state * 22695477 + 1,
// result = bits 16-30 of the new state.
TEST(Random, FirstValuesForSeveralSeeds) {
    // Seed 0 leaves state 1 after one draw, so its row is the seed 1 row delayed by one.
    struct {
        uint16_t seed;
        int16_t values[5];
        uint32_t state_after;
    } cases[] = {
        {0, {0, 346, 130, 10982, 1090}, 0x0442c2edu},
        {1, {346, 130, 10982, 1090, 11656}, 0xad889112u},
        {12345, {15301, 24996, 10921, 23577, 19316}, 0xcb74992au},
        {0xffff, {19674, 22826, 13739, 4027, 10529}, 0x2921f4c8u},
    };
    for (const auto &c : cases) {
        seed_random(c.seed);
        for (int16_t v : c.values) EXPECT_EQ(next_random(), v) << "seed " << c.seed;
        EXPECT_EQ(random_state(), c.state_after);
    }
}

TEST(Random, BelowTakesOneDrawModuloN) {
    seed_random(12345);
    EXPECT_EQ(random_below(256), 15301 % 256);
    EXPECT_EQ(random_below(7), 24996 % 7);
    EXPECT_EQ(random_below(1), 0);
    // Fourth value of the 12345 row: random_below(1) still used up a draw.
    EXPECT_EQ(next_random(), 23577);
}
