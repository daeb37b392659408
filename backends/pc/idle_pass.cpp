#include "idle_pass.h"

void forget_polls(poll_history &h) { h.count = 0; }

void note_poll(poll_history &h, int kind, int32_t answer) {
    h.newest = (h.newest + 1) % poll_history_size;
    h.kind[h.newest] = static_cast<uint8_t>(kind);
    h.answer[h.newest] = answer;
    if (h.count < poll_history_size) ++h.count;
}

namespace {

int slot_back(const poll_history &h, int back) { return (h.newest - back + poll_history_size) % poll_history_size; }

}  // namespace

int poll_kind_back(const poll_history &h, int back) { return h.kind[slot_back(h, back)]; }
int32_t poll_answer_back(const poll_history &h, int back) { return h.answer[slot_back(h, back)]; }

int repeated_pass(const poll_history &h) {
    // The shortest pass whose last three runs were alike: a loop may ask one
    // question twice a pass, so the first repeat of the newest is not enough.
    for (int length = 1; passes_seen * length <= h.count; ++length) {
        bool alike = true;
        for (int i = 0; alike && i < (passes_seen - 1) * length; ++i)
            alike = poll_kind_back(h, i) == poll_kind_back(h, i + length) &&
                    poll_answer_back(h, i) == poll_answer_back(h, i + length);
        if (alike) return length;
    }
    return 0;
}
