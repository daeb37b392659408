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
#include <cmath>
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
    ASSERT_EQ(wait_for_picture(game.window, game.dir, decode("choose.lbm"), 0, 40s, game.shot), 0)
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
    ASSERT_EQ(wait_for_picture(window, dir, menu, 0, 40s, shot), 0) << "the first menu did not show";
    EXPECT_EQ(shot.w, first_w);
    EXPECT_EQ(shot.h, first_h);

    // A window of another shape: the picture stays 4:3 between black bars.
    ASSERT_EQ(std::system(("xdotool windowsize --sync " + window + " 1000 500").c_str()), 0);
    EXPECT_EQ(wait_for_picture(window, dir, menu, 1000, 10s, shot), 0);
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
    ASSERT_EQ(wait_for_picture(window, dir, replayed_screen(record, 1500), 0, 20s, shot), 0);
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

// What a beep in the disk driver's capture measures: its length above a
// tenth of its peak, its RMS over its middle 150 ms in dBFS, its steepest step
// (all of full scale).
struct heard_beep {
    bool found = false;
    double ms = 0, dbfs = 0, step = 0;
};

heard_beep measure_capture(const std::string &capture) {
    std::ifstream in(capture, std::ios::binary);
    std::vector<int16_t> w;
    for (int16_t v; in.read(reinterpret_cast<char *>(&v), 2);) w.push_back(v);
    heard_beep b;
    int peak = 0;
    for (int16_t v : w) peak = std::max(peak, std::abs(static_cast<int>(v)));
    if (peak < 30) return b;
    long first = -1, last = -1;
    for (size_t i = 0; i < w.size(); ++i)
        if (std::abs(static_cast<int>(w[i])) * 10 >= peak) {
            if (first < 0) first = static_cast<long>(i);
            last = static_cast<long>(i);
        }
    double sum = 0;
    size_t from = static_cast<size_t>(first) + 1200, to = from + 7200;
    if (to > w.size()) return b;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(w[i]) * w[i];
    for (long i = first + 1; i <= last; ++i)
        b.step = std::max(b.step, std::abs(w[static_cast<size_t>(i)] - w[static_cast<size_t>(i) - 1]) / 32767.0);
    b.found = true;
    b.ms = static_cast<double>(last - first) / 48.0;
    b.dbfs = 10 * std::log10(sum / static_cast<double>(to - from) / (32767.0 * 32767.0));
    return b;
}

// The PC's option beep through the small speaker at full volume, as its
// synth renders it; the page's test holds its host to the same figure, each
// within 0.75 dB, so the two hosts are within 1.5 dB of each other.
constexpr double beep_dbfs = -18.9;

// On the options screen: the sounds switched off (silent) when they are on,
// then on (the beep); the beep as the sound device played it.
heard_beep option_beep(game_in_menu &game, bool sounds_on) {
    const std::string record = game.dir + "/session.txt", capture = game.dir + "/sound.raw";
    if (sounds_on) {
        EXPECT_TRUE(click_seen(game.window, game.shot, 100, 58, record, 10s));
        std::this_thread::sleep_for(300ms);
    }
    std::filesystem::remove(capture);
    EXPECT_TRUE(click_seen(game.window, game.shot, 100, 58, record, 10s));
    EXPECT_GT(settled_size(capture, 10s), 0) << "the device did not rest after the beep";
    return measure_capture(capture);
}

// Started again in the same folder, with its settings and save as they are.
void start_again_in_first_menu(game_in_menu &game, const std::vector<std::string> &args) {
    std::filesystem::remove(game.dir + "/session.txt");
    game.pid = start_game(game.dir, true, args);
    game.window = find_window(game.pid);
    ASSERT_FALSE(game.window.empty()) << file_text(game.dir + "/stderr.txt");
    ASSERT_LT(wait_for_picture(game.window, game.dir, decode("choose.lbm"), 0, 40s, game.shot), 300)
        << "the first menu did not show";
}

std::string window_title(const std::string &window) {
    std::string name = command_output("xdotool getwindowname " + window);
    return name.substr(0, name.find('\n'));
}

