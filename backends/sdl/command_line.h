// The desktop game's command line.
#pragma once

#include <cstdint>
#include <string>

struct command_line {
    bool help = false;
    bool version = false;
    bool fullscreen = false;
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
