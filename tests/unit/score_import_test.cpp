// A save brought in from elsewhere: which files count as saves, and how their
// scores join the table in play and the next save.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "records/score_exchange.h"
#include "state/game_state.h"
#include "state/save_file.h"
#include "support/test_files.h"

namespace {

constexpr int group = 5 * 9 + 2 * 3;  // kind 5, easy

struct row {
    const char *name;
    int32_t value;
};

// The bytes of a save holding the rows from entry at on, the defaults
// elsewhere; the table in play is left as it was.
std::string save_with(int at, std::initializer_list<row> rows) {
    score_entry kept[score_entries];
    std::memcpy(kept, score_table, sizeof kept);
    reset_records();
    int i = at;
    for (const row &r : rows) {
        std::memset(score_table[i].name, 0, 12);
        std::strcpy(score_table[i].name, r.name);
        score_table[i++].value = r.value;
    }
    std::string bytes(save_file_size, '\0');
    encode_save_file(reinterpret_cast<uint8_t *>(bytes.data()));
    std::memcpy(score_table, kept, sizeof kept);
    return bytes;
}

void play_with(int at, std::initializer_list<row> rows) {
    std::string bytes = save_with(at, rows);
    decode_save_file(reinterpret_cast<const uint8_t *>(bytes.data()), save_file_size);
}

int take(const std::string &bytes) { return take_scores_from(reinterpret_cast<const uint8_t *>(bytes.data())); }

std::string group_text(const score_entry *table, int first) {
    std::string text;
    for (int p = 0; p < 3; ++p)
        text += std::string(table[first + p].name) + " " + std::to_string(table[first + p].value) + (p < 2 ? ", " : "");
    return text;
}

bool is_save(const std::string &bytes) {
    return is_save_file(reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<long>(bytes.size()));
}

class ScoreImport : public testing::Test {
protected:
    void SetUp() override {
        std::memset(score_table, 0, sizeof score_table);
        std::memset(player_name, 0, sizeof player_name);
        load_save_file_from((test_folder() + "/none.dat").c_str());
    }
};

}  // namespace

TEST_F(ScoreImport, OnlyAWholeSaveCountsAsOne) {
    std::string good = save_with(group, {{"ann", 9}});
    struct {
        const char *what;
        std::string bytes;
        bool save;
    } cases[] = {
        {"as written", good, true},
        {"with bytes after it, which the game never reads", good + "trailing", true},
        {"one byte short", good.substr(0, save_file_size - 1), false},
        {"empty", "", false},
        {"a name without its end", good.substr(0, 16 * 7) + "abcdefghijkl" + good.substr(16 * 7 + 12), false},
        {"the typed name without its end", good.substr(0, 2180) + "abcdefghijkl", false},
        {"difficulty 3", good.substr(0, 2164) + std::string("\3\0\0\0", 4) + good.substr(2168), false},
        {"difficulty -1", good.substr(0, 2164) + std::string("\xff\xff\xff\xff", 4) + good.substr(2168), false},
        {"difficulty 1 over a high half", good.substr(0, 2164) + std::string("\1\0\xff\xff", 4) + good.substr(2168),
         true},
        {"not a save at all", std::string(4000, 'x'), false},
    };
    for (const auto &c : cases) EXPECT_EQ(is_save(c.bytes), c.save) << c.what;
}

TEST_F(ScoreImport, ScoresJoinByTheTablesRuleAndNoneIsTakenTwice) {
    std::string other = save_with(group, {{"cy", 7}, {"ann", 9}, {"dee", 1}});
    play_with(group, {{"ann", 9}, {"bob", 5}});
    // "ann 9" is there already; "cy 7" earns the second place and "dee 1"
    // none once it has.
    EXPECT_EQ(take(other), 1);
    EXPECT_EQ(group_text(score_table, group), "ann 9, cy 7, bob 5");
    // The same file again, or the table's own scores, bring nothing new.
    EXPECT_EQ(take(other), 0);
    std::string own(save_file_size, '\0');
    encode_save_file(reinterpret_cast<uint8_t *>(own.data()));
    EXPECT_EQ(take(own), 0);
    EXPECT_EQ(group_text(score_table, group), "ann 9, cy 7, bob 5");
}

TEST_F(ScoreImport, EqualScoresAreKeptAsOftenAsTheFileHasThem) {
    std::string other = save_with(group, {{"ann", 4}, {"ann", 4}});
    play_with(group, {{"ann", 4}, {"zed", 2}});
    EXPECT_EQ(take(other), 1);
    EXPECT_EQ(group_text(score_table, group), "ann 4, ann 4, zed 2");
}

TEST_F(ScoreImport, AFreshTableBringsNothingEvenOverLowScores) {
    std::string fresh = save_with(0, {});
    play_with(group, {{"alpha", -5}, {"beta", -6}, {"gamma", -7}});
    EXPECT_EQ(take(fresh), 0);
    EXPECT_EQ(group_text(score_table, group), "alpha -5, beta -6, gamma -7");
}

// A fresh entry is the name and the value 0 together: a player who typed
// "no one" keeps the score played.
TEST_F(ScoreImport, APlayerNamedNoOneIsAScoreLikeAnyOther) {
    play_with(group, {{"alpha", 2}});
    EXPECT_EQ(take(save_with(group, {{"no one", 8}})), 1);
    EXPECT_EQ(group_text(score_table, group), "no one 8, alpha 2, no one 0");
}

// Taken scores are recorded scores: the next save puts them into the file as
// it stands then, beside another game's newer scores.
TEST_F(ScoreImport, TheNextSaveKeepsThemBesideAnotherGamesScores) {
    std::string path = test_folder() + "/pelmorix.dat";
    spit(path, save_with(group, {{"bob", 5}}));
    load_save_file_from(path.c_str());
    EXPECT_EQ(take(save_with(group, {{"cy", 7}})), 1);
    spit(path, save_with(0, {{"eve", 3}}));  // another game's save meanwhile, in kind 0
    ASSERT_EQ(write_save_file_to(path.c_str()), save_written);
    score_entry table[score_entries];
    load_save_file_from(path.c_str());
    std::memcpy(table, score_table, sizeof table);
    EXPECT_EQ(group_text(table, group), "cy 7, no one 0, no one 0");
    EXPECT_EQ(group_text(table, 0), "eve 3, no one 0, no one 0");
}

// What a host's score buttons ask of the game: a file that is not a save, or
// is not there, changes nothing; the table tells whether it holds a score.
TEST_F(ScoreImport, AFileThatIsNoSaveIsRefusedWholeAndTheTableSaysWhatItHolds) {
    play_with(0, {});
    EXPECT_FALSE(holds_a_score());
    std::string path = test_folder() + "/brought.dat";
    spit(path, save_with(group, {{"cy", 7}}).substr(0, save_file_size - 1));
    bool saved = false;
    EXPECT_EQ(take_score_file(path.c_str(), &saved), -1);
    EXPECT_EQ(take_score_file((test_folder() + "/none.dat").c_str(), &saved), -1);
    EXPECT_FALSE(holds_a_score());
    play_with(group, {{"ann", 9}});
    EXPECT_TRUE(holds_a_score());
    uint8_t out[score_file_size];
    give_score_file((test_folder() + "/none.dat").c_str(), out);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(out), score_file_size), save_with(group, {{"ann", 9}}));
}
