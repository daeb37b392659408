#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/buffers.h"
#include "display/lettering.h"
#include "input/mouse.h"
#include "pictures/archive.h"
#include "platform/pc.h"
#include "records/scores.h"
#include "state/game_state.h"
#include "support/test_files.h"
#include "virtual_pc.h"

namespace {

constexpr int up = -72, down = -80, left = -75, right = -77;

// The name entry and the table load their pictures from pelmorix.img in the
// current directory, and a recorded score is saved there: these tests run in
// a folder of their own that holds the archive.
class records_scores : public ::testing::Test {
protected:
    void SetUp() override {
        saved_dir = std::filesystem::current_path();
        std::string folder = test_folder();
        std::filesystem::create_symlink(PELMORIX_DATA_DIR "/pelmorix.img", folder + "/pelmorix.img");
        std::filesystem::current_path(folder);
        vpc_start({}, {});
        detect_mouse();
        load_glyph_sheet();
        for (auto &e : score_table) {
            std::memset(e.name, 0, sizeof e.name);
            std::strcpy(e.name, "no one");
            e.value = 0;
        }
        std::memset(player_name, 0, sizeof player_name);
        saved = {current_kind, level, difficulty, name_entered};
        current_kind = 0;
        difficulty = 2;
        name_entered = 0;
    }
    void TearDown() override {
        std::filesystem::current_path(saved_dir);
        current_kind = saved[0];
        level = saved[1];
        difficulty = saved[2];
        name_entered = saved[3];
    }

    // The keys, one every 5 ms from 1 ms on (an arrow as minus its scan code), then a click 300 ms after them
    // (the pictures are up by then).
    static void start_with_keys(const std::vector<int> &keys) {
        std::vector<vpc_event> events;
        int64_t t = 1000;
        for (int k : keys) {
            if (k < 0) events.push_back({t, vpc_key, 0, 0, ""});  // an extended key: 0, then its code
            events.push_back({t, vpc_key, k < 0 ? -k : k, 0, ""});
            t += 5000;
        }
        events.push_back({t + 300000, vpc_down, 1, 0, ""});
        events.push_back({t + 320000, vpc_up, 1, 0, ""});
        vpc_options options;
        options.limit_us = 30 * 1000000LL;
        vpc_start(options, events);
        detect_mouse();
        show_pointer();  // as the menus leave it
    }
    static std::vector<int> text_keys(const std::string &text) { return {text.begin(), text.end()}; }
    static std::vector<int> with(std::vector<int> keys, const std::vector<int> &more) {
        keys.insert(keys.end(), more.begin(), more.end());
        return keys;
    }

    static void set_group(int group, std::vector<std::pair<std::string, int32_t>> places) {
        for (int p = 0; p < 3; ++p) {
            std::memset(score_table[group + p].name, 0, 12);
            std::strcpy(score_table[group + p].name, places[p].first.c_str());
            score_table[group + p].value = places[p].second;
        }
    }

