// The runner as a tool people script: what it is given wrongly is refused at
// once with one line and status 2, and what it writes goes out as it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/runner.h"
#include "support/script.h"

namespace fs = std::filesystem;

namespace {

struct refusal {
    const char *name;
    std::vector<std::string> args;
    const char *says;  // part of the one line on standard error
};

TEST(RunnerAbuse, BadArgumentsAreOneLineAndStatusTwo) {
    std::string dir = fresh_run_dir();
    fs::create_directory(dir + "/a folder");
    const refusal cases[] = {
        {"a device that never ends", {"--script", "/dev/zero"}, "larger than 64 MiB"},
        {"a folder as the script", {"--script", "a folder"}, "is a folder"},
        {"no such script", {"--script", "missing.txt"}, "cannot be read"},
        {"a trace that cannot be written", {"--trace", "a folder/x/trace.txt"}, "cannot write the trace"},
    };
    for (const refusal &c : cases) {
        int status = wait_runner(spawn_runner(dir, c.args));
        std::string err = read_file_bytes(dir + "/stderr.txt");
        EXPECT_EQ(status, 2) << c.name << ": " << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
    }
}

TEST(RunnerAbuse, AHugeTextLineIsRefusedByItsNumber) {
    std::string dir = fresh_run_dir();
    write_file_bytes(dir + "/script.txt", at(100, "key 13") + "at 200 text " + std::string(10 << 20, 'a') + "\n");
    int status = wait_runner(spawn_runner(dir, {"--script", "script.txt"}));
    EXPECT_EQ(status, 2);
    EXPECT_NE(read_file_bytes(dir + "/stderr.txt").find("line 2: line too long"), std::string::npos);
}

TEST(RunnerAbuse, AMissingShotsFolderIsMadeOnce) {
    std::string dir = fresh_run_dir();
    std::string script = at(menu_ms, "shot menu") + at(menu_ms + 100, "shot again") + click(menu_ms + 200, 600, 195);
    auto run = run_in(dir, script, {.args = {"--shots", "new/shots"}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(file_exists(dir + "/new/shots/menu.png"));
    EXPECT_TRUE(file_exists(dir + "/new/shots/again.png"));
    EXPECT_EQ(run.err, "");
}

TEST(RunnerAbuse, TheTraceIsWrittenAsTheGameRuns) {
    // A run stopped at its limit has already written what happened.
    std::string dir = fresh_run_dir();
    auto run = run_in(dir, at(menu_ms, "shot menu"), {.args = {"--limit", "15000"}});
    EXPECT_EQ(run.status, 124);
    ASSERT_FALSE(run.trace.empty());
    EXPECT_EQ(run.trace.front(), "0.02 mode graphics");
}

}  // namespace
