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

// The table's insertion rule, on any table laid out as score_table: the
// place (0-2) a result earns in the group of three starting at entry group,
// or 3 for none; and the insertion there, the lower places moving down.
int score_place(int group, int32_t result, const score_entry *table);
void insert_score(int group, int place, const char *name, int32_t result, score_entry *table);
void enter_name();