    std::filesystem::path saved_dir;
    std::array<int16_t, 4> saved{};
};

// Where a result lands in its group, and what moves down.
TEST_F(records_scores, record_score_places_a_result_below_every_equal_entry) {
    struct {
        int32_t first, second, third;
        int16_t result;
        const char *names;  // the group's names afterwards, "-" for no entry
        int32_t values[3];
    } cases[] = {
        {0, 0, 0, 1, "new/no one/no one", {1, 0, 0}},
        {0, 0, 0, 0, "-", {0, 0, 0}},
        {0, 0, 0, -1, "-", {0, 0, 0}},
        {10, 5, 3, 4, "ann/bea/new", {10, 5, 4}},  // beats only the third
        {10, 5, 3, 10, "ann/new/bea", {10, 10, 5}},
        {10, 5, 3, 5, "ann/bea/new", {10, 5, 5}},
        {10, 5, 3, 11, "new/ann/bea", {11, 10, 5}},
        {10, 5, 3, 3, "-", {10, 5, 3}},
        {-5, -8, -9, -1, "new/ann/bea", {-1, -5, -8}},  // signed comparison
        {70000, 2, 1, 32767, "ann/new/bea", {70000, 32767, 2}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second) + " " + std::to_string(c.third) + " <- " +
                     std::to_string(c.result));
        start_with_keys(text_keys("new\r"));
        current_kind = 7;
        difficulty = 1;
        level = c.result;
        int group = 7 * 9 + 3;
        if (c.first == 0 && c.second == 0)
            set_group(group, {{"no one", 0}, {"no one", 0}, {"no one", 0}});
        else
            set_group(group, {{"ann", c.first}, {"bea", c.second}, {"cid", c.third}});
        std::string before[3] = {score_table[group].name, score_table[group + 1].name, score_table[group + 2].name};
        std::memset(player_name, 0, sizeof player_name);
        record_score();
        std::string names = score_table[group].name;
        names += std::string("/") + score_table[group + 1].name + "/" + score_table[group + 2].name;
        if (std::string(c.names) == "-") {
            EXPECT_EQ(names, before[0] + "/" + before[1] + "/" + before[2]);
            wait_ms(100);
            EXPECT_TRUE(key_ready()) << "a name was asked for";
            EXPECT_STREQ(player_name, "");
        } else {
            EXPECT_EQ(names, c.names);
            EXPECT_STREQ(player_name, "new");
        }
        for (int p = 0; p < 3; ++p) EXPECT_EQ(score_table[group + p].value, c.values[p]) << "place " << p;
        // Only the group of the kind and difficulty changes.
        for (int i = 0; i < score_entries; ++i)
            if (i < group || i > group + 2) {
                ASSERT_STREQ(score_table[i].name, "no one") << i;
            }
    }
}

// Names move as texts: the bytes after a shorter name's terminator keep what
// the field held, as the save file shows.
TEST_F(records_scores, record_score_copies_names_up_to_their_terminator) {
    start_with_keys(text_keys("bo\r"));
    int group = 2 * 9 + 0;
    current_kind = 2;
    difficulty = 0;
    level = 9;
    set_group(group, {{"abcdefghi", 20}, {"xyzxyzxyz", 8}, {"q", 1}});
    record_score();
    EXPECT_EQ(std::string(score_table[group + 1].name, 12), std::string("bo\0xyzxyz\0\0\0", 12));
    EXPECT_EQ(std::string(score_table[group + 2].name, 12), std::string("xyzxyzxyz\0\0\0", 12));
    EXPECT_EQ(score_table[group + 1].value, 9);
    EXPECT_EQ(score_table[group + 2].value, 8);
}

TEST_F(records_scores, enter_name_keys) {
    struct {
        std::vector<int> keys;
        const char *name;
        int16_t entered;
    } cases[] = {
        {text_keys("Bob\r"), "bob", 1},
        {text_keys("a1b2!c-D.\r"), "abcd", 1},
        {text_keys("abcdefghijkl\r"), "abcdefghi", 1},
        {text_keys("abcdefghi\bxy\r"), "abcdefghx", 1},
        {text_keys("\b\ba\b\bz\r"), "z", 1},
        {text_keys("ab\b\b\r"), "", 0},
        {text_keys("\r"), "", 0},
        {text_keys("   \r"), "   ", 1},
        {text_keys("XYZ ab\r"), "xyz ab", 1},
        // The arrows choose letters: Up and Down step the last one round a-z
        // and the space (an empty name gets an "a"), Right adds an "a" while
        // fewer than nine are typed, Left is Backspace. No other extended key
        // types its second code (0, 71 is Home, not "g"; 0, 59 is F1).
        {{up, up, up}, "c", 1},
        {{down, down, down, 'y', down}, "zx", 1},
        {{'z', up, right, 'B', up, down}, " ab", 1},
        {{'A', right, right, left, down, down}, "az", 1},
        {{left, left, right}, "a", 1},
        {{'a', left}, "", 0},
        {{'a', 0, 71, 0, 59, 'b'}, "ab", 1},
        {{0, 13, 'x'}, "x", 1},
        {with(text_keys("abcdefghi"), {right, up}), "abcdefghj", 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.keys.back() != '\r') c.keys.push_back('\r');
        start_with_keys(c.keys);
        std::memset(player_name, 'Q', sizeof player_name);
        name_entered = 0;
        enter_name();
        EXPECT_STREQ(player_name, c.name);
        EXPECT_EQ(name_entered, c.entered);
    }
}

