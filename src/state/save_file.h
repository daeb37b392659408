// pelmorix.dat: the score table, the saved settings and the last typed name.
#pragma once

#include <cstdint>

#include "state/game_state.h"

constexpr int save_file_size = 2192;

// What a save did.
enum : int {
    save_written = 0,
    save_failed = -1,   // the file on the disk is as it was (or, rewritten in place, may not be)
    save_withheld = 1,  // the file was there at start-up but could not be read: it is kept untouched
    save_given_up = 3,  // other games kept replacing the file: not saved, and said so
};

// Reads pelmorix.dat at start-up. A file that is there but cannot be read
// gives the defaults, one line on standard error, and no save for the rest
// of the run.
void load_save_file();
// Reads pelmorix.dat as it stands now and replaces it atomically with this
// session's changes applied: the scores it recorded since the last save,
// inserted by the table's rule, and the settings and the name if it changed
// them. Another game saving to the same file meanwhile loses nothing. Called
// after each recorded score, when the options screen is left, and at the end.
int write_save_file();
void reset_records();

// Called by record_score: a score this session has to bring into the file.
void note_recorded_score(int group, const char *name, int32_t value);

// The same with an explicit path, for tests and tools.
void load_save_file_from(const char *path);
int write_save_file_to(const char *path);
// Serialises / parses the 2192-byte image of the file.
void encode_save_file(uint8_t *bytes);
void decode_save_file(const uint8_t *bytes, long length);
// The file as read now (length bytes; too short counts as no file) with
// this session's changes on top.
void merge_save_file(const uint8_t *now, long length, uint8_t *merged);

// Whether bytes are a save file as the game writes one: long enough, every
// name ending inside its field and a difficulty the table has. For a file
// brought in from elsewhere, which is taken whole or not at all.
bool is_save_file(const uint8_t *bytes, long length);
// Whether an entry is one of a fresh table's: "no one" with nothing.
bool is_fresh_entry(const score_entry &entry);
// Brings the scores of another save (is_save_file) into the table in play
// by the table's own rule, each as a score recorded now, so that the next
// save keeps them beside whatever the file holds by then. An entry the group
// holds already, and the "no one" entries of a fresh table, are not taken
// again. The number of scores taken.
int take_scores_from(const uint8_t *bytes);
