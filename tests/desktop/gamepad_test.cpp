// A game controller in the desktop game, through SDL's virtual joystick: its
// presses reach the PC as keys (found in the game's record), a held
// direction repeats after 400 ms and then every 120 ms, a pad pulled out
// while held leaves nothing repeating, and one plugged in while the game
// runs works at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pad_support.h"
#include "window_support.h"

using namespace std::chrono_literals;

namespace {

TEST(DesktopGamepad, PadPressesArriveAsKeysAndRepeatLikeTheKeyboard) {
    if (!have_tools()) GTEST_SKIP() << "needs DISPLAY, xdotool and xwd";
    std::string dir = fresh_dir();
    pad_game game = start_pad_game(dir);
    ASSERT_GT(game.pid, 0);
    std::string window = find_window(game.pid);
    ASSERT_FALSE(window.empty()) << file_text(dir + "/stderr.txt");
    window_shot shot;
    ASSERT_LT(wait_for_picture(window, dir, decode("choose.lbm"), 0, 40s, shot), 300) << "the first menu did not show";
    // SDL hands pad events only to a game whose window has the focus.
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window).c_str()), 0);

    step(game, "attach", 500ms);
    step(game, "button dpup 1", 700ms);  // the press, 400 ms, 520 ms, 640 ms
    step(game, "button dpup 0", 300ms);
    step(game, "axis leftx 30000", 100ms);
    step(game, "axis leftx 0", 200ms);
    step(game, "axis lefty 30000", 200ms);  // held down on the stick...
    step(game, "detach", 1000ms);           // ...as the pad is pulled out
    step(game, "attach", 500ms);            // another one plugged in
    step(game, "button a 1", 100ms);
    step(game, "button a 0", 100ms);
    step(game, "button b 1", 100ms);
    step(game, "button b 0", 300ms);
    kill(game.pid, SIGTERM);
    EXPECT_EQ(wait_for_exit(game.pid, 20s), 0) << file_text(dir + "/stderr.txt");
    std::fclose(game.steps);

    std::vector<recorded_key> keys = recorded_keys(dir + "/record.txt");
    std::vector<recorded_key> ups = keys_named(keys, "0 72");
    ASSERT_EQ(ups.size(), 4u) << file_text(dir + "/record.txt");
    EXPECT_NEAR(ups[1].at_ms - ups[0].at_ms, 400, 30);
    EXPECT_NEAR(ups[2].at_ms - ups[1].at_ms, 120, 30);
    EXPECT_NEAR(ups[3].at_ms - ups[2].at_ms, 120, 30);
    EXPECT_EQ(keys_named(keys, "0 77").size(), 1u);  // a short push right
    EXPECT_EQ(keys_named(keys, "0 80").size(), 1u);  // down, pulled out before it repeated
    std::vector<std::string> order;
    for (const recorded_key &k : keys) order.push_back(k.key);
    std::vector<std::string> expected = {"0 72", "0 72", "0 72", "0 72", "0 77", "0 80", "13", "113"};
    EXPECT_EQ(order, expected) << file_text(dir + "/record.txt");
}

}  // namespace
