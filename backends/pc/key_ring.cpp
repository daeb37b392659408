#include "key_ring.h"

bool push_key(key_buffer &b, uint16_t word) {
    int next = (b.tail + 1) % 16;
    if (next == b.head || word == 0) return false;
    b.slots[b.tail] = word;
    b.tail = next;
    return true;
}

bool key_waiting(const key_buffer &b) { return b.second >= 0 || b.head != b.tail; }

int pop_key_code(key_buffer &b) {
    if (b.second >= 0) {
        int code = b.second;
        b.second = -1;
        return code;
    }
    if (b.head == b.tail) return -1;
    uint16_t word = b.slots[b.head];
    b.head = (b.head + 1) % 16;
    if (word & 255) return word & 255;
    b.second = word >> 8;
    return 0;
}
