#include "state/random.h"

static uint32_t state;

void seed_random(uint16_t seed) { state = seed; }

int16_t next_random() {
    state = state * 22695477u + 1u;
    return static_cast<int16_t>((state >> 16) & 0x7fff);
}

int16_t random_below(int16_t n) { return static_cast<int16_t>(next_random() % n); }

uint32_t random_state() { return state; }

void set_random_state(uint32_t value) { state = value; }
