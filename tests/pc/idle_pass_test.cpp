#include "idle_pass.h"

#include <gtest/gtest.h>

#include <vector>

#include "idle_gate.h"

namespace {

struct poll {
    int kind;
    int32_t answer;
};

// The pass length after each poll of the sequence.
std::vector<int> passes_after(const std::vector<poll> &polls) {
    poll_history h;
    std::vector<int> out;
    for (const poll &p : polls) {
        note_poll(h, p.kind, p.answer);
        out.push_back(repeated_pass(h));
    }
    return out;
}

TEST(IdlePass, ALoopIsKnownAfterThreeSamePasses) {
    const poll c{poll_clock, 7}, k{poll_keys, 0}, b{poll_buttons, 0};
    std::vector<int> after = passes_after({c, k, b, c, k, b, c, k, b, c});
    EXPECT_EQ(after, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 3, 3}));
    // A loop on the retrace alone.
    EXPECT_EQ(passes_after({{poll_retrace, 0}, {poll_retrace, 0}, {poll_retrace, 0}}), (std::vector<int>{0, 0, 1}));
}

TEST(IdlePass, ADifferentAnswerOrQuestionIsNoRepeat) {
    const poll c{poll_clock, 7}, k{poll_keys, 0}, b{poll_buttons, 0};
    EXPECT_EQ(passes_after({c, k, b, c, k, {poll_buttons, 1}, c, k, b}).back(), 0);
    // Two loops that ask the same first questions: what is left of the one
    // before (B P) and the start of the next (B P C) are not a loop of two.
    const poll down{poll_buttons, 1}, at{poll_position, 99}, late{poll_clock, 8};
    EXPECT_EQ(passes_after({at, down, at, late, down, at}).back(), 0);
    EXPECT_EQ(passes_after({at, down, at, late, down, at, late, down, at}).back(), 0);
    EXPECT_EQ(passes_after({at, down, at, late, down, at, late, down, at, late, down, at}).back(), 3);
}

// A loop that asks one question twice a pass: the pass is all of it, not the
// two reads of the keys side by side.
TEST(IdlePass, AQuestionAskedTwiceAPassIsPartOfOnePass) {
    const poll c{poll_clock, 7}, k{poll_keys, 0}, b{poll_buttons, 0};
    std::vector<poll> polls;
    for (int pass = 0; pass < 3; ++pass)
        for (const poll &p : {c, k, k, b}) polls.push_back(p);
    std::vector<int> after = passes_after(polls);
    EXPECT_EQ(after.back(), 4);
    for (size_t i = 0; i + 1 < after.size(); ++i) EXPECT_NE(after[i], 1) << "poll " << i;
}

TEST(IdlePass, ForgettingStartsAfresh) {
    poll_history h;
    for (int i = 0; i < 5; ++i) note_poll(h, poll_keys, 0);
    EXPECT_EQ(repeated_pass(h), 1);
    forget_polls(h);
    note_poll(h, poll_keys, 0);
    note_poll(h, poll_keys, 0);
    EXPECT_EQ(repeated_pass(h), 0);
    note_poll(h, poll_keys, 0);
    EXPECT_EQ(repeated_pass(h), 1);
    EXPECT_EQ(poll_kind_back(h, 0), poll_keys);
}

TEST(IdlePass, APassTooLongToSeeThriceIsNoRepeat) {
    // Six questions a pass: three passes do not fit the history.
    std::vector<poll> polls;
    for (int pass = 0; pass < 4; ++pass)
        for (int kind = 0; kind < 6; ++kind) polls.push_back({kind, 0});
    EXPECT_EQ(passes_after(polls).back(), 0);
}

}  // namespace
