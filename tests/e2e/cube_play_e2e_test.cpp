#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cube/drawing.h"
#include "cube/kinds.h"
#include "cube/model.h"
#include "cube/setup.h"
#include "cube/unit_picture.h"
#include "display/buffers.h"
#include "pictures/archive.h"
#include "state/countdown.h"
#include "state/game_state.h"
#include "state/random.h"
#include "support/cube_replay.h"
#include "support/runner.h"
#include "support/script.h"
#include "unit/cube_test_support.h"
#include "virtual_pc.h"

namespace {

// Where the menus are clicked, in mouse units: the threed family on the
// first menu, then each kind's picture on the threed menu.
const int threed_family[2] = {331, 130};
const int kind_spot[5][2] = {{197, 31}, {370, 55}, {308, 96}, {198, 167}, {373, 142}};

// The screen the board must show now: cells, 60 seconds, level + 1.
std::vector<uint8_t> expected_screen() {
    time_left = 60;
    compose_cube_board();
    return std::vector<uint8_t>(work_picture, work_picture + picture_size);
}

// Mouse units of the pixel nearest the middle of the cell's visible part.
std::pair<int, int> spot_of(int id) {
    long sx = 0, sy = 0, count = 0;
    for (int p = 0; p < picture_size; ++p)
        if (pick_buffer[p] == id) sx += p % screen_width, sy += p / screen_width, ++count;
    EXPECT_GT(count, 0) << "cell " << id << " shows no pixel";
    int best = -1;
    long best_distance = 1L << 40;
    for (int p = 0; p < picture_size; ++p) {
        long dx = p % screen_width - sx / count, dy = p / screen_width - sy / count;
        if (pick_buffer[p] == id && dx * dx + dy * dy < best_distance) best = p, best_distance = dx * dx + dy * dy;
    }
    return {2 * (best % screen_width), best / screen_width};
}

void expect_shot(const run_result &run, const std::string &name, const std::vector<uint8_t> &want) {
    shot s;
    ASSERT_TRUE(read_shot(run.dir + "/shots/" + name + ".png", s)) << name;
    int wrong = 0;
    for (int p = 0; p < picture_size; ++p) wrong += s.pixels[p] != want[p];
    EXPECT_EQ(wrong, 0) << name << ": pixels unlike the board";
}

void start_replay(uint16_t seed) {
    vpc_start({}, {});
    static uint8_t palette[palette_size];
    ASSERT_EQ(read_picture(data_file("pelmorix.img").c_str(), "misc.lbm", glyph_sheet, palette), picture_ok);
    difficulty = 2;
    timer_on = 1;
    seed_random(seed);
}

// The threed family, the uniform kind, its score table; the one scrambled
// cell is clicked, the board shows solved, a click brings the next board.
TEST(cube_e2e, uniform_board_solved_then_the_next) {
    keep_settings kept;
    const uint32_t clock = 1000000 + 2024;
    start_replay(static_cast<uint16_t>(clock & 0xffff));
    std::vector<int> scrambled = replay_cube_board(12, 0);
    ASSERT_EQ(scrambled.size(), 1u);
    auto [x, y] = spot_of(scrambled[0]);
    std::vector<uint8_t> first = expected_screen();
    const int16_t *cell = cell_id_table[scrambled[0]];
    cube_press(cell[0], cell[1], cell[2]);
    ASSERT_EQ(cube_solved(), 1);
    std::vector<uint8_t> solved = expected_screen();
    replay_cube_board(12, 1);
    level = 1;
    std::vector<uint8_t> next = expected_screen();

    std::string script = click(15000, threed_family[0], threed_family[1]) +
                         click(16000, kind_spot[2][0], kind_spot[2][1]) + click(17000, 10, 190) +
                         at(17500, "shot scrambled") + click(17800, x, y) + at(18300, "shot solved") +
                         click(19500, 10, 190) + at(20000, "shot next") + at(20500, "key 27");
    run_result run = run_game_script(script, {.args = {"--clock", std::to_string(clock)}});
    ASSERT_EQ(run.status, 0) << run.err;
    expect_shot(run, "scrambled", first);
    expect_shot(run, "solved", solved);
    expect_shot(run, "next", next);
}

// Each designed kind starts from its menu picture and answers a click on a
// cell with that cell's own pattern.
TEST(cube_e2e, every_designed_kind_starts_and_answers) {
    keep_settings kept;
    for (int16_t kind : {int16_t{10}, int16_t{11}, int16_t{13}, int16_t{14}}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        const uint32_t clock = 1000000 + 100 * static_cast<uint32_t>(kind);
        start_replay(static_cast<uint16_t>(clock & 0xffff));
        replay_cube_board(kind, 0);
        // The front cell, or the cell nearest it whose press does not solve
        // the board (a solved board would wait for a click, not for Esc).
        int id = cube_state.size * cube_state.size * cube_state.size;
        std::vector<uint8_t> board = expected_screen(), pressed;
        for (;; --id) {
            ASSERT_GT(id, 0);
            cube_board before = cube_state;
            const int16_t *cell = cell_id_table[id];
            cube_press(cell[0], cell[1], cell[2]);
            if (!cube_solved()) break;
            cube_state = before;
        }
        auto [x, y] = spot_of(id);
        pressed = expected_screen();
        ASSERT_NE(board, pressed);

        std::string script = click(15000, threed_family[0], threed_family[1]) +
                             click(16000, kind_spot[kind - 10][0], kind_spot[kind - 10][1]) + click(17000, 10, 190) +
                             at(17500, "shot board") + click(17800, x, y) + at(18300, "shot pressed") +
                             at(18500, "key 27");
        run_result run = run_game_script(script, {.args = {"--clock", std::to_string(clock)}});
        ASSERT_EQ(run.status, 0) << run.err;
        expect_shot(run, "board", board);
        expect_shot(run, "pressed", pressed);
    }
}

}  // namespace
