// The desktop game in a real X server: the window opens at its first size,
// the opening screens lead to the first menu as the archive draws it, the
// picture keeps its 4:3 shape between black bars when the window changes,
// and a click on quit, Esc on a board or a signal ends the game in order,
// also while it sleeps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "session_support.h"
#include "speaker_synth.h"
#include "window_support.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A fresh game, its window and the first menu on it, after the opening
// screens (the logo fade, the title and the credits: about 13 seconds).
struct game_in_menu {
    std::string dir, window;
    pid_t pid = -1;
    window_shot shot;
};

void start_in_first_menu(game_in_menu &game, const std::vector<std::string> &args = {}) {
    game.dir = fresh_dir();
    game.pid = start_game(game.dir, true, args);
    game.window = find_window(game.pid);
    ASSERT_FALSE(game.window.empty()) << file_text(game.dir + "/stderr.txt");
    ASSERT_LT(wait_for_picture(game.window, game.dir, decode("choose.lbm"), 0, 40s, game.shot), 300)
        << "the first menu did not show";
}

TEST(DesktopWindow, OpeningLeadsToTheFirstMenuAndQuitSaves) {
    if (!have_tools()) GTEST_SKIP() << "needs Xvfb, xdotool and xwd";
    std::string dir = fresh_dir();
    expected_picture menu = decode("choose.lbm");
    pid_t pid = start_game(dir);
    std::string window = find_window(pid);
    ASSERT_FALSE(window.empty()) << file_text(dir + "/stderr.txt");

    int screen_w = 0, screen_h = 0, first_w = 0, first_h = 0;
    std::istringstream(command_output("xdotool getdisplaygeometry")) >> screen_w >> screen_h;
    first_window_size(screen_w, screen_h, &first_w, &first_h);

    // The logo fade, the title and the credits take about 13 seconds.
    window_shot shot;
    ASSERT_LT(wait_for_picture(window, dir, menu, 0, 40s, shot), 300) << "the first menu did not show";
    EXPECT_EQ(shot.w, first_w);
    EXPECT_EQ(shot.h, first_h);

    // A window of another shape: the picture stays 4:3 between black bars.
    ASSERT_EQ(std::system(("xdotool windowsize --sync " + window + " 1000 500").c_str()), 0);
    EXPECT_LT(wait_for_picture(window, dir, menu, 1000, 10s, shot), 300);
    ASSERT_EQ(shot.w, 1000);
    EXPECT_TRUE(bars_black(shot));

    // The quit region: mouse units x 544-640, y 185-200.
    click_picture(window, shot, 296, 193);
    EXPECT_EQ(wait_for_exit(pid, 20s), 0) << file_text(dir + "/stderr.txt");
    EXPECT_EQ(size_of(dir + "/pelmorix.dat"), 2192u);
    EXPECT_FALSE(file_text(dir + "/stdout.txt").empty());  // the exit text
}

TEST(DesktopWindow, EscapeOnABoardEndsTheGame) {
    if (!have_tools()) GTEST_SKIP() << "needs Xvfb, xdotool and xwd";
    game_in_menu game;
    ASSERT_NO_FATAL_FAILURE(start_in_first_menu(game, {"--record", "session.txt"}));
    auto &[dir, window, pid, shot] = game;
    const std::string record = dir + "/session.txt";
    ASSERT_TRUE(click_seen(window, shot, 67, 47, record, 10s));    // the pattern family
    ASSERT_TRUE(click_seen(window, shot, 72, 34, record, 10s));    // its first kind: the score table
    ASSERT_TRUE(click_seen(window, shot, 160, 100, record, 10s));  // past the table: the board
    // Keys typed before the board plays are dropped: Esc goes once it shows.
    ASSERT_LT(wait_for_picture(window, dir, replayed_screen(record, 1500), 0, 20s, shot), 300);
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window + " key Escape").c_str()), 0);
    EXPECT_EQ(wait_for_exit(pid, 20s), 0) << file_text(dir + "/stderr.txt");
    EXPECT_EQ(size_of(dir + "/pelmorix.dat"), 2192u);
}

TEST(DesktopWindow, TermAndHangUpSignalsEndTheGameInOrder) {
    if (!have_tools()) GTEST_SKIP() << "needs Xvfb, xdotool and xwd";
    // SIGHUP: the terminal the game was started from was closed.
    for (int sig : {SIGTERM, SIGHUP}) {
        std::string dir = fresh_dir();
        pid_t pid = start_game(dir);
        std::string window = find_window(pid);
        ASSERT_FALSE(window.empty()) << file_text(dir + "/stderr.txt");
        ASSERT_TRUE(wait_for_change(window, dir, window_shot{}, 20s)) << "the logo did not fade in";
        kill(pid, sig);
        EXPECT_EQ(wait_for_exit(pid, 20s), 0) << sig << ": " << file_text(dir + "/stderr.txt");
        EXPECT_EQ(size_of(dir + "/pelmorix.dat"), 2192u) << sig;
        EXPECT_FALSE(file_text(dir + "/stdout.txt").empty()) << sig;
    }
}

