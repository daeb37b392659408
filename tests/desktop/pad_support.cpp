/*
 * Drives a game through a pipe of step lines and reads back the keys from its record.
 * start_pad_game hands the caller the process and the pipe's write end, both the caller's to close
 * and stop; step writes to that pipe.
 */
#include "pad_support.h"

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "window_support.h"

std::vector<recorded_key> recorded_keys(const std::string &record) {
    std::vector<recorded_key> keys;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string at, event;
        double ms = 0;
        // Other events are skipped: "at 1250 key 0 72" gives 1250 and "0 72".
        if (!(words >> at >> ms >> event) || at != "at" || event != "key") continue;
        std::string rest;
        std::getline(words, rest);
        keys.push_back({ms, rest.substr(rest.find_first_not_of(' '))});
    }
    return keys;
}

std::vector<recorded_key> keys_named(const std::vector<recorded_key> &all, const std::string &key) {
    std::vector<recorded_key> some;
    for (const recorded_key &k : all)
        if (k.key == key) some.push_back(k);
    return some;
}

pad_game start_pad_game(const std::string &dir) {
    int ends[2];
    pad_game game;
    if (pipe(ends) != 0) return game;
    // A press can end the game (the quit choice) before its release is
    // written: a closed pipe then, not the end of the test.
    signal(SIGPIPE, SIG_IGN);
    game.pid = start_program(PELMORIX_PAD_GAME, dir, true, ends[0], {"--record", "record.txt"});
    // Left open, this copy would still count as a reader after the game had exited.
    close(ends[0]);
    game.steps = fdopen(ends[1], "w");
    return game;
}

void step(pad_game &game, const std::string &line, std::chrono::milliseconds then) {
    std::fprintf(game.steps, "%s\n", line.c_str());
    // A stream on a pipe is fully buffered, so the line would otherwise stay here during the
    // sleep.
    std::fflush(game.steps);
    std::this_thread::sleep_for(then);
}
