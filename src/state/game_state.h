// The game's shared state: the chosen kind, the level of the series, the
// settings (all signed 16-bit, as the save file and the generators expect),
// the high scores and the player's name.
#pragma once

#include <cstdint>

extern int16_t current_kind;  // 0-4 pattern, 5-9 clear, 10-14 threed
extern int16_t level;         // 0 at the start of a series

extern int16_t sounds_on;   // 0 at start
extern int16_t difficulty;  // 2 easy, 1 medium, 0 hard
extern int16_t timer_on;    // 1 at start, never saved
extern int16_t spare_setting_1;
extern int16_t spare_setting_2;
extern int16_t name_entered;

// The high scores, index kind * 9 + difficulty * 3 + place (0 the best), and
// the name typed last.
struct score_entry {
    char name[12];
    int32_t value;
};
constexpr int score_entries = 135;
extern score_entry score_table[score_entries];
extern char player_name[12];

// The table's insertion rule, on any table laid out as score_table: the
// place (0-2) a result earns in the group of three starting at entry group,
// or 3 for none; and the insertion there, the lower places moving down.
int score_place(int group, int32_t result, const score_entry *table);
void insert_score(int group, int place, const char *name, int32_t result, score_entry *table);

// What a play loop returns.
enum : int16_t { board_timed_out = 0, board_solved = 1, board_quit = 3 };
