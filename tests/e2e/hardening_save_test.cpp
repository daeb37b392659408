// The save file is never lost: whatever goes wrong while the game writes it,
// the old pelmorix.dat stays whole, the exit text still shows, the status is
// still 0 and one line on standard error says so.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

// Reachable: for a run as another user, under a folder that user may enter.
std::string folder_with_earlier_save(bool reachable = false) {
    std::string dir = reachable ? reachable_run_dir() : fresh_run_dir();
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

// The game's temporary files in dir: pelmorix.dat.new- and six characters.
std::vector<std::string> temporary_files(const std::string &dir) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("pelmorix.dat.new-", 0) == 0) names.push_back(name);
    }
    return names;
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
    EXPECT_EQ(temporary_files(full), std::vector<std::string>{});
}

// Files beside the save that the game did not make are never its to take
// away or to write through, whatever they are: another game may be using
// them. The game's own temporary files have names nobody else uses.
TEST(HardeningSave, FilesBesideTheSaveAreLeftAlone) {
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
        {"a young file named as the game names its own",
         [](const std::string &dir) { write_file_bytes(dir + "/pelmorix.dat.new-AbCd12", "busy"); }},
        {"a link named as the game names its own",
         [](const std::string &dir) { fs::create_symlink("letter.txt", dir + "/pelmorix.dat.new-AbCd12"); }},
    };
    for (const auto &link : links) {
        std::string dir = folder_with_earlier_save();
        write_file_bytes(dir + "/letter.txt", "dear harriet");
        link.plant(dir);
        std::string planted =
            fs::exists(fs::symlink_status(dir + "/pelmorix.dat.new")) ? "pelmorix.dat.new" : "pelmorix.dat.new-AbCd12";
        auto type = fs::symlink_status(dir + "/" + planted).type();
        auto run = run_in(dir, change_then_quit);
        EXPECT_EQ(run.status, 0) << link.what;
        EXPECT_EQ(run.err, "") << link.what;
        EXPECT_EQ(read_file_bytes(dir + "/letter.txt"), "dear harriet") << link.what;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir + "/pelmorix.dat"))) << link.what;
        std::string saved = read_file_bytes(dir + "/pelmorix.dat");
        ASSERT_EQ(saved.size(), 2192u) << link.what;
        EXPECT_EQ(saved.substr(2160, 4), le32(1)) << link.what << ": sounds on, as changed";
        EXPECT_EQ(saved.substr(0, 8), earlier_save().substr(0, 8)) << link.what << ": the scores read";
        EXPECT_EQ(fs::symlink_status(dir + "/" + planted).type(), type) << link.what << ": still there";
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
            auto left = temporary_files(dir);
            new_file_at_kill = left.size() == 1 ? read_file_bytes(dir + "/" + left[0]) : "";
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

// The options screen saves as it is left: killed there, the game leaves the
// old file whole and its own temporary file beside it, which the next
// games leave alone while it is young and clear away once it is old.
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
        auto left = temporary_files(dir);
        ASSERT_EQ(left.size(), 1u);

        // The next game reads the old file, never the one left beside it.
        auto next = run_in(dir, at(14000, "click 600 195"));
        EXPECT_EQ(next.status, 0);
        EXPECT_EQ(next.err, "");
        expect_earlier_save_kept(dir);
        EXPECT_EQ(temporary_files(dir), left) << "young: it may be another game's";

        fs::last_write_time(dir + "/" + left[0], fs::file_time_type::clock::now() - std::chrono::hours(1));
        next = run_in(dir, at(14000, "click 600 195"));
        EXPECT_EQ(next.status, 0);
        expect_earlier_save_kept(dir);
        EXPECT_EQ(temporary_files(dir), std::vector<std::string>{}) << "an hour old and nobody's";
    }
}

namespace {

constexpr uid_t nobody = 65534;

// The game as a player who is not root: root reads and writes whatever the
// modes say, so a run as root takes the part of the unprivileged user.
void become_a_player() {
    if (geteuid() != 0) return;
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(125);
}

uid_t player_uid() { return geteuid() == 0 ? nobody : geteuid(); }

struct stat stat_of(const std::string &path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st;
}

}  // namespace

// A save file that is there but cannot be read is somebody's scores: the game
// plays on the defaults, says once that it will not save, and never writes.
TEST(HardeningSave, ASaveFileThatCannotBeReadIsKeptUntouched) {
    struct {
        const char *what;
        mode_t mode;
        bool players_own;
    } cases[] = {
        {"mode 000, the player's own", 0, true},
        {"another user's, 0600", 0600, false},
    };
    for (const auto &c : cases) {
        if (!c.players_own && geteuid() != 0) continue;  // only root can hand a file to another user
        std::string dir = folder_with_earlier_save(true);
        std::string path = dir + "/pelmorix.dat";
        chmod(dir.c_str(), 0777);  // the folder may be written
        if (c.players_own) {
            ASSERT_EQ(chown(path.c_str(), player_uid(), static_cast<gid_t>(-1)), 0);
        }
        chmod(path.c_str(), c.mode);
        struct stat before = stat_of(path);
        int status = wait_runner(start_runner(dir, change_then_quit, become_a_player));
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(read_file_bytes(dir + "/stdout.txt"), std::string(exit_text_detail::plain)) << c.what;
        EXPECT_EQ(read_file_bytes(dir + "/stderr.txt"),
                  "pelmorix: pelmorix.dat cannot be read: the scores will not be saved\n")
            << c.what;
        struct stat after = stat_of(path);
        EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
        EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
        EXPECT_EQ(after.st_uid, before.st_uid) << c.what;
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << c.what;
        chmod(path.c_str(), 0644);
        expect_earlier_save_kept(dir);
        EXPECT_EQ(temporary_files(dir), std::vector<std::string>{}) << c.what;
    }
}

