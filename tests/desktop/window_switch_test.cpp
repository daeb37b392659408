// The window among others, in an X server of its own with a window manager:
// switching full screen and back keeps the host pointer on the same spot of
// the picture, a click that brings the window back to the front acts, a
// button released over another window is released for the game, and a pad's
// direction held while the window loses the focus stops repeating.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

#include "own_display.h"
#include "session_support.h"

using namespace std::chrono_literals;

namespace {

// Stays all zero when xwininfo prints none of the expected lines, so a failed query reads as width
// 0 and not as an error.
struct window_place {
    int x = 0, y = 0, w = 0, h = 0;
};

window_place place_of(const std::string &window) {
    window_place p;
    std::istringstream info(command_output("xwininfo -id " + window));
    for (std::string line; std::getline(info, line);) {
        auto value = [&](const char *name, int &to) {
            // The search heeds case, so "Border width" is not taken for "Width". std::stoi skips
            // the blanks after the colon and stops at the first character that is not part of the
            // number.
            if (line.find(name) != std::string::npos) to = std::stoi(line.substr(line.find(':') + 1));
        };
        value("Absolute upper-left X", p.x);
        value("Absolute upper-left Y", p.y);
        value("Width", p.w);
        value("Height", p.h);
    }
    return p;
}

// The window manager resizes some time after the key, hence the polling: 100 tries, 50 ms apart,
// at least 5 seconds before giving up. Only the width is compared, so the callers pause again
// before they read the position.
bool wait_for_width(const std::string &window, int width) {
    for (int i = 0; i < 100; ++i) {
        if (place_of(window).w == width) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// The picture pixel under the host pointer.
void pointer_on_picture(const std::string &window, int *px, int *py) {
    window_place p = place_of(window);
    int x = 0, y = 0;
    std::string all = command_output("xdotool getmouselocation --shell");
    std::sscanf(all.c_str(), "X=%d\nY=%d", &x, &y);
    // The picture's rectangle is relative to the window, so both offsets come off before scaling
    // to 320 by 200. With p.x = 100, r.x = 0 and r.w = 640, a pointer at 681 gives 581 * 320 / 640
    // = 290.
    view_rect r = picture_rect(p.w, p.h);
    *px = (x - p.x - r.x) * 320 / r.w;
    *py = (y - p.y - r.y) * 200 / r.h;
}

// Waits until the host pointer stands on the picture pixel, as the game
// places it after the window changed size; where it stands then.
void wait_for_pointer_on(const std::string &window, int want_x, int want_y, int *px, int *py) {
    auto give_up = std::chrono::steady_clock::now() + 10s;
    do {
        pointer_on_picture(window, px, py);
        if (std::abs(*px - want_x) <= 1 && std::abs(*py - want_y) <= 1) return;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < give_up);
}

TEST_F(WindowAmongOthers, FullScreenAndBackKeepThePointerOnItsSpotOfThePicture) {
    ASSERT_NO_FATAL_FAILURE(start_in_menu());
    int screen_w = 0, screen_h = 0;
    std::istringstream(command_output("xdotool getdisplaygeometry")) >> screen_w >> screen_h;
    window_place first = place_of(window);
    ASSERT_LT(first.w, screen_w);
    // Near a corner, where the desktop's position of the pointer and the
    // picture's part ways most.
    const int spots[][2] = {{290, 30}, {20, 180}};
    for (const auto &spot : spots) {
        view_rect r = picture_rect(first.w, first.h);
        std::string move = "xdotool mousemove --window " + window + " " +
                           std::to_string(r.x + (2 * spot[0] + 1) * r.w / 640) + " " +
                           std::to_string(r.y + (2 * spot[1] + 1) * r.h / 400);
        // The game takes the move before the key: the server keeps their order.
        ASSERT_EQ(std::system(move.c_str()), 0);
        ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window + " key F11").c_str()), 0);
        ASSERT_TRUE(wait_for_width(window, screen_w)) << "no full screen";
        int px, py;
        wait_for_pointer_on(window, spot[0], spot[1], &px, &py);
        EXPECT_NEAR(px, spot[0], 1) << "entering full screen";
        EXPECT_NEAR(py, spot[1], 1) << "entering full screen";
        ASSERT_EQ(std::system("xdotool key F11"), 0);
        ASSERT_TRUE(wait_for_width(window, first.w)) << "full screen did not end";
        wait_for_pointer_on(window, spot[0], spot[1], &px, &py);
        EXPECT_NEAR(px, spot[0], 1) << "leaving full screen";
        EXPECT_NEAR(py, spot[1], 1) << "leaving full screen";
    }
}

