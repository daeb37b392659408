#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "state/game_state.h"
#include "state/save_file.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

std::string encoded() {
    std::string bytes(save_file_size, '\0');
    encode_save_file(reinterpret_cast<uint8_t *>(bytes.data()));
    return bytes;
}

void decode(const std::string &bytes) {
    decode_save_file(reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<long>(bytes.size()));
}

int32_t le32(const std::string &bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return static_cast<int32_t>(v);
}

class SaveFile : public testing::Test {
protected:
    void SetUp() override {
        std::memset(score_table, 0, sizeof score_table);
        std::memset(player_name, 0, sizeof player_name);
        reset_records();
    }
};

}  // namespace

TEST_F(SaveFile, DefaultsLayOutAsTheFileExpects) {
    std::string bytes = encoded();
    ASSERT_EQ(bytes.size(), 2192u);
    for (int i = 0; i < score_entries; ++i) {
        EXPECT_EQ(bytes.substr(16 * i, 12), std::string("no one\0\0\0\0\0\0", 12)) << i;
        EXPECT_EQ(le32(bytes, 16 * i + 12), 0);
    }
    EXPECT_EQ(le32(bytes, 2160), 0);  // sounds
    EXPECT_EQ(le32(bytes, 2164), 2);  // easy
    EXPECT_EQ(bytes.substr(2168, 24), std::string(24, '\0'));
}

TEST_F(SaveFile, SettingsAreSignExtendedAndReadFromTheirLowHalf) {
    sounds_on = 1;
    difficulty = 0;
    spare_setting_1 = -1;
    spare_setting_2 = 12345;
    name_entered = 1;
    score_table[7].value = -5;
    std::memcpy(score_table[7].name, "ab\0junkjunk", 12);
    std::memcpy(player_name, "zed\0rest", 9);
    std::string bytes = encoded();
    EXPECT_EQ(bytes.substr(2168, 4), std::string("\xff\xff\xff\xff", 4));
    EXPECT_EQ(bytes.substr(16 * 7, 12), std::string("ab\0junkjunk\0", 12));  // the field as it stands

    bytes.replace(2160, 4, std::string("\x01\x00\xff\xff", 4));  // read back as 1
    reset_records();
    decode(bytes);
    EXPECT_EQ(sounds_on, 1);
    EXPECT_EQ(difficulty, 0);
    EXPECT_EQ(spare_setting_1, -1);
    EXPECT_EQ(spare_setting_2, 12345);
    EXPECT_EQ(name_entered, 1);
    EXPECT_EQ(score_table[7].value, -5);
    EXPECT_STREQ(score_table[7].name, "ab");
    EXPECT_STREQ(player_name, "zed");
}

TEST_F(SaveFile, DamagedFilesFallBackToSaneValues) {
    sounds_on = 1;
    std::string good = encoded();

    // Too short: as if missing.
    sounds_on = 1;
    decode(good.substr(0, 2191));
    EXPECT_EQ(sounds_on, 0);
    EXPECT_STREQ(score_table[0].name, "no one");

    // Names without a zero are cut at their 12th byte; a difficulty out of
    // range becomes easy; bytes after the end are ignored.
    std::string bad = good + "appended";
    bad.replace(0, 12, std::string(12, 'x'));
    bad.replace(2180, 12, std::string(12, 'y'));
    bad.replace(2164, 4, std::string("\x07\x00\x00\x00", 4));
    decode(bad);
    EXPECT_EQ(std::string(score_table[0].name), std::string(11, 'x'));
    EXPECT_EQ(std::string(player_name), std::string(11, 'y'));
    EXPECT_EQ(difficulty, 2);
    EXPECT_EQ(sounds_on, 1);
    for (int16_t d : {int16_t{-1}, int16_t{3}, int16_t{-32768}}) {
        bad[2164] = static_cast<char>(d & 255);
        bad[2165] = static_cast<char>((d >> 8) & 255);
        decode(bad);
        EXPECT_EQ(difficulty, 2) << d;
    }
}

