// Opening the game's files for reading.
#pragma once

#include <cstdio>

// Opens a file in binary mode for reading, or gives no handle. A pipe, a
// device or a socket in place of a game file gives no handle either: reading
// one could wait for ever or never end.
std::FILE *open_game_file(const char *path);
