#include "own_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

using namespace std::chrono_literals;

pid_t spawn(const std::vector<std::string> &args, int keep_fd) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (keep_fd >= 0) dup2(keep_fd, 3);
        std::vector<char *> argv;
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void stop_program(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

void WindowAmongOthers::SetUp() {
    if (std::system("command -v openbox >/dev/null && command -v xwininfo >/dev/null && command -v xprop "
                    ">/dev/null") != 0)
        GTEST_SKIP() << "needs Xvfb, openbox, xwininfo, xprop and xdotool";
    // have_tools starts this test's own X server; the window manager joins it.
    if (!have_tools()) GTEST_SKIP() << "needs Xvfb, openbox, xwininfo, xprop and xdotool";
    manager = spawn({"openbox"});
    for (int i = 0; i < 100; ++i) {
        if (command_output("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos) break;
        std::this_thread::sleep_for(50ms);
    }
}

void WindowAmongOthers::TearDown() {
    if (game > 0) stop_program(game);
    if (pad.steps) std::fclose(pad.steps);
    stop_program(other);
    stop_program(manager);
}

void WindowAmongOthers::start_in_menu(bool with_pad) {
    dir = fresh_dir();
    if (with_pad) {
        pad = start_pad_game(dir);
        game = pad.pid;
    } else {
        game = start_game(dir, true, {"--record", "record.txt"});
    }
    window = find_window(game);
    ASSERT_FALSE(window.empty()) << file_text(dir + "/stderr.txt");
    ASSERT_EQ(wait_for_picture(window, dir, decode("choose.lbm"), 0, 40s, shot), 0) << "no first menu";
}
