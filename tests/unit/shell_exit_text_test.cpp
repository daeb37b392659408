#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ending/exit_text.h"
#include "ending/shut_down.h"
#include "state/random.h"

namespace {

std::string printed(const uint16_t *table, uint16_t seed) {
    testing::internal::CaptureStdout();
    print_exit_text(table, seed);
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(ExitText, DecodesToItsPlainText) {
    EXPECT_EQ(printed(exit_text.data(), exit_text_seed), std::string(exit_text_detail::plain));
    EXPECT_EQ(exit_text[0], exit_text_detail::plain.size() + 133);
}

TEST(ExitText, HandMadeTableUsesOneDrawPerCharacter) {
    // "ok" stored by hand with seed 1: the draws are 346 and 130, low bytes 0x5a and 0x82.
    const uint16_t table[] = {135, 'o' ^ 0x5a, 'k' ^ 0x82};
    EXPECT_EQ(printed(table, 1), "ok");
    seed_random(1);
    next_random();
    next_random();
    uint32_t after_two = random_state();
    printed(table, 1);
    EXPECT_EQ(random_state(), after_two);
}

TEST(ExitText, CountOf133OrLessPrintsNothing) {
    for (uint16_t n : {uint16_t{0}, uint16_t{1}, uint16_t{132}, uint16_t{133}}) {
        const uint16_t table[] = {n, 'x', 'y'};
        EXPECT_EQ(printed(table, 7), "") << n;
    }
    // A high byte in a word does not reach the output.
    const uint16_t table[] = {134, static_cast<uint16_t>(0x4100 | ('z' ^ 0x5a))};
    EXPECT_EQ(printed(table, 1), "z");
}
