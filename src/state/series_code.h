// A series code: a few characters that fix a series, its kind, its
// difficulty and the random state its first board starts from, so that
// anyone can play the same boards in the same order on any host.
//
// A code reads FPD-STATE: F the family (p pattern, c clear, t threed), P the
// kind's place in its menu (1-5), D the difficulty (e easy, m medium, h hard),
// then the state in hexadecimal without leading zeros, "c1e-6acf" say.
// Letters may come in either case.
#pragma once

#include <cstdint>

// At most 16 characters and the terminator.
constexpr int series_code_capacity = 17;

struct series_start {
    int16_t kind;        // 0-14
    int16_t difficulty;  // 2 easy, 1 medium, 0 hard
    uint32_t state;      // the generator's state before the first board
};

// 1 and the series when text is a code, else 0.
int read_series_code(const char *text, series_start *start);
// The code of a series, in lower case.
void write_series_code(const series_start *start, char *code);
// 1 when a player may ask for text at the start: a code or "today".
int is_series_asked(const char *text);
// The day's series: every player gets the same for one day of the calendar
// clock (whole days since 1970, UTC); kind and difficulty come from the day.
void daily_series(uint32_t day, series_start *start);
