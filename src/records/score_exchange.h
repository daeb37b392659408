// The scores as a file a player carries between games, for a host that
// offers it (the page's score buttons): a save brought in joins the table in
// play, and the save as the next one would write it goes out. The host calls
// these between the game's own steps.
#pragma once

#include <cstdint>

// A save's size: a file brought in is read up to one byte past it.
constexpr int score_file_size = 2192;

// Brings in the file at path, read whole or not at all: -1 when it is not a
// save of this game (the table is as it was), else how many scores joined
// the table, saved at once; *saved is false when that save failed.
int take_score_file(const char *path, bool *saved);
// The save as the next one would write it: the file at path as it stands
// now with this game's changes on top, score_file_size bytes into out.
void give_score_file(const char *path, uint8_t *out);
// Whether the table in play holds more than a fresh table's entries.
bool holds_a_score();
