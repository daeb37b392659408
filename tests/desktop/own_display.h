// A test's own X server, with a window manager, so that the desktop game
// can be switched to full screen, lose the focus and take it back, and
// tests run beside each other: Xvfb with openbox, DISPLAY pointing there
// while the test runs.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "pad_support.h"
#include "window_support.h"

// Starts a program with its output thrown away; keep_fd becomes its fd 3.
pid_t spawn(const std::vector<std::string> &args, int keep_fd = -1);
void stop_program(pid_t pid);

class WindowAmongOthers : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The game (or its pad build) at its first menu, recording to
    // dir/record.txt.
    void start_in_menu(bool with_pad = false);

    pid_t server = -1, manager = -1, other = -1, game = -1;
    pad_game pad;
    std::string saved_display, dir, window;
    bool had_display = false;
    window_shot shot;
};
