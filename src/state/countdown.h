// The countdown of one board, in whole clock seconds.
#pragma once

#include <cstdint>

constexpr int16_t base_seconds = 60;
extern int16_t time_limit;
extern int16_t time_left;
extern uint32_t countdown_start;

void start_countdown();
// 1 when the time has run out, else 0 (always 0 while the timer is off).
int16_t update_countdown();
