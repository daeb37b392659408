// The runner's own command line: what it answers before any game starts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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
