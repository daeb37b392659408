// The polls a loop made since the game last did something or heard a new
// answer, for a host whose clock moves one step at every poll: when the loop's
// last three passes asked the same questions and heard the same answers, it
// goes on doing so until an answer changes, and such a host may move its
// clock on by whole passes at once. The game's polling loops carry nothing
// from one pass to the next that a poll does not show (a board's loop reads
// the keys itself, so no key is kept aside for a later pass), so what is left
// of the loop before (the rest of the pass that heard the new answer) cannot
// pass for three passes of the next.
#pragma once

#include <cstdint>

constexpr int poll_history_size = 16;
constexpr int passes_seen = 3;

struct poll_history {
    uint8_t kind[poll_history_size] = {};
    int32_t answer[poll_history_size] = {};
    int newest = poll_history_size - 1;
    int count = 0;  // how many of the slots hold polls
};

// The game did something a loop that only polls would not do, or a poll
// heard a new answer (it is not kept either: the loop may end with it).
void forget_polls(poll_history &h);
void note_poll(poll_history &h, int kind, int32_t answer);
// The polls in a pass ending with the newest when the passes before it were
// the same, kinds and answers; 0 when not.
int repeated_pass(const poll_history &h);
// Kind and answer of the poll `back` polls before the newest.
int poll_kind_back(const poll_history &h, int back);
int32_t poll_answer_back(const poll_history &h, int back);