TEST_F(records_scores, enter_at_once_keeps_name_entered_and_later_keys_wait) {
    start_with_keys(text_keys("\rab"));
    name_entered = 1;
    enter_name();
    EXPECT_STREQ(player_name, "");
    EXPECT_EQ(name_entered, 1);
    ASSERT_TRUE(key_ready());
    EXPECT_EQ(read_key(), 'a');
}

// The typed text is drawn on the screen itself with the mark after it, on a
// cleared row; the two lines are drawn into the picture before it shows. A
// letter the arrows changed is drawn the same way, and the arrows leave the
// pointer where it was.
TEST_F(records_scores, enter_name_draws_the_text_and_mark_on_the_screen) {
    struct {
        std::vector<int> keys;
        const char *shown;
    } cases[] = {{text_keys("ab\r"), "ab_"}, {{'a', 'b', up, right, left, '\r'}, "ac_"}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.shown);
        start_with_keys(c.keys);
        mouse_set_position(300, 150);
        enter_name();
        EXPECT_TRUE(vpc_pointer_visible());
        int16_t px, py;
        mouse_position(&px, &py);
        EXPECT_EQ(px, 300);
        EXPECT_EQ(py, 150);

        static uint8_t expected[picture_size];
        static uint8_t palette[palette_size];
        load_picture("enter.lbm", expected, palette);
        draw_text("you have a new high score", 20, 40, expected);
        draw_text("please enter your name", 20, 70, expected);
        std::memset(expected + 100 * 320, 0, 16 * 320);
        draw_text(c.shown, 20, 100, expected);
        for (int y = 0; y < 200; ++y)
            ASSERT_EQ(0, std::memcmp(screen + y * 320, expected + y * 320, 320)) << "row " << y;
        EXPECT_NE(0, std::memcmp(expected + 100 * 320, work_picture + 100 * 320, 16 * 320));
    }
}

// The nine entries of one kind: values at x 200, names at x 60, a group of
// three rows for each difficulty, hard first.
TEST_F(records_scores, score_table_layout) {
    for (int i = 0; i < score_entries; ++i) {
        std::snprintf(score_table[i].name, 12, "n%c", 'a' + i % 26);
        score_table[i].value = 1000 + i;
    }
    score_table[4 * 9 + 5].value = 12345;  // shown modulo 10000
    start_with_keys({});
    show_score_table(4);

    static uint8_t expected[picture_size];
    static uint8_t palette[palette_size];
    load_picture("high.lbm", expected, palette);
    draw_text("expert", 10, 30, expected);
    draw_text("medium", 10, 78, expected);
    draw_text("easy", 10, 126, expected);
    const int16_t rows[9] = {42, 54, 66, 90, 102, 114, 138, 150, 162};
    for (int j = 0; j < 9; ++j) {
        draw_number(score_table[36 + j].value % 10000, 200, rows[j], expected);
        draw_text(score_table[36 + j].name, 60, rows[j], expected);
    }
    EXPECT_EQ(0, std::memcmp(screen, expected, picture_size));
    // The lettering colours are in the colour table.
    const uint8_t *dac = vpc_colour_table();
    EXPECT_EQ(dac[3 * 1], 31);
    EXPECT_EQ(dac[3 * 2], 63);
    EXPECT_EQ(dac[3 * 15 + 2], 63);
    // It returns as the click goes down, not before.
    EXPECT_GE(vpc_now_us(), 301000);
    EXPECT_LT(vpc_now_us(), 321000);
}

}  // namespace
