// The runner as a tool people script: what it is given wrongly is refused at
// once with one line and status 2, and what it writes goes out as it runs.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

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

// A script of 63 MiB of text lines, each letter an event, is refused with one
// line, without taking a gigabyte on the way.
TEST(RunnerAbuse, AScriptOfMillionsOfEventsIsRefusedSmall) {
    std::string dir = fresh_run_dir();
    std::string line = "at 200 text " + std::string(4000, 'a') + "\n";
    std::string text;
    while (text.size() + line.size() < (63 << 20)) text += line;
    write_file_bytes(dir + "/script.txt", text);
    text.clear();
    text.shrink_to_fit();
    pid_t pid = spawn_runner(dir, {"--script", "script.txt"});
    int raw = 0;
    rusage used{};
    ASSERT_EQ(wait4(pid, &raw, 0, &used), pid);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2);
    EXPECT_NE(read_file_bytes(dir + "/stderr.txt").find("events in the scripts"), std::string::npos);
    EXPECT_LT(used.ru_maxrss, 512 * 1024) << "kilobytes at most";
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
