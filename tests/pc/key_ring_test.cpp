#include "key_ring.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint16_t ext(int scan) { return static_cast<uint16_t>(scan << 8); }

std::vector<int> drain(key_buffer &b) {
    std::vector<int> codes;
    for (int code; (code = pop_key_code(b)) >= 0;) codes.push_back(code);
    return codes;
}

TEST(KeyRing, BufferHoldsFifteenKeysAndSplitsExtendedOnes) {
    key_buffer b;
    EXPECT_FALSE(key_waiting(b));
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(push_key(b, static_cast<uint16_t>('a' + i)));
    EXPECT_TRUE(push_key(b, ext(81)));  // the fifteenth
    EXPECT_FALSE(push_key(b, 'z'));     // full, like the BIOS
    std::vector<int> codes = drain(b);
    ASSERT_EQ(codes.size(), 16u);
    EXPECT_EQ(codes[0], 'a');
    EXPECT_EQ(codes[13], 'a' + 13);
    EXPECT_EQ(codes[14], 0);
    EXPECT_EQ(codes[15], 81);
    EXPECT_FALSE(key_waiting(b));
}

TEST(KeyRing, SecondCodeStillWaitsAfterTheZero) {
    key_buffer b;
    push_key(b, ext(72));
    EXPECT_EQ(pop_key_code(b), 0);
    EXPECT_TRUE(key_waiting(b));
    EXPECT_EQ(pop_key_code(b), 72);
    EXPECT_FALSE(key_waiting(b));
    EXPECT_EQ(pop_key_code(b), -1);
}

}  // namespace