// The window's size and full screen are the desktop's own settings: a game
// that ended on the whole screen starts there, and back in a window it has
// the size it last had.
TEST_F(WindowAmongOthers, ItStartsFullScreenAndAtItsLastSizeWhenItEndedSo) {
    ASSERT_NO_FATAL_FAILURE(start_in_menu());
    int screen_w = 0, screen_h = 0;
    std::istringstream(command_output("xdotool getdisplaygeometry")) >> screen_w >> screen_h;
    ASSERT_EQ(std::system(("xdotool windowsize --sync " + window + " 800 600").c_str()), 0);
    ASSERT_TRUE(wait_for_width(window, 800));
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window + " key F11").c_str()), 0);
    ASSERT_TRUE(wait_for_width(window, screen_w)) << "no full screen";
    std::this_thread::sleep_for(300ms);
    kill(game, SIGTERM);
    ASSERT_EQ(wait_for_exit(game, std::chrono::seconds(20)), 0) << file_text(dir + "/stderr.txt");
    game = -1;
    std::string settings = file_text(dir + "/pelmorix.conf");
    EXPECT_NE(settings.find("fullscreen=yes\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("window=800x600\n"), std::string::npos) << settings;

    game = start_game(dir, true, {"--record", "record.txt"});
    window = find_window(game);
    ASSERT_FALSE(window.empty()) << file_text(dir + "/stderr.txt");
    ASSERT_TRUE(wait_for_width(window, screen_w)) << "it did not start on the whole screen";
    ASSERT_LT(wait_for_picture(window, dir, decode("choose.lbm"), screen_w, std::chrono::seconds(40), shot), 300);
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window + " key F11").c_str()), 0);
    EXPECT_TRUE(wait_for_width(window, 800)) << "back in a window of another size: " << place_of(window).w;
    EXPECT_EQ(place_of(window).h, 600);
    std::this_thread::sleep_for(300ms);
    kill(game, SIGTERM);
    ASSERT_EQ(wait_for_exit(game, std::chrono::seconds(20)), 0) << file_text(dir + "/stderr.txt");
    game = -1;
    EXPECT_NE(file_text(dir + "/pelmorix.conf").find("fullscreen=no\n"), std::string::npos);
    EXPECT_EQ(size_of(dir + "/pelmorix.dat"), 2192u);
}

