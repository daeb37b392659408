// What the player asked to be written (a record, a trace) and could not be
// is a failure: one line naming the file, the scores still saved, status 1.
// Nothing waits on a pipe that nobody reads, a shot's neither.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/runner.h"
#include "support/script.h"

namespace {

// Sounds on from the options screen, then quit: a save that differs.
const std::string change_then_quit =
    at(14000, "click 50 193") + at(14500, "click 100 60") + at(15500, "click 100 188") + at(16500, "click 600 195");

// A run that hangs ends by the alarm, which the status shows.
void end_a_hang() { alarm(30); }

struct output_case {
    const char *what;
    const char *option;
    const char *path;  // in the run's folder; "fifo" and "shots/fifo.png" are made as pipes without a reader
    int status;
    const char *says;
};

}  // namespace

TEST(HardeningOutputs, AnOutputThatCannotBeWrittenIsOneLineAndAFailure) {
    const output_case cases[] = {
        {"a record on a full disk", "--record", "/dev/full", 1, "pelmorix: cannot write the record /dev/full\n"},
        {"a trace on a full disk", "--trace", "/dev/full", 1, "pelmorix-headless: cannot write the trace /dev/full\n"},
        {"a record into a pipe nobody reads", "--record", "fifo", 1, "pelmorix: cannot write the record fifo\n"},
        // Like every other argument the runner cannot use, refused before the game starts.
        {"a trace into a pipe nobody reads", "--trace", "fifo", 2, "pelmorix-headless: cannot write the trace fifo\n"},
        // A shot that cannot be written is said, and the run goes on.
        {"a shot into a pipe nobody reads", "--shots", "shots", 0, "pelmorix-headless: cannot write shots/fifo.png\n"},
    };
    for (const output_case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = fresh_run_dir(c.option + 2 + std::string("-") + (c.path[0] == '/' ? "full" : "fifo"));
        ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
        std::filesystem::create_directory(dir + "/shots");
        ASSERT_EQ(mkfifo((dir + "/shots/fifo.png").c_str(), 0600), 0);
        write_file_bytes(dir + "/script.txt", at(13000, "shot fifo") + change_then_quit);
        for (const char *name : {"pelmorix.img", "pelmorix.pcs"})
            std::filesystem::copy_file(data_file(name), dir + "/" + name);
        int status = wait_runner(spawn_runner(dir, {"--script", "script.txt", c.option, c.path}, end_a_hang));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(read_file_bytes(dir + "/stderr.txt"), c.says);
        if (c.status != 2) {
            std::string saved = read_file_bytes(dir + "/pelmorix.dat");
            ASSERT_EQ(saved.size(), 2192u) << "the scores are saved all the same";
            EXPECT_EQ(saved[2160], 1) << "sounds on, as changed";
        }
    }
}
