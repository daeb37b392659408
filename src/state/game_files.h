// Opening the game's files for reading.
#pragma once

#include <cstdio>
#include <string>

// Opens a file in binary mode for reading, or gives no handle. A folder, a
// pipe, a device or a socket in place of a game file gives no handle either:
// a folder holds no bytes, and reading the others could wait for ever or
// never end.
std::FILE *open_game_file(const char *path);

// Where one of the game's read-only files (the picture archive, the shape
// table) is: in the data folder the host chose.
std::string data_file_path(const char *name);
// Follows the message that such a file cannot be opened: one more line with
// the places looked in, unless that was the current folder alone.
void print_places_looked();
