// The options screen as the game letters it over option.lbm: everything the
// player sees on a row is where a click on that row acts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "data_test_support.h"
#include "display/buffers.h"
#include "display/lettering.h"
#include "shell/menus.h"
#include "shell/menus_test_seam.h"
#include "state/game_state.h"
#include "virtual_pc.h"

namespace {

const int16_t acting_rows[] = {0, 1, 2, 5};  // sounds, difficulty, timer, done
const int16_t offs[] = {0, 1}, difficulties[] = {2, 1, 0};

bool acting(int16_t row) { return row == 0 || row == 1 || row == 2 || row == 5; }

// The option row a click on pixel (x, y) reaches: either of the pixel's two
// mouse units will do. 6 when neither is on a row.
int16_t row_at(int x, int y) {
    int16_t a = hit_option_row(static_cast<int16_t>(2 * x), static_cast<int16_t>(y));
    int16_t b = hit_option_row(static_cast<int16_t>(2 * x + 1), static_cast<int16_t>(y));
    return a != 6 ? a : b;
}

// Below the heading, where the rows are.
constexpr int rows_top = 44;

struct strip {
    int x0 = 320, y0 = 200, x1 = -1, y1 = -1;
};

class data_options : public ::testing::Test {
protected:
    void SetUp() override {
        saved_dir = std::filesystem::current_path();
        std::filesystem::current_path(PELMORIX_DATA_DIR);
        vpc_start({}, {});
        load_glyph_sheet();
        saved = {sounds_on, difficulty, timer_on};
        picture = load_data_picture("option.lbm");
        ASSERT_EQ(picture.result, picture_ok);
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                int16_t r = row_at(x, y);
                if (r == 6) continue;
                strip &s = strips[r];
                s.x0 = std::min(s.x0, x), s.y0 = std::min(s.y0, y);
                s.x1 = std::max(s.x1, x), s.y1 = std::max(s.y1, y);
            }
    }
    void TearDown() override {
        std::filesystem::current_path(saved_dir);
        sounds_on = saved[0];
        difficulty = saved[1];
        timer_on = saved[2];
    }

    // Marks just outside a row's strip, up to two pixels off: its frame.
    bool round(int x, int y, int16_t r) const {
        const strip &s = strips[r];
        return x >= s.x0 - 2 && x <= s.x1 + 2 && y >= s.y0 - 2 && y <= s.y1 + 2;
    }
    bool inked(int x, int y) const { return picture.at(x, y) != 0; }

    std::filesystem::path saved_dir;
    std::vector<int16_t> saved;
    loaded_picture picture;
    strip strips[6];
};

TEST_F(data_options, every_mark_of_the_picture_is_on_a_row_or_frames_one) {
    for (int y = rows_top; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            if (!picture.at(x, y)) continue;
            int16_t r = row_at(x, y);
            bool framing = false;
            for (int16_t f : acting_rows) framing |= round(x, y, f);
            ASSERT_TRUE(acting(r) || framing) << "pixel " << x << "," << y << " answers no click";
        }
    for (int16_t r : acting_rows) {
        const strip &s = strips[r];
        ASSERT_EQ(s.x0, 10);
        ASSERT_EQ(s.x1, 199);
        // Framed all round, so the player sees how far the row reaches.
        for (int x = s.x0; x <= s.x1; x++) {
            ASSERT_TRUE(inked(x, s.y0 - 1) || inked(x, s.y0 - 2)) << "row " << r << " open above " << x;
            ASSERT_TRUE(inked(x, s.y1 + 1) || inked(x, s.y1 + 2)) << "row " << r << " open below " << x;
        }
        for (int y = s.y0; y <= s.y1; y++) {
            ASSERT_TRUE(inked(s.x0 - 1, y) || inked(s.x0 - 2, y)) << "row " << r << " open left of " << y;
            ASSERT_TRUE(inked(s.x1 + 1, y) || inked(s.x1 + 2, y)) << "row " << r << " open right of " << y;
        }
        // A sign of its own at the row's end, inside the row.
        int sign = 0;
        for (int y = s.y0; y <= s.y1; y++)
            for (int x = 180; x <= s.x1; x++) sign += inked(x, y);
        EXPECT_GE(sign, 15) << "row " << r;
    }
    // Rows 3 and 4 do nothing and show nothing.
    for (int y = rows_top; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            int16_t r = row_at(x, y);
            if (r == 3 || r == 4) {
                ASSERT_EQ(picture.at(x, y), 0) << x << "," << y;
            }
        }
}

TEST_F(data_options, every_letter_the_game_draws_can_be_clicked_and_clears_nothing_drawn) {
    for (int16_t s : offs)
        for (int16_t d : difficulties)
            for (int16_t t : offs) {
                SCOPED_TRACE(testing::Message() << "sounds " << s << " difficulty " << d << " timer " << t);
                sounds_on = s, difficulty = d, timer_on = t;
                draw_options_screen();
                int letters = 0;
                for (int y = rows_top; y < 200; y++)
                    for (int x = 0; x < 320; x++) {
                        int shown = work_picture[y * 320 + x], drawn = picture.at(x, y);
                        // The clearing of a value never eats a frame or a sign.
                        if (drawn) {
                            ASSERT_EQ(shown, drawn) << "at " << x << "," << y;
                        } else if (shown) {
                            letters++;
                            ASSERT_TRUE(acting(row_at(x, y))) << "letter at " << x << "," << y << " answers no click";
                        }
                    }
                EXPECT_GT(letters, 300);
            }
}

}  // namespace
