// The high-score table and the name entry.
#pragma once

#include <cstdint>

void show_score_table(int16_t kind);
void record_score();
void enter_name();