TEST_F(SaveFile, RoundTripsThroughTheDiskAndDropsAppendedBytes) {
    std::string dir = test_folder();
    std::string path = dir + "/pelmorix.dat";
    spare_setting_2 = -2;
    score_table[134].value = 99;
    ASSERT_EQ(write_save_file_to(path.c_str()), 0);
    std::string bytes = slurp(path);
    EXPECT_EQ(bytes.size(), 2192u);
    spit(path, bytes + "tail");
    reset_records();
    load_save_file_from(path.c_str());
    EXPECT_EQ(spare_setting_2, -2);
    EXPECT_EQ(score_table[134].value, 99);
    ASSERT_EQ(write_save_file_to(path.c_str()), 0);
    EXPECT_EQ(slurp(path), bytes);
    EXPECT_FALSE(fs::exists(path + ".new"));

    // A missing file gives the defaults; a leftover temporary file is ignored.
    fs::remove(path);
    spit(path + ".new", bytes);
    sounds_on = 1;
    load_save_file_from(path.c_str());
    EXPECT_EQ(sounds_on, 0);
}

TEST_F(SaveFile, AFailedWriteLeavesTheOldFileWhole) {
    std::string dir = test_folder();
    std::string path = dir + "/pelmorix.dat";
    ASSERT_EQ(write_save_file_to(path.c_str()), 0);
    std::string old = slurp(path);
    sounds_on = 1;

    // The disk fills up under the new file: no file may grow past 1000 bytes.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    rlimit small = limit;
    small.rlim_cur = 1000;
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int result = write_save_file_to(path.c_str());
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, handler);
    EXPECT_NE(result, 0);
    EXPECT_EQ(slurp(path), old);
    for (const auto &entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().rfind("pelmorix.dat.new", 0), std::string::npos)
            << entry.path() << " is left";

    // The folder cannot take a new file.
    std::string missing = dir + "/gone/pelmorix.dat";
    EXPECT_NE(write_save_file_to(missing.c_str()), 0);
    EXPECT_FALSE(fs::exists(missing));

    // The target cannot be replaced (a folder stands in its place).
    std::string blocked = dir + "/blocked.dat";
    fs::create_directories(blocked + "/inside");
    EXPECT_NE(write_save_file_to(blocked.c_str()), 0);
    EXPECT_TRUE(fs::is_directory(blocked + "/inside"));
}

namespace {

// A score recorded by this session, as record_score leaves it once the name
// is typed.
void record(int group, const char *name, int32_t value) {
    int place = score_place(group, value, score_table);
    ASSERT_LT(place, 3);
    insert_score(group, place, name, value, score_table);
    note_recorded_score(group, name, value);
}

void set_group(score_entry *table, int group, const char *names[3], const int32_t values[3]) {
    for (int p = 0; p < 3; ++p) {
        std::memset(table[group + p].name, 0, 12);
        std::strcpy(table[group + p].name, names[p]);
        table[group + p].value = values[p];
    }
}

std::string group_of(const std::string &bytes, int group) {
    std::string shown;
    for (int p = 0; p < 3; ++p)
        shown += std::string(bytes.c_str() + 16 * (group + p)) + " " +
                 std::to_string(le32(bytes, 16 * (group + p) + 12)) + (p < 2 ? ", " : "");
    return shown;
}

}  // namespace

// Two games loaded the same file. The other one saved first; this one's save
// reads the file as it stands and adds only what it did itself, by the
// table's rule: the scores both loaded are not doubled, and the other's new
// scores and settings stay.
TEST_F(SaveFile, ASaveAddsThisSessionsChangesToTheFileAsItStands) {
    std::string dir = test_folder();
    std::string path = dir + "/pelmorix.dat";
    const int group = 5 * 9 + 2 * 3, other_group = 10 * 9;
    const char *names[3] = {"ann", "bea", "cid"};
    const int32_t values[3] = {9, 5, 1};
    set_group(score_table, group, names, values);
    std::memcpy(player_name, "ann", 4);
    ASSERT_EQ(write_save_file_to(path.c_str()), 0);

    // The other game: a 5 (after the older equal 5), a score in another
    // group, the difficulty changed, its own name.
    reset_records();
    load_save_file_from(path.c_str());
    record(group, "olga", 5);
    record(other_group, "olga", 2);
    difficulty = 0;
    std::memcpy(player_name, "olga", 5);
    std::string others = encoded();

    // This game, from the same file: a 7, sounds on; it typed no name.
    reset_records();
    load_save_file_from(path.c_str());
    record(group, "me", 7);
    sounds_on = 1;
    spit(path, others);  // the other game saved meanwhile
    ASSERT_EQ(write_save_file_to(path.c_str()), 0);
    std::string saved = slurp(path);
    EXPECT_EQ(group_of(saved, group), "ann 9, me 7, bea 5");
    EXPECT_EQ(group_of(saved, other_group), "olga 2, no one 0, no one 0");
    EXPECT_EQ(le32(saved, 2160), 1) << "this game's sounds";
    EXPECT_EQ(le32(saved, 2164), 0) << "the other game's difficulty";
    EXPECT_STREQ(saved.c_str() + 2180, "olga") << "the other game's name: this one typed none";

    // Written, nothing is pending any more: saving again inserts nothing.
    // This game plays on with its own table and settings.
    ASSERT_EQ(write_save_file_to(path.c_str()), 0);
    EXPECT_EQ(slurp(path), saved);
    EXPECT_EQ(score_table[other_group].value, 0);
    EXPECT_EQ(difficulty, 2);

    // A name typed here replaces the other's.
    std::memcpy(player_name, "me", 3);
    ASSERT_EQ(write_save_file_to(path.c_str()), 0);
    EXPECT_STREQ(slurp(path).c_str() + 2180, "me");
}

