#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "state/game_state.h"
#include "state/save_file.h"
#include "support/files.h"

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
    EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".new")));

    // The folder cannot take a new file.
    std::string missing = dir + "/gone/pelmorix.dat";
    EXPECT_NE(write_save_file_to(missing.c_str()), 0);
    EXPECT_FALSE(fs::exists(missing));

    // The target cannot be replaced (a folder stands in its place).
    std::string blocked = dir + "/blocked.dat";
    fs::create_directories(blocked + "/inside");
    EXPECT_NE(write_save_file_to(blocked.c_str()), 0);
    EXPECT_TRUE(fs::is_directory(blocked + "/inside"));
    EXPECT_FALSE(fs::exists(blocked + ".new"));
}
