// The desktop game with a virtual game controller (pad_game.cpp), worked
// through a pipe, and the keys its record holds.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

struct recorded_key {
    double at_ms;
    std::string key;  // "13", "0 72", ...
};

std::vector<recorded_key> recorded_keys(const std::string &record);
std::vector<recorded_key> keys_named(const std::vector<recorded_key> &all, const std::string &key);

struct pad_game {
    pid_t pid = -1;
    FILE *steps = nullptr;
};

// The pad game in dir, recording to dir/record.txt.
pad_game start_pad_game(const std::string &dir);
// Sends one step (attach, detach, button NAME 0|1, axis NAME VALUE) and waits.
void step(pad_game &game, const std::string &line, std::chrono::milliseconds then);
