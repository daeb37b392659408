// H with the countdown off: the pointer goes to a cell of a shortest
// solution, so H and Enter as often as the shortest solution is long light
// the board; the count of presses stands where the time would. With the
// countdown on, H does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cube_solver.h"
#include "display/buffers.h"
#include "display/lettering.h"
#include "flat/shapes.h"
#include "support/cube_replay.h"
#include "support/flat_replay.h"
#include "support/runner.h"
#include "support/script.h"
#include "unit/cube_test_support.h"
#include "virtual_pc.h"

namespace {

// The fewest presses that light a flat board, by plain elimination over
// GF(2) and a walk over every solution: written apart from the game's.
int shortest_flat_solution(const flat_board_record &b) {
    std::vector<std::pair<int, int>> cells;
    for (int c = 0; c < b.cols; ++c)
        for (int r = 0; r < b.rows; ++r)
            if (b.shape[c][r] != hole) cells.push_back({c, r});
    size_t n = cells.size();
    auto index = [&](int c, int r) -> int {
        for (size_t i = 0; i < n; ++i)
            if (cells[i].first == c && cells[i].second == r) return static_cast<int>(i);
        return -1;
    };
    // Row t of the system: which presses toggle cell t, and whether it is dark.
    std::vector<std::vector<int>> m(n, std::vector<int>(n + 1, 0));
    for (size_t p = 0; p < n; ++p) {
        auto [c, r] = cells[p];
        const int8_t *s = shape_table[b.shape[c][r]];
        for (int i = 0; i < 128 && s[i] != shape_end; ++i) {
            int t = index(c + s[i], r + s[128 + i]);
            if (t >= 0) m[static_cast<size_t>(t)][p] ^= 1;
        }
    }
    for (size_t t = 0; t < n; ++t) m[t][n] = b.lit[cells[t].first][cells[t].second] ? 0 : 1;
    std::vector<int> pivot_of_column(n, -1);
    size_t row = 0;
    for (size_t col = 0; col < n && row < n; ++col) {
        size_t p = row;
        while (p < n && !m[p][col]) ++p;
        if (p == n) continue;
        std::swap(m[p], m[row]);
        for (size_t q = 0; q < n; ++q)
            if (q != row && m[q][col])
                for (size_t k = 0; k <= n; ++k) m[q][k] ^= m[row][k];
        pivot_of_column[col] = static_cast<int>(row++);
    }
    for (size_t q = row; q < n; ++q)
        if (m[q][n]) return -1;
    std::vector<size_t> free_columns;
    for (size_t col = 0; col < n; ++col)
        if (pivot_of_column[col] < 0) free_columns.push_back(col);
    EXPECT_LE(free_columns.size(), 20u);
    int best = -1;
    for (uint32_t choice = 0; choice < (1u << free_columns.size()); ++choice) {
        std::vector<int> x(n, 0);
        for (size_t f = 0; f < free_columns.size(); ++f) x[free_columns[f]] = choice >> f & 1;
        for (size_t col = 0; col < n; ++col) {
            if (pivot_of_column[col] < 0) continue;
            const std::vector<int> &e = m[static_cast<size_t>(pivot_of_column[col])];
            int v = e[n];
            for (size_t f : free_columns) v ^= e[f] & x[f];
            x[col] = v;
        }
        int count = 0;
        for (int v : x) count += v;
        if (best < 0 || count < best) best = count;
    }
    return best;
}

// The digits a counter shows, drawn by the game's own lettering.
std::vector<uint8_t> counter_pixels(const uint8_t *picture, int x, int y) {
    std::vector<uint8_t> out;
    for (int r = y; r < y + 8; ++r)
        for (int c = x; c < x + 26; ++c) out.push_back(picture[r * screen_width + c]);
    return out;
}

std::vector<uint8_t> drawn_counter(int value, int y) {
    static uint8_t picture[picture_size];
    std::fill(picture, picture + picture_size, 0);
    draw_counter(static_cast<int16_t>(value), 8, static_cast<int16_t>(y), picture);
    return counter_pixels(picture, 8, y);
}

// Menu clicks: the options (timer off), then a family and its kind.
const std::string timer_off =
    click(menu_ms, 50, 193) + click(menu_ms + 1000, 200, 110) + click(menu_ms + 2000, 200, 188);
const int family_spot[3][2] = {{130, 45}, {430, 45}, {331, 130}};
const int flat_kind_spot[5][2] = {{144, 34}, {474, 34}, {330, 99}, {154, 161}, {475, 163}};
const int cube_kind_spot[5][2] = {{197, 31}, {370, 55}, {308, 96}, {198, 167}, {373, 142}};

struct hint_case {
    int16_t kind;
    uint32_t clock;
};

class HintsLightTheBoard : public ::testing::TestWithParam<hint_case> {};

// Three boards in a row, each lit by H and Enter as often as its shortest
// solution is long: the count shows that many presses on the lit board, and
// the fourth board comes with the level at 4 and no presses.
TEST_P(HintsLightTheBoard, ThreeBoardsInARow) {
    keep_settings kept;
    const hint_case c = GetParam();
    vpc_start({}, {});
    ASSERT_EQ(read_shape_file(data_file("pelmorix.pcs").c_str()), 0);
    static uint8_t palette[palette_size];
    ASSERT_EQ(read_picture(data_file("pelmorix.img").c_str(), "misc.lbm", glyph_sheet, palette), picture_ok);
    seed_random(static_cast<uint16_t>(c.clock & 0xffff));
    difficulty = 2;
    timer_on = 0;
    bool cube = c.kind >= 10;
    int family = c.kind / 5, place = c.kind % 5;
    const int *kind_spot = cube ? cube_kind_spot[place] : flat_kind_spot[place];
    std::string script = timer_off + click(menu_ms + 3000, family_spot[family][0], family_spot[family][1]) +
                         click(menu_ms + 4000, kind_spot[0], kind_spot[1]);
    int64_t t = menu_ms + 5500;
    std::vector<int> lengths;
    for (int16_t lvl = 0; lvl < 3; ++lvl) {
        int length;
        if (cube) {
            replay_cube_board(c.kind, lvl);
            press_solution s = solve_presses(cube_press_matrix(), cube_dark_cells(), cube_pickable_cells());
            ASSERT_TRUE(s.exact);
            length = s.presses;
        } else {
            length = shortest_flat_solution(replay_board(c.kind, lvl).board);
        }
        ASSERT_GT(length, 0) << "level " << lvl << ": pick another clock";
        lengths.push_back(length);
        for (int p = 0; p < length; ++p, t += 300) script += at(t, "key 104") + at(t + 100, "key 13");
        script += at(t + 200, "shot lit" + std::to_string(lvl));
        script += at(t + 1500, "key 13");  // past the pulse: the next board
        t += 2500;
    }
    script += at(t, "shot next") + at(t + 500, "key 27");
    run_result run = run_game_script(script, {.args = {"--clock", std::to_string(c.clock)}});
    ASSERT_EQ(run.status, 0) << run.err;
    for (int lvl = 0; lvl < 3; ++lvl) {
        std::vector<uint8_t> lit = shot_pixels(run, "lit" + std::to_string(lvl));
        ASSERT_EQ(lit.size(), static_cast<size_t>(picture_size));
        EXPECT_EQ(counter_pixels(lit.data(), 8, 10), drawn_counter(lengths[lvl], 10))
            << "level " << lvl << ": the count of " << lengths[lvl] << " presses";
        EXPECT_EQ(counter_pixels(lit.data(), 8, 100), drawn_counter(lvl + 1, 100)) << "level " << lvl;
    }
    std::vector<uint8_t> next = shot_pixels(run, "next");
    ASSERT_EQ(next.size(), static_cast<size_t>(picture_size));
    EXPECT_EQ(counter_pixels(next.data(), 8, 100), drawn_counter(4, 100)) << "three boards lit, the fourth shown";
    EXPECT_EQ(counter_pixels(next.data(), 8, 10), drawn_counter(0, 10));
}

INSTANTIATE_TEST_SUITE_P(Kinds, HintsLightTheBoard,
                         ::testing::Values(hint_case{0, 1000000}, hint_case{5, 1000000}, hint_case{8, 1000000},
                                           hint_case{10, 1000000}, hint_case{12, 1000000}),
                         [](const auto &param_info) { return "kind" + std::to_string(param_info.param.kind); });

// With the countdown on the same keys with and without H give the same
// screens, the same trace and the same record but for the keys themselves.
TEST(Hints, DoNothingWhileTheCountdownRuns) {
    const std::string start =
        click(menu_ms, 430, 45) + click(menu_ms + 1000, 144, 34) + click(menu_ms + 2000, 300, 100);
    std::string with_h, without_h;
    for (int i = 0; i < 4; ++i) {
        int64_t t = menu_ms + 3000 + 1000 * i;
        with_h += at(t, "key 104") + at(t + 100, "shot h" + std::to_string(i)) + at(t + 200, "key 13") +
                  at(t + 400, "shot e" + std::to_string(i));
        without_h += at(t + 100, "shot h" + std::to_string(i)) + at(t + 200, "key 13") +
                     at(t + 400, "shot e" + std::to_string(i));
    }
    std::string end = at(menu_ms + 8000, "key 27");
    auto play = [&](const std::string &tag, const std::string &keys) {
        std::string dir = fresh_run_dir(tag);
        return run_in(dir, start + keys + end, {.args = {"--clock", "1000000", "--record", dir + "/session.txt"}});
    };
    run_result a = play("with", with_h), b = play("without", without_h);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    for (int i = 0; i < 4; ++i)
        for (const char *shot : {"h", "e"}) {
            std::string name = shot + std::to_string(i);
            EXPECT_TRUE(shot_pixels(a, name) == shot_pixels(b, name)) << name;
        }
    // The key's own reading moves later polls on by microseconds: the
    // events are compared, not their times.
    EXPECT_EQ(trace_events(a), trace_events(b));
    // The record has the H lines and nothing else more.
    auto events = [](const std::string &record, bool drop_h) {
        std::vector<std::string> out;
        size_t from = 0;
        while (from < record.size()) {
            size_t eol = record.find('\n', from);
            std::string line = record.substr(from, eol - from);
            from = eol + 1;
            if (line.rfind("at ", 0) == 0) line = line.substr(line.find(' ', 3) + 1);
            if (!(drop_h && line == "key 104")) out.push_back(line);
        }
        return out;
    };
    std::vector<std::string> record_a = events(read_file_bytes(a.dir + "/session.txt"), false);
    EXPECT_EQ(events(read_file_bytes(a.dir + "/session.txt"), true),
              events(read_file_bytes(b.dir + "/session.txt"), false));
    EXPECT_EQ(std::count(record_a.begin(), record_a.end(), "key 104"), 4);
    EXPECT_EQ(read_file_bytes(a.dir + "/pelmorix.dat"), read_file_bytes(b.dir + "/pelmorix.dat"));
}

}  // namespace