// A file that is gone or cut short at the save gives way to what this game
// holds: the scores it read and its own, each once.
TEST_F(SaveFile, AFileGoneAtTheSaveIsWrittenFromWhatTheGameHolds) {
    std::string dir = test_folder();
    std::string path = dir + "/pelmorix.dat";
    const int group = 0;
    record(group, "me", 4);
    ASSERT_EQ(write_save_file_to(path.c_str()), 0);
    record(group, "me", 6);
    for (const char *how : {"removed", "cut short"}) {
        if (how[0] == 'r')
            fs::remove(path);
        else
            spit(path, std::string(100, 'x'));
        ASSERT_EQ(write_save_file_to(path.c_str()), 0) << how;
        EXPECT_EQ(group_of(slurp(path), group), "me 6, me 4, no one 0") << how;
    }
}

// A run stopped or killed in the middle of its save may leave another
// game's file beside the save under a temporary name, the only place some
// scores are: they show at the start, are saved with the next save, and the
// file goes once it is old. With no save file at all, the newest such file
// is the save. A file so named that is not a whole save brings nothing.
TEST_F(SaveFile, WhatARunLeftBesideTheFileIsSavedToo) {
    std::string dir = test_folder();
    std::string path = dir + "/pelmorix.dat", left = path + ".new-Left01";
    const int group = 0, other_group = 10 * 9;
    const char *names[3] = {"ann", "bea", "cid"};
    const int32_t values[3] = {9, 5, 1};
    set_group(score_table, group, names, values);
    ASSERT_EQ(write_save_file_to(path.c_str()), 0);
    std::string ours = slurp(path);
    record(group, "olga", 7);
    record(other_group, "olga", 2);
    difficulty = 0;
    spit(left, encoded());
    spit(path + ".new-Junk01", std::string(save_file_size, 'x'));
    spit(path, ours);

    reset_records();
    load_save_file_from(path.c_str());
    EXPECT_EQ(group_of(encoded(), group), "ann 9, olga 7, bea 5");
    EXPECT_EQ(difficulty, 2) << "the file's settings, not the leftover's";
    record(group, "me", 8);
    ASSERT_EQ(write_save_file_to(path.c_str()), 0);
    std::string saved = slurp(path);
    EXPECT_EQ(group_of(saved, group), "ann 9, me 8, olga 7");
    EXPECT_EQ(group_of(saved, other_group), "olga 2, no one 0, no one 0");
    EXPECT_TRUE(fs::exists(left)) << "young: perhaps a run is still writing it";

    fs::last_write_time(left, fs::file_time_type::clock::now() - std::chrono::hours(2));
    ASSERT_EQ(write_save_file_to(path.c_str()), 0);
    EXPECT_EQ(slurp(path), saved) << "nothing is brought in twice";
    EXPECT_FALSE(fs::exists(left));

    spit(left, saved);
    fs::remove(path);
    reset_records();
    load_save_file_from(path.c_str());
    EXPECT_EQ(encoded(), saved);
}

// Something that is there but cannot be read as a file is never replaced:
// the defaults are played with and every save is withheld.
TEST_F(SaveFile, ASaveFileThatCannotBeReadIsNeverReplaced) {
    std::string dir = test_folder();
    for (const char *kind : {"folder", "pipe", "link loop"}) {
        std::string path = dir + "/" + kind + ".dat";
        if (kind[0] == 'f') fs::create_directory(path);
        if (kind[0] == 'p') {
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        }
        if (kind[0] == 'l') fs::create_symlink(fs::path(path).filename(), path);
        auto type = fs::symlink_status(path).type();
        sounds_on = 1;
        testing::internal::CaptureStderr();
        load_save_file_from(path.c_str());
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "pelmorix: " + path + " cannot be read: the scores will not be saved\n") << kind;
        EXPECT_EQ(sounds_on, 0) << kind;
        record(0, "me", 3);
        EXPECT_EQ(write_save_file_to(path.c_str()), save_withheld) << kind;
        EXPECT_EQ(fs::symlink_status(path).type(), type) << kind;
    }
    // Only a file that is not there is missing.
    testing::internal::CaptureStderr();
    load_save_file_from((dir + "/none.dat").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(write_save_file_to((dir + "/none.dat").c_str()), 0);
}

