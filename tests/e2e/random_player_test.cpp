// An hour of a random player: clicks anywhere but the quit corner, keys of
// every kind but Esc. The game must still be running at the end, and then end
// in order through Esc on a board.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/runner.h"
#include "support/script.h"

namespace {}  // namespace

TEST(RandomPlayer, AnHourOfRandomInputEndsOnlyThroughEsc) {
    std::mt19937 pick(20261220);
    auto below = [&](int n) { return static_cast<int>(pick() % static_cast<unsigned>(n)); };
    const long hour = 3600L * 1000;
    std::string script;
    long t = 14000;
    while (t < hour) {
        t += 100 + below(1400);
        int x = below(640), y = below(200);
        if (x > 540 && y > 180) continue;  // the first menu's quit region
        switch (below(12)) {
            case 0:
                script += at(t, "key " + std::to_string("aZq9 _\r\b"[below(8)] & 255));
                break;
            case 1:
                script += at(t, "key 0 " + std::to_string(59 + below(25)));
                break;  // extended keys
            case 2:
                script += at(t, "move " + std::to_string(x) + " " + std::to_string(y)) + at(t, "down right");
                script += at(t + below(3000), "up right");
                t += 3000;
                break;
            default:
                script += at(t, "click " + std::to_string(x) + " " + std::to_string(y));
                break;
        }
    }
    // Whatever screen the hour ended on, these steps reach a board, where Esc ends the game.
    long end = t + 2000;
    for (int round = 0; round < 6; ++round) {
        for (const char *step : {"key 13", "key 27", "click 300 100", "key 27", "click 300 100", "key 27",
                                 "click 300 100", "key 27", "click 100 188", "key 27"}) {
            script += at(t += 1500, step);
        }
    }
    auto run = run_game_script(script, {{"--limit", std::to_string(t + 10000)}});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(run.trace.empty());
    EXPECT_EQ(trace_events(run).back(), "exit 0");
    EXPECT_GT(trace_time(run.trace.back()), static_cast<double>(end));
    EXPECT_EQ(read_file_bytes(run.dir + "/pelmorix.dat").size(), 2192u);
}
