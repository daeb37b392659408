// Series codes through the runner: every series names its code, the code
// plays the same boards from any clock, the day's series holds for a day,
// and a text that is no code is refused in one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/runner.h"
#include "support/script.h"

namespace {

// The codes of the series begun, from the trace.
std::vector<std::string> series_codes(const run_result &run) {
    std::vector<std::string> codes;
    for (const std::string &e : trace_events(run, "series ")) codes.push_back(e.substr(7));
    return codes;
}

// Each run in a folder of its own, so that its shots stay.
run_result run_with(const std::string &script, const std::vector<std::string> &args, const std::string &tag = "") {
    return run_in(fresh_run_dir(tag), script, {.args = args});
}

}  // namespace

// Two series of one run, the second starting from wherever the first left
// the generator: each one's code, asked for at another clock, shows the
// same score table and the same first board.
TEST(SeriesCode, EachSeriesOfARunComesBackFromItsCode) {
    std::string played = click(menu_ms, 400, 40) + click(menu_ms + 500, 140, 30) + at(menu_ms + 1000, "shot table0") +
                         click(menu_ms + 1500, 300, 100) + at(menu_ms + 2000, "shot board0") +
                         at(menu_ms + 2500, "key 113") +  // q: the series ends, no score to enter
                         click(menu_ms + 3500, 330, 130) + click(menu_ms + 4000, 370, 55) +
                         at(menu_ms + 4500, "shot table1") + click(menu_ms + 5000, 300, 100) +
                         at(menu_ms + 5500, "shot board1") + at(menu_ms + 6000, "key 27");
    run_result run = run_with(played, {"--clock", "1750000000"}, "played");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> codes = series_codes(run);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0].substr(0, 4), "c1e-");
    EXPECT_EQ(codes[1].substr(0, 4), "t2e-");
    for (int s = 0; s < 2; ++s) {
        std::string again = at(menu_ms - 500, "shot table") + click(menu_ms, 300, 100) +
                            at(menu_ms + 500, "shot board") + at(menu_ms + 1000, "key 27");
        run_result raced = run_with(again, {"--clock", "1234567", "--series", codes[s]}, "raced" + std::to_string(s));
        ASSERT_EQ(raced.status, 0) << raced.err;
        EXPECT_EQ(series_codes(raced), std::vector<std::string>{codes[s]});
        std::string n = std::to_string(s);
        EXPECT_TRUE(shot_pixels(raced, "table") == shot_pixels(run, "table" + n)) << codes[s];
        EXPECT_TRUE(shot_pixels(raced, "board") == shot_pixels(run, "board" + n)) << codes[s];
    }
}

// A code in capitals is the same code; after its series the menus come as
// ever, and the next series is the game's own.
TEST(SeriesCode, TheMenusFollowTheCodedSeries) {
    std::string script = click(menu_ms, 300, 100) + at(menu_ms + 500, "key 113") + click(menu_ms + 1500, 400, 40) +
                         click(menu_ms + 2000, 140, 30) + click(menu_ms + 2500, 300, 100) +
                         at(menu_ms + 3000, "key 27");
    run_result run = run_with(script, {"--clock", "1000000", "--series", "T3M-BEEF"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> codes = series_codes(run);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0], "t3m-beef");
    // The medium difficulty was the code's: the player's own comes back.
    EXPECT_EQ(codes[1].substr(0, 4), "c1e-");
}

// The day's series by the calendar clock (UTC) when the series begins: the
// same all day, another the next.
TEST(SeriesCode, TodayHoldsForOneDay) {
    const long long day = 20000;  // 2024-10-04
    std::string script = click(menu_ms, 300, 100) + at(menu_ms + 500, "key 27");
    auto code_at = [&](long long clock) {
        run_result run = run_with(script, {"--clock", std::to_string(clock), "--series", "today"});
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> codes = series_codes(run);
        return codes.size() == 1 ? codes[0] : "";
    };
    std::string morning = code_at(day * 86400 + 5), night = code_at(day * 86400 + 86000);
    std::string next = code_at((day + 1) * 86400 + 5);
    EXPECT_FALSE(morning.empty());
    EXPECT_EQ(morning, night);
    EXPECT_NE(morning, next);
}

// One line on standard error, status 2, nothing played.
TEST(SeriesCode, ATextThatIsNoCodeIsRefusedInOneLine) {
    for (const char *bad : {"c1e-12345678a", "c6e-1", "x1e-1", "c1e", "c1e-0f", "today2", "c1e-1 "}) {
        run_result run = run_with(at(menu_ms, "key 27"), {"--series", bad});
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_EQ(run.out, "") << bad;
        EXPECT_EQ(run.err, std::string("pelmorix-headless: \"") + bad +
                               "\" is not a series code (one is like c1e-6acf, or today)\n");
    }
}