// A pelmorix.dat that is a link keeps being one: the save goes to the file it
// leads to, through a temporary file beside that file. A link to a file not
// made yet makes it.
TEST(HardeningSave, ALinkedSaveFileIsSavedThroughTheLink) {
    for (bool target_exists : {true, false}) {
        SCOPED_TRACE(target_exists ? "a link to the scores" : "a link to a file not made yet");
        std::string dir = fresh_run_dir(target_exists ? "old" : "new");
        std::string elsewhere = dir + "/kept/scores";
        fs::create_directories(elsewhere);
        if (target_exists) write_file_bytes(elsewhere + "/pelmorix.dat", earlier_save());
        fs::create_symlink("kept/scores/pelmorix.dat", dir + "/pelmorix.dat");
        auto run = run_in(dir, change_then_quit);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(fs::read_symlink(dir + "/pelmorix.dat"), "kept/scores/pelmorix.dat");
        std::string saved = read_file_bytes(elsewhere + "/pelmorix.dat");
        ASSERT_EQ(saved.size(), 2192u);
        EXPECT_EQ(saved.substr(2160, 4), le32(1)) << "sounds on, as changed";
        if (target_exists) {
            EXPECT_EQ(saved.substr(0, 2160), earlier_save().substr(0, 2160)) << "the scores read";
        }
        EXPECT_EQ(temporary_files(dir), std::vector<std::string>{});
        EXPECT_EQ(temporary_files(elsewhere), std::vector<std::string>{});
    }
}

// In a folder the player may not write in, the rename cannot happen: a
// pelmorix.dat that may be written is rewritten in place, and only one that
// may not is reported as not saved.
TEST(HardeningSave, AFolderThatTakesNoNewFileHasTheSaveRewrittenInPlace) {
    for (bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "pelmorix.dat may be written" : "pelmorix.dat may not be written");
        std::string dir = folder_with_earlier_save(true);
        std::string path = dir + "/pelmorix.dat";
        // What the runner needs is put in place before the folder closes.
        write_file_bytes(dir + "/script.txt", change_then_quit);
        for (const char *name : {"pelmorix.img", "pelmorix.pcs"}) fs::copy_file(data_file(name), dir + "/" + name);
        for (const char *name : {"stdout.txt", "stderr.txt"}) write_file_bytes(dir + "/" + name, "");
        ASSERT_EQ(chown(path.c_str(), player_uid(), static_cast<gid_t>(-1)), 0);
        chmod(path.c_str(), writable ? 0644 : 0444);
        chmod(dir.c_str(), 0555);
        ino_t inode = stat_of(path).st_ino;
        int status = wait_runner(start_runner(dir, change_then_quit, become_a_player));
        chmod(dir.c_str(), 0755);
        if (writable) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(read_file_bytes(dir + "/stderr.txt"), "");
            std::string saved = read_file_bytes(path);
            ASSERT_EQ(saved.size(), 2192u);
            EXPECT_EQ(saved.substr(2160, 4), le32(1)) << "sounds on, as changed";
            EXPECT_EQ(saved.substr(0, 2160), earlier_save().substr(0, 2160));
            EXPECT_EQ(stat_of(path).st_ino, inode) << "the same file, written over";
        } else {
            expect_not_saved(dir, status, "read-only file in a read-only folder");
        }
    }
}

// In a folder everyone may write in but only owners may delete from, another
// user's link at pelmorix.dat could steer the save onto any file of the
// player's: it is not followed, said once, and the game plays on. The
// player's own link there is followed as anywhere else.
TEST(HardeningSave, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can plant a link as another user";
    constexpr uid_t neighbour = 65533;
    for (bool neighbours : {true, false}) {
        SCOPED_TRACE(neighbours ? "the neighbour's link" : "the player's own link");
        std::string shared = reachable_run_dir(neighbours ? "neighbour" : "own");
        ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
        std::string home = shared + "/home";
        fs::create_directory(home);
        ASSERT_EQ(chown(home.c_str(), nobody, nobody), 0);
        std::string notes = home + "/notes.txt";
        write_file_bytes(notes, "the player's notes\n");
        ASSERT_EQ(chown(notes.c_str(), nobody, nobody), 0);
        fs::create_symlink(notes, shared + "/pelmorix.dat");
        uid_t owner = neighbours ? neighbour : nobody;
        ASSERT_EQ(lchown((shared + "/pelmorix.dat").c_str(), owner, owner), 0);
        struct stat before = stat_of(notes);
        int status = wait_runner(start_runner(shared, change_then_quit, become_a_player));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(read_file_bytes(shared + "/stdout.txt"), std::string(exit_text_detail::plain));
        std::string err = read_file_bytes(shared + "/stderr.txt");
        if (neighbours) {
            EXPECT_EQ(err, "pelmorix: pelmorix.dat is another user's link: the scores will not be saved\n");
            EXPECT_EQ(read_file_bytes(notes), "the player's notes\n");
            EXPECT_EQ(stat_of(notes).st_ino, before.st_ino);
            EXPECT_EQ(stat_of(notes).st_mtim.tv_nsec, before.st_mtim.tv_nsec);
            EXPECT_FALSE(file_exists(notes + ".lock"));
        } else {
            EXPECT_EQ(err, "");
            EXPECT_EQ(read_file_bytes(notes).size(), 2192u) << "the player's own link leads the save";
        }
        EXPECT_EQ(temporary_files(home), std::vector<std::string>{});
        EXPECT_EQ(temporary_files(shared), std::vector<std::string>{});
    }
}
