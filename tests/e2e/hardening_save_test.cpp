// The save file is never lost: whatever goes wrong while the game writes it
// at the end, the old pelmorix.dat stays whole, the exit text still shows,
// the status is still 0 and one line on standard error says so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ending/exit_text.h"
#include "support/bytes.h"
#include "support/runner.h"
#include "support/script.h"

namespace fs = std::filesystem;

namespace {

const char not_saved[] = "pelmorix: the scores were not saved\n";

// Sounds on from the options screen, then quit: the file to be written
// differs from the one read.
const std::string change_then_quit =
    at(14000, "click 50 193") + at(14500, "click 100 60") + at(15500, "click 100 188") + at(16500, "click 600 195");

// A file from an earlier game: scores, medium, sounds off, a name.
std::string earlier_save() {
    std::string s;
    for (int i = 0; i < 135; ++i) s += std::string("no one\0\0\0\0\0\0", 12) + le32(i % 3 == 0 ? 135 - i : 0);
    std::memcpy(s.data(), "harriet\0", 8);
    s += le32(0) + le32(1) + le32(0) + le32(0) + le32(1) + std::string("harriet\0\0\0\0\0", 12);
    return s;
}

std::string folder_with_earlier_save() {
    std::string dir = fresh_run_dir();
    write_file_bytes(dir + "/pelmorix.dat", earlier_save());
    return dir;
}

void expect_earlier_save_kept(const std::string &dir) {
    std::string now = read_file_bytes(dir + "/pelmorix.dat");
    EXPECT_TRUE(now == earlier_save()) << "the old file must stay whole; it has " << now.size() << " bytes now";
}

// Starts the runner in dir with the script, letting the child prepare
// itself (a limit, say) just before it becomes the game.
pid_t start_runner(const std::string &dir, const std::string &script, void (*prepare)()) {
    write_file_bytes(dir + "/script.txt", script);
    for (const char *name : {"pelmorix.img", "pelmorix.pcs"})
        if (!file_exists(dir + "/" + name)) fs::copy_file(data_file(name), dir + "/" + name);
    return spawn_runner(dir, {"--script", "script.txt"}, prepare);
}

// A disk that takes no file past 2000 bytes: the exit text fits, the
// 2192 bytes of the save file do not.
void fill_the_disk_at_2000_bytes() {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 2000;
    setrlimit(RLIMIT_FSIZE, &limit);
}

void expect_not_saved(const std::string &dir, int status, const char *what) {
    EXPECT_EQ(status, 0) << what;
    EXPECT_EQ(read_file_bytes(dir + "/stdout.txt"), std::string(exit_text_detail::plain)) << what;
    EXPECT_EQ(read_file_bytes(dir + "/stderr.txt"), not_saved) << what;
    expect_earlier_save_kept(dir);
}

}  // namespace

TEST(HardeningSave, AFailedWriteKeepsTheOldFile) {
    std::string full = folder_with_earlier_save();
    expect_not_saved(full, wait_runner(start_runner(full, change_then_quit, fill_the_disk_at_2000_bytes)), "disk full");
    EXPECT_FALSE(file_exists(full + "/pelmorix.dat.new"));

    // A folder that cannot be taken away stands at the new file's name.
    std::string blocked = folder_with_earlier_save();
    fs::create_directories(blocked + "/pelmorix.dat.new/inside");
    auto run = run_in(blocked, change_then_quit);
    expect_not_saved(blocked, run.status, "a folder in the way");
    EXPECT_TRUE(fs::is_directory(blocked + "/pelmorix.dat.new/inside"));
}

