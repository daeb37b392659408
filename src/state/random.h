// The program's one random generator: a 32-bit linear congruential state.
// The order of draws is part of every algorithm that uses it.
#pragma once

#include <cstdint>

void seed_random(uint16_t seed);
// state <- state * 22695477 + 1; returns bits 16-30 of the new state.
int16_t next_random();
// next_random() modulo n (n > 0).
int16_t random_below(int16_t n);
// The raw state: a series' code carries it, and tests pin the order of draws
// with it.
uint32_t random_state();
// Puts the state where a series' code says its first board starts.
void set_random_state(uint32_t value);