// Counts occurrences, so two on one line count twice.
int lines_with(const std::string &text, const std::string &what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// Another program's window, which can take the focus.
std::string open_other_window(pid_t &other, const char *geometry = "300x100+0+0") {
    other = spawn({"xmessage", "-geometry", geometry, "another program"});
    std::string found;
    for (int i = 0; i < 50 && found.empty(); ++i) {
        found = command_output("xdotool search --class Xmessage");
        std::this_thread::sleep_for(100ms);
    }
    return found.substr(0, found.find('\n'));
}

TEST_F(WindowAmongOthers, AClickThatBringsTheWindowBackToTheFrontActs) {
    if (std::system("command -v xmessage >/dev/null") != 0) GTEST_SKIP() << "needs xmessage";
    std::string xmessage = open_other_window(other);
    ASSERT_FALSE(xmessage.empty());
    ASSERT_NO_FATAL_FAILURE(start_in_menu());
    std::string record = dir + "/record.txt";
    ASSERT_TRUE(open_first_board(window, dir, shot, record)) << file_text(record);
    for (int round = 0; round < 3; ++round) {
        // The focus goes before the click comes: the server keeps their order.
        ASSERT_EQ(std::system(("xdotool windowactivate --sync " + xmessage).c_str()), 0);
        int before = lines_with(file_text(record), "down left");
        click_picture(window, shot, 160, 100);  // a cell of the board
        // Until the game has seen the press and its release, then the count.
        auto give_up = std::chrono::steady_clock::now() + 10s;
        std::string seen;
        do {
            seen = file_text(record);
            if (lines_with(seen, "down left") > before && lines_with(seen, "up left") == lines_with(seen, "down left"))
                break;
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < give_up);
        EXPECT_EQ(lines_with(seen, "down left"), before + 1) << "round " << round;
    }
}

// Pressed on the board, carried over another program's window and let go
// there: the game has the button up again, so the next click on the board
// acts. Then the same with the focus going to the other window while the
// button is down.
TEST_F(WindowAmongOthers, AButtonReleasedOverAnotherWindowIsReleasedForTheGame) {
    if (std::system("command -v xmessage >/dev/null") != 0) GTEST_SKIP() << "needs xmessage";
    std::string xmessage = open_other_window(other, "300x100-0-0");  // away from the game's window
    ASSERT_FALSE(xmessage.empty());
    ASSERT_NO_FATAL_FAILURE(start_in_menu());
    ASSERT_TRUE(open_first_board(window, dir, shot, dir + "/record.txt")) << file_text(dir + "/record.txt");
    window_place board = place_of(window), away = place_of(xmessage);
    ASSERT_TRUE(away.x >= board.x + board.w || away.y >= board.y + board.h) << "the windows overlap";
    view_rect r = picture_rect(shot.w, shot.h);
    std::string on_cell = "xdotool mousemove --window " + window + " " + std::to_string(r.x + r.w / 2) + " " +
                          std::to_string(r.y + r.h / 2);
    std::string on_other = "xdotool mousemove --window " + xmessage + " 150 50";
    for (const std::string &how : {std::string("mouseup 1"), "windowactivate --sync " + xmessage + " mouseup 1"}) {
        SCOPED_TRACE(how);
        std::this_thread::sleep_for(300ms);
        int before = lines_with(file_text(dir + "/record.txt"), "down left");
        ASSERT_EQ(std::system((on_cell + " mousedown 1").c_str()), 0);
        std::this_thread::sleep_for(300ms);
        ASSERT_EQ(std::system((on_other + " " + how).c_str()), 0);
        std::this_thread::sleep_for(300ms);
        click_picture(window, shot, 160, 100);
        // Until the game has seen the second press and its release (a busy
        // machine may take a while), or long enough that it never will.
        auto give_up = std::chrono::steady_clock::now() + 10s;
        std::string seen;
        do {
            seen = file_text(dir + "/record.txt");
            if (lines_with(seen, "down left") >= before + 2 &&
                lines_with(seen, "up left") == lines_with(seen, "down left"))
                break;
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < give_up);
        EXPECT_EQ(lines_with(seen, "down left"), before + 2) << seen;
    }
}

TEST_F(WindowAmongOthers, APadDirectionHeldAsTheFocusGoesStopsRepeating) {
    if (std::system("command -v xmessage >/dev/null") != 0) GTEST_SKIP() << "needs xmessage";
    std::string xmessage = open_other_window(other);
    ASSERT_FALSE(xmessage.empty());
    ASSERT_NO_FATAL_FAILURE(start_in_menu(true));
    ASSERT_EQ(std::system(("xdotool windowactivate --sync " + window).c_str()), 0);
    step(pad, "attach", 500ms);
    step(pad, "button dpleft 1", 200ms);
    // The focus has to go while the direction is still down; the release comes only after a full
    // second in which repeats would be recorded.
    ASSERT_EQ(std::system(("xdotool windowactivate --sync " + xmessage).c_str()), 0);
    std::this_thread::sleep_for(1000ms);
    step(pad, "button dpleft 0", 300ms);
    EXPECT_EQ(keys_named(recorded_keys(dir + "/record.txt"), "0 75").size(), 1u) << file_text(dir + "/record.txt");
}

}  // namespace
