// Games sharing one pelmorix.dat when the lock cannot be had: held for ever
// by someone, held by a game that was stopped while saving, or a lock file
// that is a link or cannot be opened; and when a game stops between its last
// look at the file and putting its own in place, or every rename is slow.
// Each game records a score in a group of its own, then quits. In every
// trial every score must be kept, and every game must quit within 2 s of its
// last input all the same (or, where the disk is made slow or a game is
// stopped, end within 10 s of its start). The last input is the click on
// quit, which prints the exit text before the last save: the save after the
// name comes before it (and may wait about a second for the lock), and the
// runner's clock only reaches the click once it is done.
//   PELMORIX_STRESS_TRIALS=N asks for N trials of each case (default 2).
//   PELMORIX_STRESS_FSYNC_MS=MS slows each fsync of a slowed disk by MS (100).
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/runner.h"
#include "support/script.h"

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

struct game {
    const char *name;
    int kind;
    std::string script;
};

// Four games, four kinds, each quitting its first timed board (a result of
// -1, which beats the "old" entries) and typing its name.
std::vector<game> games(int count) {
    auto play = [](const char *family, const char *kind, const char *name) {
        return at(menu_ms, family) + at(15000, kind) + at(16000, "click 10 10") + at(17000, "key 113") +
               at(17500, std::string("text ") + name) + at(18000, "key 13") + at(19000, "click 600 195");
    };
    std::vector<game> all = {
        {"ann", 5, play("click 400 40", "click 140 30", "ann")},
        {"bob", 10, play("click 330 130", "click 196 30", "bob")},
        {"cat", 0, play("click 130 40", "click 140 30", "cat")},
        {"dan", 6, play("click 400 40", "click 470 30", "dan")},
    };
    all.resize(static_cast<size_t>(count));
    return all;
}

std::string le32(int32_t value) {
    std::string bytes(4, '\0');
    for (int b = 0; b < 4; ++b) bytes[b] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * b)) & 255);
    return bytes;
}

// Every entry "old" with a low value, so each game's -1 goes first.
std::string old_save() {
    std::string bytes;
    for (int i = 0; i < 135; ++i) bytes += std::string("old\0\0\0\0\0\0\0\0\0", 12) + le32(-5 - i % 3);
    return bytes + le32(0) + le32(2) + le32(0) + le32(0) + le32(0) + std::string(12, '\0');
}

bool kept_score(const std::string &saved, const game &g) {
    int first = g.kind * 9 + 2 * 3;  // easy, place 0
    return saved.size() == 2192 && std::strncmp(saved.c_str() + 16 * first, g.name, 12) == 0 &&
           saved.substr(16 * first + 12, 4) == le32(-1);
}

enum lock_trouble {
    held_for_ever,
    holder_stopped,
    link_to_device,
    dangling_link,
    unopenable,
    no_trouble,
    both_held_by_a_stopped_process,  // the lock file's and the folder's
    folder_held_by_another_user,
};

struct sharing_case {
    const char *what;
    lock_trouble trouble;
    int games;
    bool slow_disk;
    // The first game stops at its first call of this ("renameat2", "rename"
    // or "link"), the others play and quit, then it goes on.
    const char *first_stops_at = nullptr;
    long slow_rename_ms = 0;
    bool no_swap = false;  // a file system that cannot swap two names
    // Where a case makes the disk slow or stops a game, each game that runs
    // must end this soon after it started (10 s unless given).
    long run_limit_ms = 0;
};

bool timed_by_run(const sharing_case &c) { return c.first_stops_at || c.slow_rename_ms > 0 || c.no_swap; }
long run_limit(const sharing_case &c) { return c.run_limit_ms ? c.run_limit_ms : 10000; }

// The player: root plays as nobody, for whom modes count.
constexpr uid_t nobody = 65534;
uid_t player() { return geteuid() == 0 ? nobody : geteuid(); }

// What a game's child does before it becomes the game: a slow or stalling
// disk when asked, then the player's uid. Set before the fork, read by the
// child.
struct disk_trouble {
    long fsync_ms = 0;
    std::string fsync_mark;
    long rename_ms = 0;
    const char *stop_at = nullptr;
    std::string stop_mark;
    bool no_swap = false;
    bool any() const { return fsync_ms > 0 || !fsync_mark.empty() || rename_ms > 0 || stop_at || no_swap; }
};
disk_trouble next_disk;
// The slow disk's library, copied where the player can load it.
std::string slow_disk_library;

