// pelmorix --replay: a runner's record played in the window in real time
// shows the runner's screens at the same moments on the game's clock, and
// leaves the player's save as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "session_support.h"
#include "support/runner.h"
#include "support/script.h"
#include "window_support.h"

using namespace std::chrono_literals;

namespace {

// The record's lines before the time, in a file of their own.
std::string record_before(const std::string &record, int ms, const std::string &path) {
    std::string kept;
    size_t from = 0;
    while (from < record.size()) {
        size_t eol = record.find('\n', from);
        std::string line = record.substr(from, eol - from + 1);
        from = eol == std::string::npos ? record.size() : eol + 1;
        if (line.rfind("at ", 0) == 0 && std::stod(line.substr(3)) >= ms) break;
        kept += line;
    }
    write_file_bytes(path, kept);
    return path;
}

}  // namespace

TEST(DesktopReplay, ARunnersRecordShowsTheRunnersScreensAndKeepsTheSave) {
    if (!have_tools()) GTEST_SKIP() << "needs Xvfb, xdotool and xwd";
    // The runner's session: the clear family's first kind, two presses.
    std::string script = click(menu_ms, 400, 40) + click(menu_ms + 500, 140, 30) + click(menu_ms + 1000, 300, 100) +
                         click(menu_ms + 2000, 320, 100) + click(menu_ms + 3000, 200, 60);
    std::string session_dir = fresh_run_dir("session");
    run_result session =
        run_in(session_dir, script + at(menu_ms + 3500, "key 27"), {.args = {"--record", session_dir + "/rec.txt"}});
    ASSERT_EQ(session.status, 0) << session.err;
    // The record without its Esc: the replay goes on until the player stops it.
    std::string record = read_file_bytes(session_dir + "/rec.txt");
    record = record.substr(0, record.rfind("at ", record.find(" key 27")));
    std::string dir = fresh_dir();
    write_file_bytes(dir + "/rec.txt", record);
    // The player's own save, on hard: the replay must not take it, or its
    // boards would differ, nor write it.
    std::string own(2192, '\0');
    for (int i = 0; i < 135; ++i) std::memcpy(&own[16 * i], "mine", 4);
    write_file_bytes(dir + "/pelmorix.dat", own);

    pid_t pid = start_timed_game(dir, {"--replay", "rec.txt"});
    running_game guard{pid};
    std::string window = find_window(pid);
    ASSERT_FALSE(window.empty()) << file_text(dir + "/stderr.txt");
    window_shot shot;
    ASSERT_LT(wait_for_picture(window, dir, decode("choose.lbm"), 0, 40s, shot), 300);
    // Twice during the record: on the board before the first press, and
    // after it. Between the two Space holds the game's clock: the first
    // board stays for as long as the pause lasts.
    const int before = menu_ms + 1700, after = menu_ms + 2600;
    auto expected_at = [&](int ms) {
        return replay_session(record_before(record, ms, dir + "/before.txt"), std::to_string(ms)).screen;
    };
    expected_picture first = expected_at(before), second = expected_at(after);
    ASSERT_TRUE(wait_for_game_time(dir + "/stderr.txt", before)) << "the game told no time";
    ASSERT_TRUE(take_shot(window, dir + "/at.xwd", shot));
    EXPECT_LT(mismatches(shot, first), 300) << "at " << before << " ms";
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window + " key space").c_str()), 0);
    ASSERT_TRUE(wait_for_game_time(dir + "/stderr.txt", after + 1000));
    ASSERT_TRUE(take_shot(window, dir + "/paused.xwd", shot));
    EXPECT_LT(mismatches(shot, first), 300) << "the board moved on while paused";
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window + " key space").c_str()), 0);
    EXPECT_LT(wait_for_picture(window, dir, second, 0, 10s, shot), 300) << "at " << after << " ms";
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window + " key Escape").c_str()), 0);
    int status = wait_for_exit(pid, 20s);
    guard.pid = -1;
    EXPECT_EQ(status, 0) << file_text(dir + "/stderr.txt");
    EXPECT_NE(file_text(dir + "/stdout.txt").find("Thank you for playing"), std::string::npos);
    EXPECT_TRUE(read_file_bytes(dir + "/pelmorix.dat") == own) << "the player's save was written";
}