// Links are followed to the file they lead to, through any number of them,
// relative to the folder each stands in; the links stay links.
TEST_F(SaveFile, ASaveGoesThroughLinksToTheirFile) {
    std::string dir = test_folder();
    fs::create_directories(dir + "/a/b");
    fs::create_symlink("b/final.dat", dir + "/a/middle.dat");
    fs::create_symlink("a/middle.dat", dir + "/pelmorix.dat");
    std::string path = dir + "/pelmorix.dat";
    sounds_on = 1;
    ASSERT_EQ(write_save_file_to(path.c_str()), 0);  // the last one leads to nothing yet
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_TRUE(fs::is_symlink(dir + "/a/middle.dat"));
    EXPECT_EQ(le32(slurp(dir + "/a/b/final.dat"), 2160), 1);
    reset_records();
    load_save_file_from(path.c_str());
    EXPECT_EQ(sounds_on, 1);
}

// Temporary files are the game's only when named as it names them; of
// those, only an old one of the player's that nobody holds locked is a dead
// run's leftover. Another user's (root's tests make one) is never removed.
TEST_F(SaveFile, OnlyOldUnlockedLeftoversAreCleared) {
    std::string dir = test_folder();
    std::string path = dir + "/pelmorix.dat";
    auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    auto plant = [&](const std::string &name, bool aged) {
        spit(dir + "/" + name, "left");
        if (aged) fs::last_write_time(dir + "/" + name, old);
    };
    plant("pelmorix.dat.new-dead01", true);
    plant("pelmorix.dat.new-young1", false);
    plant("pelmorix.dat.new-held01", true);
    plant("pelmorix.dat.backup", true);
    plant("pelmorix.dat.new", true);
    plant("pelmorix.dat.new-toolong", true);
    plant("other.dat.new-dead02", true);
    plant("pelmorix.dat.new-theirs", true);
    bool stranger = geteuid() == 0 && chown((dir + "/pelmorix.dat.new-theirs").c_str(), 65534, 65534) == 0;
    int held = open((dir + "/pelmorix.dat.new-held01").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    ASSERT_EQ(write_save_file_to(path.c_str()), 0);
    close(held);
    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
    std::vector<std::string> expected = {"other.dat.new-dead02",     "pelmorix.dat",
                                         "pelmorix.dat.backup",      "pelmorix.dat.lock",
                                         "pelmorix.dat.new",         "pelmorix.dat.new-held01",
                                         "pelmorix.dat.new-toolong", "pelmorix.dat.new-young1"};
    if (stranger) expected.push_back("pelmorix.dat.new-theirs");
    std::sort(left.begin(), left.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

// A lock that someone holds and never lets go costs the first save about a
// second and one line, and the later ones nothing; the save is made all the
// same. The folder's own lock is nobody's business: held, it costs nothing.
TEST_F(SaveFile, ALockHeldForEverCostsASecondAndNoSave) {
    struct {
        const char *held_on;
        bool waited;
    } cases[] = {{"pelmorix.dat.lock", true}, {".", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.held_on);
        std::string dir = test_folder();
        std::string path = dir + "/pelmorix.dat";
        int held = open((dir + "/" + c.held_on).c_str(), c.held_on[0] == '.' ? O_RDONLY : O_RDWR | O_CREAT, 0644);
        ASSERT_GE(held, 0);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        using clock = std::chrono::steady_clock;
        for (int save = 0; save < 2; ++save) {
            sounds_on = static_cast<int16_t>(save + 1);
            auto started = clock::now();
            testing::internal::CaptureStderr();
            EXPECT_EQ(write_save_file_to(path.c_str()), save_written);
            std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(said, save == 0 && c.waited
                                ? "pelmorix: another program holds " + path + ".lock: the scores are saved without it\n"
                                : "");
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - started).count();
            if (save == 0 && c.waited) {
                EXPECT_GE(ms, 900);
                EXPECT_LT(ms, 2000);
            } else {
                EXPECT_LT(ms, 200) << "a lock waited for in vain is not waited for again";
            }
            EXPECT_EQ(le32(slurp(path), 2160), save + 1);
        }
        close(held);
    }
}

// The lock file is only ever a lock: a link there is not followed, whatever
// it leads to, and a lock that cannot be had leaves the save to go on.
TEST_F(SaveFile, ALockFileThatIsNotALockIsLeftAsItIs) {
    struct {
        const char *what;
        const char *leads_to;  // under the folder; null for a folder at the name
    } cases[] = {
        {"a link to the player's notes", "notes.txt"},
        {"a link to nowhere", "nowhere/lock"},
        {"a link to a device", "/dev/zero"},
        {"a folder", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = test_folder();
        std::string path = dir + "/pelmorix.dat", lock = path + ".lock";
        spit(dir + "/notes.txt", "notes\n");
        if (c.leads_to)
            fs::create_symlink(c.leads_to, lock);
        else
            fs::create_directory(lock);
        // The save file itself is no lock either: one held on it holds nobody.
        spit(path, encoded());
        int held = open(path.c_str(), O_RDONLY);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        sounds_on = 1;
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(write_save_file_to(path.c_str()), save_written);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
        close(held);
        EXPECT_EQ(le32(slurp(path), 2160), 1);
        EXPECT_EQ(slurp(dir + "/notes.txt"), "notes\n");
        EXPECT_FALSE(fs::exists(dir + "/nowhere"));
        EXPECT_EQ(fs::is_symlink(lock), c.leads_to != nullptr);
    }
}

// In a folder anyone may write in but only owners may delete from, a link is
// followed only when the player or the folder's owner made it.
TEST_F(SaveFile, ALinkInASharedFolderIsFollowedOnlyWhenItIsOurs) {
    // The player's own link that leads through a stranger's folder link
    // there is no better.
    if (geteuid() == 0) {
        std::string dir = test_folder();
        std::string shared = dir + "/shared", mine = dir + "/mine";
        fs::create_directories(mine);
        fs::create_directory(shared);
        ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
        ASSERT_EQ(chown(shared.c_str(), 65532, 65532), 0);
        spit(mine + "/notes.txt", "notes\n");
        fs::create_symlink(mine, shared + "/way");
        ASSERT_EQ(lchown((shared + "/way").c_str(), 65533, 65533), 0);
        std::string path = dir + "/pelmorix.dat";
        fs::create_symlink(shared + "/way/notes.txt", path);
        testing::internal::CaptureStderr();
        load_save_file_from(path.c_str());
        sounds_on = 1;
        EXPECT_EQ(write_save_file_to(path.c_str()), save_withheld);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "pelmorix: " + path + " is another user's link: the scores will not be saved\n");
        EXPECT_EQ(slurp(mine + "/notes.txt"), "notes\n");
    }
    for (bool players : {true, false}) {
        SCOPED_TRACE(players ? "the player's link" : "another user's link");
        if (!players && geteuid() != 0) {
            std::fprintf(stderr, "not root: another user's link cannot be made, only the player's is tried\n");
            continue;
        }
        std::string dir = test_folder();
        std::string shared = dir + "/shared";
        fs::create_directory(shared);
        ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
        if (!players) {
            ASSERT_EQ(chown(shared.c_str(), 65532, 65532), 0);  // neither the player's folder nor the link's
        }
        spit(dir + "/notes.txt", "notes\n");
        std::string path = shared + "/pelmorix.dat";
        fs::create_symlink(dir + "/notes.txt", path);
        if (!players) {
            ASSERT_EQ(lchown(path.c_str(), 65533, 65533), 0);
        }
        testing::internal::CaptureStderr();
        load_save_file_from(path.c_str());
        sounds_on = 1;
        int saved = write_save_file_to(path.c_str());
        saved = write_save_file_to(path.c_str()) == saved ? saved : -99;
        std::string err = testing::internal::GetCapturedStderr();
        if (players) {
            EXPECT_EQ(saved, save_written);
            EXPECT_EQ(err, "");
            EXPECT_EQ(slurp(dir + "/notes.txt").size(), 2192u);
        } else {
            EXPECT_EQ(saved, save_withheld);
            EXPECT_EQ(err, "pelmorix: " + path + " is another user's link: the scores will not be saved\n")
                << "said once";
            EXPECT_EQ(slurp(dir + "/notes.txt"), "notes\n");
            EXPECT_FALSE(fs::exists(dir + "/notes.txt.lock"));
        }
    }
}