// A game asleep in the first menu, waiting for the player, ends at once on
// a signal: the signal wakes it instead of waiting for its next look round
// (up to a second after the last input).
TEST(DesktopWindow, ASignalEndsAGameAsleepInTheMenuAtOnce) {
    if (!have_tools()) GTEST_SKIP() << "needs Xvfb, xdotool and xwd";
    game_in_menu game;
    ASSERT_NO_FATAL_FAILURE(start_in_first_menu(game));
    auto &[dir, window, pid, shot] = game;
    // The pointer moves, the game answers and goes back to sleep: the window
    // shows the pointer at its new place at the next retrace, long after.
    window_shot before;
    ASSERT_TRUE(take_shot(window, dir + "/before.xwd", before));
    ASSERT_EQ(std::system(("xdotool mousemove --window " + window + " 40 40").c_str()), 0);
    ASSERT_TRUE(wait_for_change(window, dir, before, 10s)) << "the pointer did not move";
    auto sent = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    // Timed to the save, the end's first step: a game that slept on would
    // come to it up to a second late, while what follows it (the leak
    // checker's look at the memory under the sanitizers) takes its own time
    // on a busy machine.
    const std::string save = dir + "/pelmorix.dat";
    while (!std::filesystem::exists(save) && std::chrono::steady_clock::now() - sent < 20s)
        std::this_thread::sleep_for(2ms);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 600ms);
    EXPECT_EQ(wait_for_exit(pid, 20s), 0) << file_text(dir + "/stderr.txt");
    EXPECT_EQ(size_of(save), 2192u);
}

// The size of a file once it has stopped growing for half a second (a sound
// device that SDL's disk driver writes into every 10 ms), or -1.
long long settled_size(const std::string &path, std::chrono::seconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    long long last = -1;
    while (std::chrono::steady_clock::now() < end) {
        long long now = static_cast<long long>(size_of(path));
        if (now == last) return now;
        last = now;
        std::this_thread::sleep_for(500ms);
    }
    return -1;
}

// A second after the last tone the sound device is closed, so an idle game
// wakes nothing; the next tone opens it again and plays whole.
TEST(DesktopWindow, TheSoundDeviceRestsInSilenceAndTheNextBeepPlaysWhole) {
    if (!have_tools()) GTEST_SKIP() << "needs Xvfb, xdotool and xwd";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "sound.raw", 1);  // in the game's folder
    game_in_menu game;
    start_in_first_menu(game, {"--record", "session.txt", "--speaker", "raw"});
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    if (HasFatalFailure()) return;
    auto &[dir, window, pid, shot] = game;
    const std::string capture = dir + "/sound.raw";
    EXPECT_GE(settled_size(capture, 10s), 0) << "the device kept running in the menu";

    const std::string record = dir + "/session.txt";
    ASSERT_TRUE(click_seen(window, shot, 25, 193, record, 10s));  // options
    ASSERT_TRUE(click_seen(window, shot, 100, 58, record, 10s));  // sounds on: a beep of 200 ms
    long long size = settled_size(capture, 10s);
    ASSERT_GT(size, 0) << "the device did not rest after the beep";
    std::ifstream in(capture, std::ios::binary);
    std::vector<int16_t> samples(static_cast<size_t>(size) / 2);
    in.read(reinterpret_cast<char *>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    long long first = -1, last = -1;
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i]) >= speaker_amplitude / 2) {
            if (first < 0) first = static_cast<long long>(i);
            last = static_cast<long long>(i);
        }
    ASSERT_GE(first, 0) << "no beep in the capture";
    // 200 ms at 48 kHz. Never shorter: a device that woke late must not cut
    // it. On a machine busy past its cores SDL's disk driver falls behind and
    // the stream's catching up may stretch it by a few milliseconds (6.4 seen
    // with two sanitizer suites side by side), which a speaker would not.
    EXPECT_GE(last - first, 9600 - 48) << "the beep was cut short";
    EXPECT_LE(last - first, 9600 + 480) << "the beep is 200 ms at 48 kHz";

    kill(pid, SIGTERM);
    EXPECT_EQ(wait_for_exit(pid, 20s), 0) << file_text(dir + "/stderr.txt");
}

TEST(DesktopWindow, WithoutADisplayItSaysSoInOneLine) {
    std::string dir = fresh_dir();
    pid_t pid = start_game(dir, false);
    EXPECT_EQ(wait_for_exit(pid, 20s), 1);
    std::string err = file_text(dir + "/stderr.txt");
    EXPECT_EQ(err.rfind("pelmorix: no display", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(file_text(dir + "/stdout.txt").empty());
    EXPECT_FALSE(fs::exists(dir + "/pelmorix.dat"));
}

}  // namespace
