// pelmorix --replay FILE: a record played in the window in real time, from
// its own clock. The player's mouse, keys and pads do not reach the game;
// Space pauses the game's clock, "." lets a second of it pass while paused
// and Esc ends the replay. The game plays in a folder of its own, on a copy
// of the save it starts from, so nothing of it reaches the player's save.
#pragma once

#include <string>

#include "pc_model.h"

struct replay_request {
    std::string record_path;
    std::string save_path;     // --save FILE: the save the record started from; empty for the defaults
    bool clock_given = false;  // --clock overrides the record's own
    uint32_t clock = 0;
    std::string series;  // --series overrides the record's own
};

// Reads the record and makes the replay's folder with its save; the clock
// and the series go to config, the data folder to data_folder (made
// absolute: the game moves into the replay's folder). False with one line
// in error.
bool prepare_replay(const replay_request &request, pc_config &config, std::string &data_folder, std::string &error);
// Moves into the replay's folder; it is removed when the program ends.
void enter_replay_folder();

// While a replay runs (false otherwise).
bool replaying();
// The game thread, at every poll: the events that fell due go to the PC,
// and while paused the thread waits here.
void replay_poll();
// When the replay next needs the game thread: its next event, the end of a
// step, or now while paused; INT64_MAX when nothing is due.
int64_t replay_next_us();
// The window thread: a key pressed during a replay (an SDL key code).
void replay_key(int sym);
