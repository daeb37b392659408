// The high-score table and the name entry.
#pragma once

#include <cstdint>

struct score_entry {
    char name[12];
    int32_t value;
};

constexpr int score_entries = 135;
extern score_entry score_table[score_entries];
extern char player_name[12];

void show_score_table(int16_t kind);
void record_score();
void enter_name();
