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
