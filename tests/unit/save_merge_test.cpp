// What a save brings into a file that another game may have changed: only
// what this game changed since its last save.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "state/game_state.h"
#include "state/save_file.h"
#include "support/test_files.h"

namespace {

class SaveMerge : public testing::Test {
protected:
    void SetUp() override {
        std::memset(score_table, 0, sizeof score_table);
        std::memset(player_name, 0, sizeof player_name);
        path = test_folder() + "/pelmorix.dat";
        load_save_file_from(path.c_str());  // none yet: the defaults, nothing pending
    }
    std::string path;
};

int32_t value_at(const std::string &bytes, int entry) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[16 * entry + 12 + i])) << (8 * i);
    return static_cast<int32_t>(v);
}

}  // namespace

// Once saved, a setting or a name this game changed is the file's like any
// other: a later save of this game keeps what another game wrote since.
TEST_F(SaveMerge, WhatASaveBroughtInIsNotBroughtInAgain) {
    sounds_on = 1;
    std::memcpy(player_name, "me", 3);
    ASSERT_EQ(write_save_file_to(path.c_str()), 0);
    std::string file = slurp(path);
    ASSERT_EQ(file[2160], 1);
    ASSERT_STREQ(file.c_str() + 2180, "me");

    // Another game turns the sounds off and types its name.
    file[2160] = 0;
    std::memcpy(&file[2180], "olga", 5);
    spit(path, file);
    ASSERT_EQ(write_save_file_to(path.c_str()), 0);
    std::string again = slurp(path);
    EXPECT_EQ(again[2160], 0);
    EXPECT_STREQ(again.c_str() + 2180, "olga");

    // A new change of this game's goes in again.
    difficulty = 0;
    ASSERT_EQ(write_save_file_to(path.c_str()), 0);
    EXPECT_EQ(slurp(path)[2164], 0);
}

// While saves keep failing the scores wait; when there are more than the
// game keeps, the oldest give way and the newest reach the file.
TEST_F(SaveMerge, TheOldestWaitingScoresGiveWay) {
    const int group = 3 * 9 + 2 * 3;
    for (int32_t v = 1; v <= 300; ++v) note_recorded_score(group, "p", v);
    std::string now(save_file_size, '\0'), merged(save_file_size, '\0');
    encode_save_file(reinterpret_cast<uint8_t *>(now.data()));
    merge_save_file(reinterpret_cast<const uint8_t *>(now.data()), save_file_size,
                    reinterpret_cast<uint8_t *>(merged.data()));
    EXPECT_EQ(value_at(merged, group), 300);
    EXPECT_EQ(value_at(merged, group + 1), 299);
    EXPECT_EQ(value_at(merged, group + 2), 298);
}

// A save that fails keeps what it was to bring: the next save that works
// brings it into the file as it stands then, beside another game's scores.
TEST_F(SaveMerge, WhatAFailedSaveWasToBringWaitsForTheNext) {
    const int group = 3 * 9 + 2 * 3;
    ASSERT_EQ(write_save_file_to(path.c_str()), save_written);
    insert_score(group, 0, "me", 7, score_table);
    note_recorded_score(group, "me", 7);
    sounds_on = 1;

    // A folder stands where the file was: the save cannot replace it.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_EQ(write_save_file_to(path.c_str()), save_failed);

    // Another game's file in its place again, with a score of its own.
    std::filesystem::remove(path);
    std::string others(save_file_size, '\0');
    score_entry kept[score_entries];
    std::memcpy(kept, score_table, sizeof kept);
    int16_t own_sounds = sounds_on;
    reset_records();
    insert_score(0, 0, "eve", 3, score_table);
    encode_save_file(reinterpret_cast<uint8_t *>(others.data()));
    std::memcpy(score_table, kept, sizeof kept);
    sounds_on = own_sounds;
    spit(path, others);

    ASSERT_EQ(write_save_file_to(path.c_str()), save_written);
    std::string file = slurp(path);
    EXPECT_EQ(value_at(file, group), 7) << "this game's score";
    EXPECT_STREQ(file.c_str() + 16 * group, "me");
    EXPECT_EQ(value_at(file, 0), 3) << "the other game's score";
    EXPECT_EQ(file[2160], 1) << "this game's sounds";
}
