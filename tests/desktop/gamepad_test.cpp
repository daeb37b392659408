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

#include "own_display.h"

using namespace std::chrono_literals;

namespace {

TEST_F(WindowAmongOthers, PadPressesArriveAsKeysAndRepeatLikeTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(start_in_menu(true));
    // SDL hands pad events only to a game whose window has the focus.
    ASSERT_EQ(std::system(("xdotool windowactivate --sync " + window).c_str()), 0);

    step(pad, "attach", 500ms);
    step(pad, "button dpup 1", 700ms);  // the press, 400 ms, 520 ms, 640 ms
    step(pad, "button dpup 0", 300ms);
    step(pad, "axis leftx 30000", 100ms);
    step(pad, "axis leftx 0", 200ms);
    step(pad, "axis lefty 30000", 200ms);  // held down on the stick...
    step(pad, "detach", 1000ms);           // ...as the pad is pulled out
    step(pad, "attach", 500ms);            // another one plugged in
    step(pad, "button a 1", 100ms);
    step(pad, "button a 0", 100ms);
    step(pad, "button b 1", 100ms);
    step(pad, "button b 0", 300ms);
    kill(pad.pid, SIGTERM);
    EXPECT_EQ(wait_for_exit(pad.pid, 20s), 0) << file_text(dir + "/stderr.txt");
    game = -1;  // ended here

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
