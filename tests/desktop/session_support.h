// Waiting on the desktop game itself rather than on the wall clock: the
// presses its record says it saw, the screen the runner shows after the
// same input, and the game's own clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "window_support.h"

// The clock the record's game started at (its first line), 0 when none.
uint32_t recorded_clock(const std::string &record);
// The time, as the record writes it, of its last event that is the one
// given or starts with it ("down" for either button, "key 13").
std::string time_of_last(const std::string &record, const std::string &event);
// How many presses the record says the game saw.
int presses_seen(const std::string &record);
// Clicks the picture pixel until the game's record shows that it saw the
// press: a click that falls into one of the game's own waits (a fade, the
// pulse of a solved board) is lost, as on the PC, and is made again.
bool click_seen(const std::string &window, const window_shot &shot, int px, int py, const std::string &record,
                std::chrono::seconds limit);
// From the first menu to the first board of the pattern family, past its
// score table, each click made until the record shows it; then waits until
// the window shows the board as the runner does after the same input, with
// the board's fade over. False when a click or the board never came.
bool open_first_board(const std::string &window, const std::string &dir, window_shot &shot, const std::string &record);
// The screen that the runner shows when it has played the record so far,
// after_ms past its last event: the desktop game shows the same once it
// has caught up with its input.
expected_picture replayed_screen(const std::string &record, int after_ms);
// The whole record played in the runner, with a shot of the screen at
// at_ms (taken before the game sees what comes then): how the runner ended,
// the save file it wrote and that screen.
struct replayed_session {
    int status = -1;
    std::string err, save;
    expected_picture screen;
};
replayed_session replay_session(const std::string &record, const std::string &at_ms);
// The time of the record's last event, in milliseconds on the game's clock.
double last_event_ms(const std::string &record);
// Starts the desktop game in dir with PELMORIX_TIMING: its clock on its
// standard error, for wait_for_game_time.
pid_t start_timed_game(const std::string &dir, const std::vector<std::string> &args);
// A game that a failed step left running is ended with the test.
struct running_game {
    pid_t pid;
    ~running_game() {
        if (pid > 0) wait_for_exit(pid, std::chrono::seconds(0));
    }
};
// Waits until the game's clock, as the game started with PELMORIX_TIMING
// reports it on its standard error, reaches ms; false when it never told.
bool wait_for_game_time(const std::string &stderr_path, double ms);
// Takes shots until the window differs from the shot given (a shot of
// nothing: until it shows anything but black).
bool wait_for_change(const std::string &window, const std::string &dir, const window_shot &from,
                     std::chrono::seconds limit);
