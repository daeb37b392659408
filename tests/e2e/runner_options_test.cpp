// The runner's own command line: what it answers before any game starts;
// and how fast it plays.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "support/runner.h"

namespace {

struct answer {
    // Exit code of the command, or -1 when no pipe opened or it did not exit normally, which
    // matches none of the expected codes below.
    int status;
    std::string out;
};

// The runner with these arguments, its standard output and error as one.
answer run_runner(const std::string &args) {
    // The shell splits args at spaces, so a value holding spaces or shell characters must come
    // already quoted.
    std::string command = std::string(PELMORIX_RUNNER) + " " + args + " 2>&1";
    answer result{-1, ""};
    std::FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, pipe)) > 0) result.out.append(block, n);
    // Closed only after reading to end of file, so no output is lost; pclose waits and returns a
    // wait status, not a plain exit code.
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace

TEST(RunnerOptions, VersionAndBadOptionsAnswerInOneLine) {
    struct {
        const char *args;
        int status;
        // Compared whole, so an extra line or a missing final newline fails the case.
        std::string out;
    } cases[] = {
        {"--version", 0, "pelmorix-headless " PELMORIX_VERSION "\n"},
        {"--bogus", 2, "pelmorix-headless: unknown option --bogus (try pelmorix-headless --help)\n"},
        {"stray", 2, "pelmorix-headless: unexpected argument stray (try pelmorix-headless --help)\n"},
        {"--clock", 2, "pelmorix-headless: option --clock needs a value (try pelmorix-headless --help)\n"},
    };
    for (const auto &c : cases) {
        answer got = run_runner(c.args);
        EXPECT_EQ(got.status, c.status) << c.args;
        EXPECT_EQ(got.out, c.out) << c.args;
    }
}

// The runner moves its clock on through a board's loop as through a menu's:
// an hour on a board, left alone or clicked every 300 ms, plays in a fraction
// of the seconds it takes poll by poll (about three, and many more under the
// sanitizers), whatever else the machine runs.
TEST(RunnerSpeed, AnHourOnABoardTakesLessThanASecond) {
    const std::string timer_off = "at 14000 click 50 193\nat 15000 click 200 110\nat 16000 click 200 188\n";
    std::string flat = timer_off + "at 17000 click 400 40\nat 18000 click 140 30\n";
    std::string cube = timer_off + "at 17000 click 330 130\nat 18000 click 196 30\n";
    std::string clicks = flat;
    for (long long t = 19000; t < 3619000; t += 300) clicks += "at " + std::to_string(t) + " click 320 100\n";
    const struct {
        const char *name;
        std::string script;
    } cases[] = {{"flat alone", flat}, {"cube alone", cube}, {"clicks", clicks}};
    for (const auto &c : cases) {
        auto started = std::chrono::steady_clock::now();
        run_result run = run_game_script(c.script + "at 3620000 key 27\n");
        auto spent = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_LT(std::chrono::duration<double>(spent).count(), 1.0) << c.name;
    }
}
