// The BIOS keyboard buffer.
#pragma once

#include <cstdint>

// Room for 15 words, as in the BIOS's 16-slot ring; keys typed while it is
// full are dropped. An extended key is read as two codes, 0 and the scan code.
struct key_buffer {
    uint16_t slots[16] = {};
    int head = 0, tail = 0;
    int second = -1;  // the scan code still to come after a 0
};

bool push_key(key_buffer &b, uint16_t word);
bool key_waiting(const key_buffer &b);
// The next code, or -1 when none waits.
int pop_key_code(key_buffer &b);
