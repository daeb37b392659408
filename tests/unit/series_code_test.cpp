// Series codes: what reads as one, and a code written back reads the same.
#include <gtest/gtest.h>

#include <string>

#include "state/series_code.h"

TEST(SeriesCodeText, ReadsAndWritesBack) {
    struct case_ {
        const char *text;
        int16_t kind, difficulty;
        uint32_t state;
        const char *written;
    };
    const case_ cases[] = {
        {"p1h-0", 0, 0, 0, "p1h-0"},
        {"c1e-6acf", 5, 2, 0x6acf, "c1e-6acf"},
        {"T5M-FFFFFFFF", 14, 1, 0xffffffffu, "t5m-ffffffff"},
        {"c3e-10000", 7, 2, 0x10000, "c3e-10000"},
    };
    for (const case_ &c : cases) {
        series_start s{};
        ASSERT_EQ(read_series_code(c.text, &s), 1) << c.text;
        EXPECT_EQ(s.kind, c.kind) << c.text;
        EXPECT_EQ(s.difficulty, c.difficulty) << c.text;
        EXPECT_EQ(s.state, c.state) << c.text;
        char code[series_code_capacity];
        write_series_code(&s, code);
        EXPECT_STREQ(code, c.written);
    }
}

TEST(SeriesCodeText, RefusesWhatIsNoCode) {
    for (const char *bad : {"", "c1e-", "c1e", "c0e-1", "c6e-1", "d1e-1", "c1x-1", "c1e_1", "c1e-01", "c1e-g",
                            "c1e-123456789", "c1e-1-", "today", " c1e-1"}) {
        series_start s{};
        EXPECT_EQ(read_series_code(bad, &s), 0) << '"' << bad << '"';
    }
    EXPECT_EQ(is_series_asked("today"), 1);
    EXPECT_EQ(is_series_asked("Today"), 0);
}

// Every day's series is a code the game can write, and days apart differ.
TEST(SeriesCodeText, DaysGiveSeriesOfEveryKindAndDifficulty) {
    bool kinds[15] = {}, difficulties[3] = {};
    for (uint32_t day = 19000; day < 19400; ++day) {
        series_start a{}, b{};
        daily_series(day, &a);
        daily_series(day + 1, &b);
        ASSERT_TRUE(a.kind >= 0 && a.kind < 15 && a.difficulty >= 0 && a.difficulty < 3);
        kinds[a.kind] = difficulties[a.difficulty] = true;
        EXPECT_NE(a.state, b.state) << day;
    }
    for (bool k : kinds) EXPECT_TRUE(k);
    for (bool d : difficulties) EXPECT_TRUE(d);
}
