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
    if (std::system("command -v Xvfb >/dev/null && command -v openbox >/dev/null && command -v xwininfo "
                    ">/dev/null && command -v xprop >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "needs Xvfb, openbox, xwininfo, xprop and xdotool";
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    server = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, ends[1]);
    close(ends[1]);
    char number[16] = {};
    ssize_t got = read(ends[0], number, sizeof number - 1);
    close(ends[0]);
    ASSERT_GT(got, 0) << "Xvfb gave no display";
    const char *old = std::getenv("DISPLAY");
    if (old) saved_display = old;
    had_display = old != nullptr;
    setenv("DISPLAY", (":" + std::string(number, std::strcspn(number, "\n"))).c_str(), 1);
    manager = spawn({"openbox"});
    for (int i = 0; i < 100; ++i) {
        if (command_output("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos) break;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(have_tools());
}

void WindowAmongOthers::TearDown() {
    if (game > 0) stop_program(game);
    if (pad.steps) std::fclose(pad.steps);
    stop_program(other);
    stop_program(manager);
    stop_program(server);
    if (had_display)
        setenv("DISPLAY", saved_display.c_str(), 1);
    else
        unsetenv("DISPLAY");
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
    ASSERT_LT(wait_for_picture(window, dir, decode("choose.lbm"), 0, 40s, shot), 300) << "no first menu";
}
