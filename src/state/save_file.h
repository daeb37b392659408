// pelmorix.dat: the score table, the saved settings and the last typed name.
#pragma once

#include <cstdint>

constexpr int save_file_size = 2192;

void load_save_file();
// Replaces pelmorix.dat atomically; returns 0 when the scores were saved.
int write_save_file();
void reset_records();

// The same with an explicit path, for tests and tools.
void load_save_file_from(const char *path);
int write_save_file_to(const char *path);
// Serialises / parses the 2192-byte image of the file.
void encode_save_file(uint8_t *bytes);
void decode_save_file(const uint8_t *bytes, long length);
