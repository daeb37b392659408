// The shape table: what a press on a flat cell toggles.
#pragma once

#include <cstdint>

constexpr int shape_count = 200;
constexpr int8_t shape_end = 127;
constexpr int shape_file_size = 51200;

// Row s: bytes 0-127 column deltas, bytes 128-255 row deltas.
extern int8_t shape_table[shape_count][256];

// Reads pelmorix.pcs; ends the program when it cannot be opened.
void load_shape_table();
// Reads any shape file into shape_table; 0 on success, -1 if unopenable.
int read_shape_file(const char *path);
