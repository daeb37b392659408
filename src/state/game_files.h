// Opening the game's files for reading.
#pragma once

#include <cstdio>

// Opens a file in binary mode for reading, or gives no handle. A folder, a
// pipe, a device or a socket in place of a game file gives no handle either:
// a folder holds no bytes, and reading the others could wait for ever or
// never end.
std::FILE *open_game_file(const char *path);