// The beep at the PC's level through the small speaker; the volume keys
// take it down 6 dB and say so in the title; the settings file keeps that
// for the next run; an option wins for its run and is not kept.
TEST(DesktopWindow, TheVolumeKeysTheSettingsFileAndTheOptionsSetTheBeepsLevel) {
    if (!have_tools()) GTEST_SKIP() << "needs Xvfb, xdotool and xwd";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "sound.raw", 1);
    game_in_menu game;
    start_in_first_menu(game, {"--record", "session.txt"});
    if (HasFatalFailure()) return;
    const std::string settings = game.dir + "/pelmorix.conf";
    ASSERT_TRUE(click_seen(game.window, game.shot, 25, 193, game.dir + "/session.txt", 10s));  // options
    heard_beep full = option_beep(game, false);
    ASSERT_TRUE(full.found) << "no beep in the capture";
    EXPECT_NEAR(full.dbfs, beep_dbfs, 0.75);
    EXPECT_NEAR(full.ms, 200, 12) << "the beep and the filter's short ring";

    std::string keys = "xdotool windowfocus --sync " + game.window + " key minus minus minus equal minus minus";
    ASSERT_EQ(std::system(keys.c_str()), 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(window_title(game.window), "Pelmorix - volume 60");
    ASSERT_EQ(std::system(("xdotool key minus")), 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(window_title(game.window), "Pelmorix - volume 50");
    heard_beep half = option_beep(game, true);
    ASSERT_TRUE(half.found);
    EXPECT_NEAR(half.dbfs - full.dbfs, -6.02, 0.3);
    EXPECT_EQ(window_title(game.window), "Pelmorix") << "the title still names the volume";
    EXPECT_NE(file_text(settings).find("volume=50\n"), std::string::npos) << file_text(settings);
    kill(game.pid, SIGTERM);
    ASSERT_EQ(wait_for_exit(game.pid, 20s), 0) << file_text(game.dir + "/stderr.txt");
    EXPECT_EQ(size_of(game.dir + "/pelmorix.dat"), 2192u);

    // The next run plays at the kept volume (the save keeps the sounds on).
    start_again_in_first_menu(game, {"--record", "session.txt"});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(click_seen(game.window, game.shot, 25, 193, game.dir + "/session.txt", 10s));
    heard_beep next = option_beep(game, true);
    ASSERT_TRUE(next.found);
    EXPECT_NEAR(next.dbfs - full.dbfs, -6.02, 0.3) << "the next run";
    kill(game.pid, SIGTERM);
    ASSERT_EQ(wait_for_exit(game.pid, 20s), 0) << file_text(game.dir + "/stderr.txt");

    // Options for one run: full volume, the bare square wave, as loud and sharp.
    const std::string kept = file_text(settings);
    start_again_in_first_menu(game, {"--record", "session.txt", "--volume", "100", "--speaker", "raw"});
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(click_seen(game.window, game.shot, 25, 193, game.dir + "/session.txt", 10s));
    heard_beep raw = option_beep(game, true);
    ASSERT_TRUE(raw.found);
    EXPECT_NEAR(raw.dbfs, full.dbfs, 0.6);
    EXPECT_GT(raw.step, 1.5 * full.step) << "the raw edges are no sharper than the small speaker's";
    EXPECT_GE(raw.ms, 200 - 1) << "the beep was cut short";
    EXPECT_LE(raw.ms, 200 + 10) << "the beep is 200 ms";
    kill(game.pid, SIGTERM);
    ASSERT_EQ(wait_for_exit(game.pid, 20s), 0) << file_text(game.dir + "/stderr.txt");
    EXPECT_EQ(file_text(settings), kept) << "the options went into the settings file";
}

// A settings file the game cannot use never stops it and never touches the
// save: it is named in a line and left as it is.
TEST(DesktopWindow, ASettingsFileOfAnyKindNeverStopsTheGame) {
    if (!have_tools()) GTEST_SKIP() << "needs Xvfb, xdotool and xwd";
    struct bad_case {
        const char *what;
        void (*make)(const std::string &dir);
        int lines;  // on standard error, naming the file
    } cases[] = {
        {"lines of junk", [](const std::string &d) { std::ofstream(d + "/pelmorix.conf") << "volume=loud\njunk\n"; },
         2},
        {"bytes of junk",
         [](const std::string &d) { std::ofstream(d + "/pelmorix.conf", std::ios::binary) << std::string(300, '\0'); },
         1},
        {"a folder", [](const std::string &d) { fs::create_directory(d + "/pelmorix.conf"); }, 1},
        {"a link to the save",
         [](const std::string &d) {
             std::ofstream(d + "/pelmorix.dat", std::ios::binary) << std::string(2192, '\0');
             fs::create_symlink(d + "/pelmorix.dat", d + "/pelmorix.conf");
         },
         1},
        {"a link into a missing folder",
         [](const std::string &d) { fs::create_symlink(d + "/missing/pelmorix.conf", d + "/pelmorix.conf"); }, 1},
    };
    for (const bad_case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = fresh_dir();
        c.make(dir);
        auto stat_of = [&] { return fs::symlink_status(dir + "/pelmorix.conf").type(); };
        auto before = stat_of();
        std::string text_before = fs::is_regular_file(dir + "/pelmorix.conf") ? file_text(dir + "/pelmorix.conf") : "";
        pid_t pid = start_game(dir);
        std::string window = find_window(pid);
        ASSERT_FALSE(window.empty()) << file_text(dir + "/stderr.txt");
        ASSERT_TRUE(wait_for_change(window, dir, window_shot{}, 20s)) << "the logo did not fade in";
        kill(pid, SIGTERM);
        ASSERT_EQ(wait_for_exit(pid, 20s), 0) << file_text(dir + "/stderr.txt");
        std::string err = file_text(dir + "/stderr.txt");
        int named = 0;
        std::istringstream lines(err);
        for (std::string line; std::getline(lines, line);) named += line.find("pelmorix.conf") != std::string::npos;
        EXPECT_EQ(named, c.lines) << err;
        EXPECT_EQ(stat_of(), before);
        if (before == fs::file_type::regular) {
            EXPECT_EQ(file_text(dir + "/pelmorix.conf"), text_before);
        }
        // The save is the game's own, whatever the settings file led to.
        EXPECT_EQ(size_of(dir + "/pelmorix.dat"), 2192u);
        EXPECT_EQ(file_text(dir + "/pelmorix.dat").find("volume"), std::string::npos);
    }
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
