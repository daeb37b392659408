#include "state/game_state.h"

int16_t current_kind = 0;
int16_t level = 0;
int16_t sounds_on = 0;
int16_t difficulty = 2;
int16_t timer_on = 1;
int16_t spare_setting_1 = 0;
int16_t spare_setting_2 = 0;
int16_t name_entered = 0;

score_entry score_table[score_entries];
char player_name[12];

namespace {

// A name is copied as a text: up to and including its terminator; the rest
// of the field keeps what it held.
void copy_name(char *destination, const char *source) {
    for (int i = 0; i < 12; ++i) {
        destination[i] = source[i];
        if (source[i] == 0) break;
    }
}

void copy_entry(score_entry &destination, const score_entry &source) {
    copy_name(destination.name, source.name);
    destination.value = source.value;
}

}  // namespace

// A result must beat a place strictly: an older equal entry stays ahead.
int score_place(int group, int32_t result, const score_entry *table) {
    int place = 0;
    while (place < 3 && !(table[group + place].value < result)) ++place;
    return place;
}

void insert_score(int group, int place, const char *name, int32_t result, score_entry *table) {
    for (int i = 2; i > place; --i) copy_entry(table[group + i], table[group + i - 1]);
    copy_name(table[group + place].name, name);
    table[group + place].value = result;
}