const std::string &reachable_slow_disk() {
    if (slow_disk_library.empty()) {
        slow_disk_library = reachable_folder() + "/slow_disk.so";
        fs::copy_file(PELMORIX_SLOW_DISK, slow_disk_library);
        chmod(slow_disk_library.c_str(), 0755);
    }
    return slow_disk_library;
}

void become_player() {
    const disk_trouble &d = next_disk;
    if (d.any()) {
        setenv("LD_PRELOAD", slow_disk_library.c_str(), 1);
        setenv("PELMORIX_SLOW_FSYNC_MS", std::to_string(d.fsync_ms).c_str(), 1);
        setenv("PELMORIX_SLOW_RENAME_MS", std::to_string(d.rename_ms).c_str(), 1);
        if (!d.fsync_mark.empty()) setenv("PELMORIX_FSYNC_MARK", d.fsync_mark.c_str(), 1);
        if (d.stop_at) setenv("PELMORIX_STOP_AT", d.stop_at, 1);
        if (!d.stop_mark.empty()) setenv("PELMORIX_STOP_MARK", d.stop_mark.c_str(), 1);
        if (d.no_swap) setenv("PELMORIX_NO_SWAP", "1", 1);
        // A sanitized game takes a library loaded before its runtime.
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0").c_str(), 1);
    }
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(125);
}

struct started {
    pid_t pid;
    clock_type::time_point at;
};

// A game in its own folder, playing on the shared file through a link.
started start_game(const std::string &dir, const game &g, const disk_trouble &disk) {
    std::string own = dir + "/" + g.name;
    fs::create_directories(own);
    write_file_bytes(own + "/script.txt", g.script);
    fs::create_symlink("../pelmorix.dat", own + "/pelmorix.dat");
    for (const char *data : {"pelmorix.img", "pelmorix.pcs"})
        fs::create_symlink(reachable_folder() + "/" + data, own + "/" + data);
    chown(own.c_str(), player(), static_cast<gid_t>(-1));
    reachable_slow_disk();
    next_disk = disk;
    started s{spawn_runner(own, {"--script", "script.txt"}, become_player), clock_type::now()};
    next_disk = disk_trouble{};
    return s;
}

// Waits for the games, watching when each quits: its exit text is printed
// (and flushed) at the click on quit, before its last save. Each status, and
// how long after that each took to end, in milliseconds.
void wait_for_games(const std::string &dir, const std::vector<game> &playing, std::vector<started> &runs, size_t first,
                    std::vector<int> &status, std::vector<long> &after_quit, std::vector<long> &ran) {
    std::vector<clock_type::time_point> quit(runs.size());
    std::vector<bool> quitting(runs.size(), false), ended(runs.size(), false);
    for (size_t g = 0; g < first; ++g) ended[g] = true;
    for (size_t left = runs.size() - first; left > 0;) {
        for (size_t g = first; g < runs.size(); ++g) {
            if (ended[g]) continue;
            std::error_code none;
            if (!quitting[g] && fs::file_size(dir + "/" + playing[g].name + "/stdout.txt", none) + 1 > 1) {
                quitting[g] = true;
                quit[g] = clock_type::now();
            }
            int raw = 0;
            if (waitpid(runs[g].pid, &raw, WNOHANG) != runs[g].pid) continue;
            ended[g] = true;
            --left;
            status[g] = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            ran[g] = static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - runs[g].at).count());
            after_quit[g] =
                quitting[g]
                    ? static_cast<long>(
                          std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - quit[g]).count())
                    : -1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

// How much longer each fsync of a slowed disk takes: 100 ms unless
// PELMORIX_STRESS_FSYNC_MS asks for more (save_sharing.sh asks for 200). Four
// games on it may take most of a second to quit; a busy machine should not
// make the normal run fail for the machine's sake.
long slow_disk_ms() {
    const char *asked = std::getenv("PELMORIX_STRESS_FSYNC_MS");
    return asked ? std::atol(asked) : 100;
}

struct tally {
    int trials = 0, scores = 0, lost = 0, slow_quits = 0;
    long longest_quit_ms = 0, longest_run_ms = 0;
};

// A process that takes both locks beside the save, the lock file's and the
// folder's, and stops; or one of another user that holds the folder's. Ended
// with the trial.
pid_t hold_locks(const std::string &dir, bool lock_file, uid_t as) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (as != geteuid() && setuid(as) != 0) _exit(125);
    int folder = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (folder < 0 || flock(folder, LOCK_EX) != 0) _exit(126);
    if (lock_file) {
        int lock = open((dir + "/pelmorix.dat.lock").c_str(), O_RDWR | O_CREAT, 0666);
        if (lock < 0 || flock(lock, LOCK_EX) != 0) _exit(127);
    }
    raise(SIGSTOP);
    for (;;) pause();
}