// A link planted at the new file's name is taken away, never written
// through: not into another file, not into the old save file (which would
// leave pelmorix.dat a link to itself and the scores gone).
TEST(HardeningSave, APlantedLinkIsNeverWrittenThrough) {
    struct {
        const char *what;
        void (*plant)(const std::string &dir);
    } links[] = {
        {"a link to the old file",
         [](const std::string &dir) { fs::create_symlink("pelmorix.dat", dir + "/pelmorix.dat.new"); }},
        {"a link to another file",
         [](const std::string &dir) { fs::create_symlink("letter.txt", dir + "/pelmorix.dat.new"); }},
        {"a second name of the old file",
         [](const std::string &dir) { fs::create_hard_link(dir + "/pelmorix.dat", dir + "/pelmorix.dat.new"); }},
        {"a link to the full disk",
         [](const std::string &dir) { fs::create_symlink("/dev/full", dir + "/pelmorix.dat.new"); }},
    };
    for (const auto &link : links) {
        std::string dir = folder_with_earlier_save();
        write_file_bytes(dir + "/letter.txt", "dear harriet");
        link.plant(dir);
        auto run = run_in(dir, change_then_quit);
        EXPECT_EQ(run.status, 0) << link.what;
        EXPECT_EQ(run.err, "") << link.what;
        EXPECT_EQ(read_file_bytes(dir + "/letter.txt"), "dear harriet") << link.what;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir + "/pelmorix.dat"))) << link.what;
        std::string saved = read_file_bytes(dir + "/pelmorix.dat");
        ASSERT_EQ(saved.size(), 2192u) << link.what;
        EXPECT_EQ(saved.substr(2160, 4), le32(1)) << link.what << ": sounds on, as changed";
        EXPECT_EQ(saved.substr(0, 8), earlier_save().substr(0, 8)) << link.what << ": the scores read";
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir + "/pelmorix.dat.new"))) << link.what;
    }
}

namespace {

bool is_syscall(long nr, long wanted) { return wanted >= 0 && nr == wanted; }

#ifdef SYS_rename
constexpr long rename_call = SYS_rename;
#else
constexpr long rename_call = -1;
#endif
#ifdef SYS_renameat2
constexpr long renameat2_call = SYS_renameat2;
#else
constexpr long renameat2_call = -1;
#endif

enum kill_point { at_commit, at_rename };

// Runs the game in dir under ptrace and kills it as it enters fsync (the
// bytes written but not yet on the disk) or rename (on the disk, not yet in
// place). Returns false when tracing is not allowed here.
bool run_and_kill_while_saving(const std::string &dir, kill_point point, std::string &new_file_at_kill) {
    pid_t pid = start_runner(dir, change_then_quit, [] {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
    });
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFSTOPPED(status)) return false;  // exited at once: no tracing here
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    bool killed = false;
    int pass_signal = 0;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, pid, nullptr, pass_signal) != 0) break;
        pass_signal = 0;
        if (waitpid(pid, &status, 0) < 0 || WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (!WIFSTOPPED(status)) continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            if (WSTOPSIG(status) != SIGTRAP) pass_signal = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) break;
        if (info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
        auto nr = static_cast<long>(info.entry.nr);
        bool hit = point == at_commit
                       ? nr == SYS_fsync
                       : is_syscall(nr, rename_call) || nr == SYS_renameat || is_syscall(nr, renameat2_call);
        if (hit) {
            new_file_at_kill = read_file_bytes(dir + "/pelmorix.dat.new");
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            killed = true;
            break;
        }
    }
    if (!killed) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    return killed;
}

}  // namespace

TEST(HardeningSave, KilledBetweenWriteAndRenameTheOldFileStaysWhole) {
    for (kill_point point : {at_commit, at_rename}) {
        SCOPED_TRACE(point == at_commit ? "killed before the bytes are on the disk" : "killed before the rename");
        std::string dir = folder_with_earlier_save();
        std::string new_file;
        if (!run_and_kill_while_saving(dir, point, new_file)) GTEST_SKIP() << "ptrace is not allowed here";
        // The kill came at the save made on leaving the options screen, after
        // the whole new file was written.
        ASSERT_EQ(new_file.size(), 2192u);
        EXPECT_EQ(new_file.substr(2160, 4), le32(1)) << "sounds on, as changed";
        expect_earlier_save_kept(dir);

        // The next game reads the old file, never the one left beside it,
        // and replaces both.
        auto next = run_in(dir, at(14000, "click 600 195"));
        EXPECT_EQ(next.status, 0);
        EXPECT_EQ(next.err, "");
        expect_earlier_save_kept(dir);
        EXPECT_FALSE(file_exists(dir + "/pelmorix.dat.new"));
    }
}
