// The desktop game in an X server of the test's own: starting it, finding
// its window, shots of the window with xwd, comparing them with pictures,
// and clicks on picture pixels with xdotool.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "picture_view.h"

std::string command_output(const std::string &command);
// Xvfb, xdotool and xwd are there: the first call starts an X server for
// this test process alone and points DISPLAY at it.
bool have_tools();
// A fresh folder named after the running test, holding the data files.
std::string fresh_dir();
// Starts the desktop game in dir, standard output and error to its files.
pid_t start_game(const std::string &dir, bool with_display = true, const std::vector<std::string> &args = {});
// The same for another build of it, standard input from input_fd (-1: kept).
pid_t start_program(const char *program, const std::string &dir, bool with_display, int input_fd,
                    const std::vector<std::string> &args);
// The exit status, or -1 when the game was still running after the time.
int wait_for_exit(pid_t pid, std::chrono::seconds limit);
std::string find_window(pid_t pid);

struct window_shot {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB
};
bool take_shot(const std::string &window, const std::string &path, window_shot &shot);

struct expected_picture {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(64000);
    uint32_t colours[256] = {};
};
// A picture of the archive as the window shows it.
expected_picture decode(const char *name);
// How many picture pixels, sampled at the middle of where each one shows,
// differ from the expected picture (the pointer accounts for a few).
int mismatches(const window_shot &shot, const expected_picture &p);
// Black everywhere outside the picture's rectangle.
bool bars_black(const window_shot &shot);
void click_picture(const std::string &window, const window_shot &shot, int px, int py);
uintmax_t size_of(const std::string &path);
std::string file_text(const std::string &path);
// Takes shots until the window shows the picture at the given width (any
// width when 0); returns the number of pixels still wrong.
int wait_for_picture(const std::string &window, const std::string &dir, const expected_picture &p, int width,
                     std::chrono::seconds limit, window_shot &shot);
