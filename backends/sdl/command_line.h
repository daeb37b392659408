// The desktop game's command line.
#pragma once

#include <cstdint>
#include <string>

struct command_line {
    bool help = false;
    bool version = false;
    bool fullscreen = false;
    bool fullscreen_given = false;  // --fullscreen or --window: the settings file's choice does not count
    // For this run only, never written to the settings file; -1 when not given.
    int volume = -1;           // --volume 0-100
    int filtered = -1;         // --speaker filtered (1) or raw (0)
    int high_contrast = -1;    // --contrast high (1) or normal (0)
    std::string data_folder;   // --data DIR, empty when not given
    std::string record_path;   // --record FILE, empty when not given
    std::string series;        // --series CODE, empty when not given
    std::string replay_path;   // --replay FILE: a record played in the window
    std::string save_path;     // --save FILE: the save a replay starts from
    bool clock_given = false;  // --clock SECONDS: the calendar clock at the start
    uint32_t clock = 0;
    std::string error;  // one line for standard error when the line is wrong
};

// 0 when the arguments are understood, 1 with command.error set otherwise.
int parse_command_line(int argc, const char *const *argv, command_line &command);

// What --help prints, ending in a newline.
const char *usage_text();