// Waits until the holder has its locks: it has stopped.
void wait_until_stopped(pid_t pid) {
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(raw)) << "the locks' holder ended with " << raw;
}

// The game's temporary files left in dir: none, once every game has ended.
std::vector<std::string> temporary_files(const std::string &dir) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("pelmorix.dat.new-", 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

// What a game may say on standard error: once, that it saved without the
// lock another program held.
bool said_only_the_lock(const std::string &err) {
    return err.empty() ||
           err == "pelmorix: another program holds ../pelmorix.dat.lock: the scores are saved without it\n";
}

void run_trial(const sharing_case &c, int trial, tally &counts) {
    std::string dir = reachable_run_dir(std::to_string(trial));
    std::string save = dir + "/pelmorix.dat", lock = save + ".lock";
    write_file_bytes(save, old_save());
    chown(save.c_str(), player(), static_cast<gid_t>(-1));
    int holder = -1;
    pid_t holding = 0;  // a process holding locks, stopped
    switch (c.trouble) {
        case held_for_ever:
            holder = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            ASSERT_GE(holder, 0);
            ASSERT_EQ(flock(holder, LOCK_EX), 0);
            break;
        case link_to_device:
            fs::create_symlink("/dev/zero", lock);
            break;
        case dangling_link:
            fs::create_symlink("nowhere/at/all", lock);
            break;
        case unopenable:
            // Another user's, mode 0600; without root, the player's own with
            // mode 000, which the player cannot open either.
            write_file_bytes(lock, "");
            if (geteuid() == 0) chown(lock.c_str(), nobody - 1, nobody - 1);
            chmod(lock.c_str(), geteuid() == 0 ? 0600 : 0);
            break;
        case both_held_by_a_stopped_process:
        case folder_held_by_another_user: {
            // Another user when there is one to be: root's tests hold it as
            // a uid that is neither root's nor the player's.
            bool both = c.trouble == both_held_by_a_stopped_process;
            pid_t pid = hold_locks(dir, both, !both && geteuid() == 0 ? nobody - 1 : geteuid());
            wait_until_stopped(pid);
            holding = pid;
            break;
        }
        case holder_stopped:
        case no_trouble:
            break;
    }
    disk_trouble disk;
    disk.fsync_ms = c.slow_disk ? slow_disk_ms() : 0;
    disk.rename_ms = c.slow_rename_ms;
    disk.no_swap = c.no_swap;
    std::vector<game> playing = games(c.games);
    std::vector<started> runs;
    size_t first_timed = 0;
    if (c.trouble == holder_stopped || c.first_stops_at) {
        // The first game is stopped in the middle of its save, holding the
        // lock: in its fsync, or at the call named, after its last look at
        // the file; the others play and quit; then it goes on.
        std::string mark = dir + "/saving";
        disk_trouble first = disk;
        if (c.first_stops_at) {
            first.stop_at = c.first_stops_at;
            first.stop_mark = mark;
        } else {
            first.fsync_ms = 1500;
            first.fsync_mark = mark;
        }
        runs.push_back(start_game(dir, playing[0], first));
        auto waited = clock_type::now();
        while (!fs::exists(mark) && clock_type::now() - waited < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (!fs::exists(mark)) kill(runs[0].pid, SIGKILL);
        ASSERT_TRUE(fs::exists(mark)) << "the first game never saved, or the slow disk's library was not loaded";
        kill(runs[0].pid, SIGSTOP);
        first_timed = 1;
    }
    for (size_t g = runs.size(); g < playing.size(); ++g) runs.push_back(start_game(dir, playing[g], disk));
    std::vector<int> status(runs.size());
    std::vector<long> after_quit(runs.size(), -1), ran(runs.size(), -1);
    wait_for_games(dir, playing, runs, first_timed, status, after_quit, ran);
    for (size_t g = first_timed; g < runs.size(); ++g) {
        counts.longest_quit_ms = std::max(counts.longest_quit_ms, after_quit[g]);
        counts.longest_run_ms = std::max(counts.longest_run_ms, ran[g]);
        if (timed_by_run(c) ? ran[g] > run_limit(c) : after_quit[g] < 0 || after_quit[g] > 2000) {
            ++counts.slow_quits;
            ADD_FAILURE() << playing[g].name << " ended " << after_quit[g] << " ms after its quit, " << ran[g]
                          << " ms after its start";
        }
    }
    if (first_timed) {
        kill(runs[0].pid, SIGCONT);
        status[0] = wait_runner(runs[0].pid);
    }
    if (holder >= 0) close(holder);
    if (holding > 0) {
        kill(holding, SIGKILL);
        waitpid(holding, nullptr, 0);
    }
    std::string saved = read_file_bytes(save);
    EXPECT_EQ(temporary_files(dir), std::vector<std::string>{}) << "trial " << trial;
    ++counts.trials;
    for (size_t g = 0; g < runs.size(); ++g) {
        ++counts.scores;
        std::string err = read_file_bytes(dir + "/" + playing[g].name + "/stderr.txt");
        EXPECT_EQ(status[g], 0) << playing[g].name << ": " << err;
        EXPECT_TRUE(said_only_the_lock(err)) << playing[g].name << ": " << err;
        if (!kept_score(saved, playing[g])) {
            ++counts.lost;
            ADD_FAILURE() << "trial " << trial << ": " << playing[g].name << "'s score is lost";
        }
    }
}

// Named by what it is, for the test's name.
void PrintTo(const sharing_case &c, std::ostream *out) { *out << c.what; }

class Sharing : public ::testing::TestWithParam<sharing_case> {};

TEST_P(Sharing, EveryScoreIsKeptAndNobodyWaits) {
    const sharing_case &c = GetParam();
    if (c.trouble == unopenable && geteuid() != 0)
        std::fprintf(stderr, "not root: the lock file is the player's own, mode 000, not another user's\n");
    if (c.trouble == folder_held_by_another_user && geteuid() != 0)
        std::fprintf(stderr, "not root: the folder's lock is held by the player's own process\n");
    const char *asked = std::getenv("PELMORIX_STRESS_TRIALS");
    int trials = asked ? std::max(1, std::atoi(asked)) : 2;
    tally counts;
    for (int t = 0; t < trials && !HasFatalFailure(); ++t) run_trial(c, t, counts);
    if (timed_by_run(c))
        std::printf("%s: %d trials, %d scores, %d lost, %d games longer than %ld s (the longest %ld ms)\n", c.what,
                    counts.trials, counts.scores, counts.lost, counts.slow_quits, run_limit(c) / 1000,
                    counts.longest_run_ms);
    else
        std::printf("%s: %d trials, %d scores, %d lost, %d quits later than 2 s (the longest %ld ms)\n", c.what,
                    counts.trials, counts.scores, counts.lost, counts.slow_quits, counts.longest_quit_ms);
}

const sharing_case cases[] = {
    {"held_for_ever_2_games", held_for_ever, 2, false},
    {"held_for_ever_2_games_slow_disk", held_for_ever, 2, true},
    {"held_for_ever_4_games", held_for_ever, 4, false},
    {"held_for_ever_4_games_slow_disk", held_for_ever, 4, true},
    {"holder_stopped_while_saving", holder_stopped, 3, false},
    {"lock_is_a_link_to_dev_zero", link_to_device, 4, false},
    {"lock_is_a_link_to_dev_zero_slow_disk", link_to_device, 4, true},
    {"lock_is_a_dangling_link", dangling_link, 4, false},
    {"lock_is_a_dangling_link_slow_disk", dangling_link, 4, true},
    {"lock_is_another_users_0600_file", unopenable, 4, false},
    {"lock_is_another_users_0600_file_slow_disk", unopenable, 4, true},
    {"stopped_between_its_look_and_its_swap", no_trouble, 4, false, "renameat2"},
    {"renames_1500_ms_slower", no_trouble, 4, false, nullptr, 1500},
    {"both_locks_held_by_a_stopped_process_renames_20_ms_slower", both_held_by_a_stopped_process, 4, false, nullptr,
     20},
    {"folders_lock_held_by_another_user", folder_held_by_another_user, 4, false},
    // A file system that cannot swap two names: stopped before the old file
    // is moved aside, and after it, while no file stands at the name.
    {"no_swap_stopped_before_moving_the_file_aside", no_trouble, 4, false, "rename", 0, true},
    {"no_swap_stopped_with_the_file_moved_aside", no_trouble, 4, false, "link", 0, true},
    // There each try takes two slow renames, and the games that save at
    // the same moment take turns: four of them end within 25 s.
    {"no_swap_renames_1500_ms_slower", no_trouble, 4, false, nullptr, 1500, true, 40000},
};

INSTANTIATE_TEST_SUITE_P(SaveSharing, Sharing, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<sharing_case> &param) { return param.param.what; });

}  // namespace
