// The desktop's settings as the window thread keeps them: read from their
// file at the start, changed by the window's keys and its size, and written
// back soon after a change and at the end. Options on the command line
// count for the run only and are never written.
#pragma once

#include <cstdint>
#include <string>

#include "command_line.h"
#include "settings_file.h"

// Reads the file at path ("" for none), says on standard error what it
// could not take, and puts the settings in effect: the speaker's volume and
// filter, the game's contrast. Before the window opens.
void start_settings(const std::string &path, const command_line &command);
const desktop_settings &settings_in_effect();

// The window's changes: kept for the file, written a moment later.
void step_volume(int step);
void note_fullscreen(bool on);
void note_window_size(int w, int h);
// Milliseconds until something is due (the title back, the file), or -1.
int settings_wait_ms(int64_t now_us);
// Carries out what is due, on the window thread.
void keep_settings_up(int64_t now_us);
// At the end: the file written if it differs from what it holds.
void write_settings_at_end();
