// The keys that drive the pointer: where each arrow lands on a flat board, a
// cube board and the menus, and Enter and Space as a click of the left button.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "cube/cube_play.h"
#include "cube/drawing.h"
#include "cube/model.h"
#include "cube_test_support.h"
#include "display/buffers.h"
#include "flat/board.h"
#include "flat/flat_play.h"
#include "flat_test_support.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/pointer_keys.h"
#include "pc_model.h"
#include "shell/menus_test_seam.h"
#include "state/countdown.h"
#include "state/game_state.h"
#include "virtual_pc.h"

namespace {

constexpr int16_t up = scan_up, down = scan_down, left = scan_left, right = scan_right;

struct arrow_case {
    int16_t x, y, scan;
    int16_t to_x, to_y;  // -1: the pointer stays
};

void expect_arrows(const std::vector<arrow_case> &cases, const char *what) {
    for (const auto &c : cases) {
        int16_t x = -1, y = -1;
        int16_t moved = arrow_target(&key_aim, c.scan, c.x, c.y, &x, &y);
        if (c.to_x < 0) {
            EXPECT_TRUE(moved == 0 || (x == c.x && y == c.y))
                << what << ": from " << c.x << "," << c.y << " key " << c.scan << " went to " << x << "," << y;
        } else {
            EXPECT_EQ(moved, 1) << what << ": from " << c.x << "," << c.y << " key " << c.scan;
            EXPECT_EQ(x, c.to_x) << what << ": from " << c.x << "," << c.y << " key " << c.scan;
            EXPECT_EQ(y, c.to_y) << what << ": from " << c.x << "," << c.y << " key " << c.scan;
        }
    }
}

// Every poll takes its step of virtual time, idle or not, so that a test can
// poll up to a time with no event there.
void start_pc(std::vector<vpc_event> events = {}) {
    vpc_options options;
    options.step_every_poll = true;
    vpc_start(options, std::move(events));
    mouse_present = 0;
    detect_mouse();
    drop_waiting_keys();
    aim_nowhere();
}

vpc_event key_at(double ms, int code) { return {static_cast<int64_t>(ms * 1000), vpc_key, code}; }

// An arrow is an extended key: 0, then its scan code.
void add_arrow(std::vector<vpc_event> &events, double ms, int scan) {
    events.push_back(key_at(ms, 0));
    events.push_back(key_at(ms, scan));
}

}  // namespace

// A grid of 4 x 3 cells of 12 x 10 pixels at (10, 20): centres at x 16, 28,
// 40, 52 (mouse units 32, 56, 80, 104) and y 25, 35, 45.
TEST(PointerKeys, FlatBoardArrowsStepFromPlaceToPlace) {
    aim_at_grid(10, 20, 12, 10, 4, 3);
    expect_arrows(
        {
            // From the centre of (1, 1) to its four neighbours.
            {56, 35, right, 80, 35},
            {56, 35, left, 32, 35},
            {56, 35, up, 56, 25},
            {56, 35, down, 56, 45},
            // From any pixel of a cell, to the centre of the next.
            {46, 39, right, 80, 35},
            {47, 30, up, 56, 25},
            // At the edges it stays.
            {104, 25, right, -1, -1},
            {104, 25, up, -1, -1},
            {32, 45, left, -1, -1},
            {32, 45, down, -1, -1},
            // From off the board the first arrow goes to the nearest place,
            // whatever its direction.
            {0, 0, right, 32, 25},
            {0, 0, up, 32, 25},
            {18, 35, left, 32, 35},    // the column just left of the board
            {200, 36, left, 104, 35},  // right of it
            {57, 199, up, 56, 45},     // below it
            {57, 19, down, 56, 25},    // the row just above it
        },
        "flat");
}

// Five cells, by hand: A in the middle, B to its right, C up and right at
// exactly 45 degrees, D straight up but farther, E far to the left.
TEST(PointerKeys, CubeArrowsGoToTheNearestCellThatWay) {
    static uint8_t map[64000];
    std::memset(map, 0, sizeof map);
    struct cell {
        int id, x, y;  // centre in pixels; each cell is 11 x 11 around it
    } cells[] = {{1, 160, 100}, {2, 200, 100}, {3, 200, 60}, {4, 160, 40}, {5, 60, 110}};
    std::vector<aim_spot> spots;
    for (const auto &c : cells) {
        for (int y = c.y - 5; y <= c.y + 5; ++y)
            for (int x = c.x - 5; x <= c.x + 5; ++x) map[y * 320 + x] = static_cast<uint8_t>(c.id);
        spots.push_back(
            {static_cast<int16_t>(2 * c.x), static_cast<int16_t>(c.y), 0, 0, 0, 0, static_cast<int16_t>(c.id)});
    }
    aim_at_cells(spots.data(), static_cast<int16_t>(spots.size()), map);
    expect_arrows(
        {
            {320, 100, right, 400, 100},  // A to B; C lies that way too, but farther
            {320, 100, up, 400, 60},      // A to C at 45 degrees: nearer than D
            {320, 100, left, 120, 110},   // A to E
            {320, 100, down, -1, -1},     // nothing below A
            {328, 96, up, 400, 60},       // measured from A's centre, not the pointer's pixel
            {400, 100, right, -1, -1},    // nothing right of B
            {400, 60, left, 320, 40},     // C to D
            // Off every cell the first arrow goes to the nearest cell.
            {0, 0, right, 120, 110},
            {0, 0, up, 120, 110},
            {500, 150, down, 400, 100},
        },
        "cube");
}

// On a real pile (unit 0, size 3) later cells cover parts of earlier ones:
// the spot of every cell that shows picks that cell, and a hidden one has none.
TEST(PointerKeys, EveryCubeCellThatShowsHasASpotThatPicksIt) {
    fill_test_sheet(sprite_sheet);
    std::memset(&cube_state, 0, sizeof cube_state);
    cube_state.size = 3;
    cube_state.unit = 0;
    cube_reset(0x100);
    build_pick_buffer();
    std::vector<int> shows(28, 0);
    for (int p = 0; p < picture_size; ++p) shows[pick_buffer[p]] = 1;
    aim_spot spots[aim_spot_limit];
    int16_t count = find_cell_spots(spots);
    std::vector<int> spotted(28, 0);
    for (int16_t i = 0; i < count; ++i) {
        EXPECT_EQ(pick_cell(spots[i].x, spots[i].y), spots[i].id) << "spot of cell " << spots[i].id;
        spotted[spots[i].id] = 1;
    }
    for (int id = 1; id <= 27; ++id) EXPECT_EQ(spotted[id], shows[id]) << "cell " << id;
}

// Every menu, every choice, every arrow: where the pointer lands, measured on
// the picture as shown (4:3, a row 1.2 columns tall) from the middle of the
// choice it is on; and every choice reachable from every other. Where no
// choice lies within 45 degrees, the nearest one past the choice on the
// arrow's side; where none lies past it, the pointer stays.
TEST(PointerKeys, MenuArrowsLandWhereTheEyeExpectsAndReachEveryChoice) {
    struct menu {
        const char *name;
        const region *table;
        int16_t n;
        uint16_t dead;
        // Per region (-1 for a dead one): where Up, Down, Left, Right land,
        // by region position, -1 where the pointer stays.
        std::vector<std::array<int, 4>> lands;
    };
    // First menu: 0 pattern, 1 clear, 2 threed, 3 nothing, 4 quit, 5 help,
    // 6 options. The family menus: their five kinds, two at the top, one in
    // the middle, two at the bottom.
    const std::vector<std::array<int, 4>> family = {
        {-1, 3, -1, 2},  // top left: the middle is nearer than the top right, and within 45 degrees
        {-1, 2, 0, -1},  // top right
        {1, 4, 3, 4},    // the middle: none within 45 degrees, the nearest above, below, aside
        {0, -1, -1, 2},  // bottom left
        {2, -1, 3, -1},  // bottom right
    };
    const menu menus[] = {
        {"first menu",
         choose_regions,
         7,
         choose_dead_regions,
         {
             {5, 2, 5, 1},      // pattern: help lies above it and to its left
             {5, 2, 0, 4},      // clear
             {1, 4, 6, 4},      // threed
             {-1, -1, -1, -1},  // the top-right strip is no choice
             {1, -1, 2, -1},    // quit: options lies no lower than quit itself
             {-1, 6, -1, 0},    // help
             {0, -1, -1, 2},    // options
         }},
        {"pattern menu", pattern_regions, 5, 0, family},
        {"clear menu", clear_regions, 5, 0, family},
        {"threed menu",
         threed_regions,
         5,
         0,
         {
             {-1, 2, -1, 1},
             {0, 2, 0, -1},
             {1, 4, 0, 1},
             {2, -1, -1, 4},
             {2, 3, 3, -1},
         }},
        {"options",
         option_rows,
         6,
         option_dead_rows,
         {
             {-1, 1, -1, -1},
             {0, 2, -1, -1},
             {1, 5, -1, -1},
             {-1, -1, -1, -1},
             {-1, -1, -1, -1},
             {2, -1, -1, -1},
         }},
    };
    const int16_t arrows[4] = {up, down, left, right};
    const char *arrow_names[4] = {"up", "down", "left", "right"};
    for (const menu &m : menus) {
        aim_at_regions(m.table, m.n, m.dead);
        auto centre = [&](int i) {
            return std::pair<int16_t, int16_t>((m.table[i].x1 + m.table[i].x2) / 2,
                                               (m.table[i].y1 + m.table[i].y2) / 2);
        };
        // Where each arrow lands from each choice, as region positions.
        std::vector<std::array<int, 4>> landed(m.n, {-1, -1, -1, -1});
        for (int i = 0; i < m.n; ++i) {
            if (m.dead >> i & 1) continue;
            auto [x, y] = centre(i);
            for (int a = 0; a < 4; ++a) {
                int16_t to_x = -1, to_y = -1;
                if (!arrow_target(&key_aim, arrows[a], x, y, &to_x, &to_y)) continue;
                int16_t hit = hit_region(m.table, m.n, to_x, to_y);
                landed[i][a] = hit;
                EXPECT_EQ(std::make_pair(to_x, to_y), centre(hit)) << m.name << ": lands off the middle of " << hit;
            }
            for (int a = 0; a < 4; ++a)
                EXPECT_EQ(landed[i][a], m.lands[i][a]) << m.name << ": from " << i << ", " << arrow_names[a];
        }
        // Every choice from every other, arrow by arrow.
        for (int from = 0; from < m.n; ++from) {
            if (m.dead >> from & 1) continue;
            std::vector<int> seen(m.n, 0), next{from};
            seen[from] = 1;
            while (!next.empty()) {
                int i = next.back();
                next.pop_back();
                for (int to : landed[i])
                    if (to >= 0 && !seen[to]) {
                        seen[to] = 1;
                        next.push_back(to);
                    }
            }
            for (int to = 0; to < m.n; ++to)
                EXPECT_EQ(seen[to], m.dead >> to & 1 ? 0 : 1) << m.name << ": " << to << " from " << from;
        }
    }

    // Off every choice only one in the arrow's direction will do, measured
    // from the pointer; the top-right strip is such a place.
    aim_at_regions(choose_regions, 7, choose_dead_regions);
    expect_arrows(
        {
            {0, 100, right, 135, 47},  // pattern, just within 45 degrees, and nearer than threed
            {0, 100, up, 34, 6},       // help
            {0, 100, left, -1, -1},    // nothing that way: it stays
            {600, 5, left, 436, 46},   // from the strip: clear
            {600, 5, down, 331, 129},  // threed: nearer than quit, both within 45 degrees
            {600, 5, right, -1, -1},
        },
        "first menu, off every choice");
}

// Enter and Space press the left button where the pointer is, and let it go
// at the next look, 50 ms later; the arrows put the pointer on the choices.
TEST(PointerKeys, EnterAndSpaceClickWhereTheArrowsPutThePointer) {
    std::vector<vpc_event> events;
    add_arrow(events, 10, right);
    events.push_back(key_at(20, 13));
    events.push_back(key_at(200, ' '));
    start_pc(events);
    aim_at_regions(choose_regions, 7, choose_dead_regions);
    int16_t x = 0, y = 0;
    while (poll_button(&x, &y) == 0) {
    }
    EXPECT_EQ(x, 34);  // on help
    EXPECT_EQ(y, 6);
    int16_t px, py;
    pc_pointer_position(&px, &py);
    EXPECT_EQ(px, 34);  // the driver has it there, for every host to show
    int64_t down_at = vpc_now_us();
    EXPECT_LT(down_at, 21000);
    EXPECT_EQ(poll_button(&x, &y), 0);
    EXPECT_GE(vpc_now_us() - down_at, 50000);

    // A whole click: the waits of the game take it.
    EXPECT_EQ(wait_click(), 1);
    EXPECT_GE(vpc_now_us(), 200000);
}

// Other keys read while the game looks for a click wait in order for the
// board's key poll; a plain "H" (72, like the up arrow's scan code) is no
// arrow, and Page Down still counts as Q. The name entry takes Enter and
// Space as they are.
TEST(PointerKeys, OtherKeysWaitInOrderAndPlainLettersAreNoArrows) {
    start_pc({key_at(1, 'H'), key_at(2, 'x'), key_at(3, 0), key_at(3, 81)});
    aim_at_grid(10, 20, 12, 10, 4, 3);
    int16_t x, y;
    while (vpc_now_us() < 10000) EXPECT_EQ(poll_button(&x, &y), 0) << "at " << vpc_now_us();
    int16_t px, py;
    pc_pointer_position(&px, &py);
    EXPECT_EQ(px, 0);  // "H" did not move it
    EXPECT_EQ(poll_key(), 'H');
    EXPECT_EQ(poll_key(), 'x');
    EXPECT_EQ(poll_key(), 81);
    EXPECT_EQ(poll_key(), 0);

    // A kept key stays an extended one: F1 (0, 59) is no ";" for the name.
    start_pc({key_at(1, 'a'), key_at(1.2, 0), key_at(1.2, 59), key_at(2, ' '), key_at(3, 13)});
    while (vpc_now_us() < 1500) poll_button(&x, &y);  // "a" and F1 are read and kept
    int16_t extended = -1;
    EXPECT_EQ(poll_typed_key(&extended), 'a');
    EXPECT_EQ(extended, 0);
    EXPECT_EQ(poll_typed_key(&extended), 59);
    EXPECT_EQ(extended, 1);
    int16_t key;
    while ((key = poll_typed_key(&extended)) == 0) {
    }
    EXPECT_EQ(key, ' ');
    EXPECT_EQ(extended, 0);
    while ((key = poll_typed_key(&extended)) == 0) {
    }
    EXPECT_EQ(key, 13);

    // A board starts without the keys typed before it.
    start_pc({key_at(1, 'q')});
    while (vpc_now_us() < 1500) poll_button(&x, &y);
    drop_waiting_keys();
    EXPECT_EQ(poll_key(), 0);
}

// On a flat board the arrows go over a hole like any place, and Enter on the
// hole presses nothing, while Enter on a cell presses it.
TEST(PointerKeys, ArrowsAndEnterPlayAFlatBoard) {
    keep_settings kept;
    timer_on = 1;  // a press gone astray ends in a time-out, not a hang
    sounds_on = 0;
    set_shape(1, {{0, 0}});
    make_board(3, 1, 1, 10, 20, 12);
    flat_board.shape[1][0] = hole;
    flat_board.lit[0][0] = 1;
    flat_board.lit[2][0] = 0;
    std::vector<vpc_event> events;
    add_arrow(events, 10, right);      // from off the board: the nearest place, (0, 0)
    add_arrow(events, 20, right);      // the hole
    events.push_back(key_at(30, 13));  // presses nothing
    add_arrow(events, 200, right);     // (2, 0)
    events.push_back(key_at(210, 13));
    start_pc(events);
    start_countdown();
    EXPECT_EQ(play_flat_board(), 1);
    EXPECT_EQ(flat_board.lit[2][0], 1);
    EXPECT_EQ(key_aim.kind, aim_none) << "the aim outlives the board";
}

// On a cube board the first arrow, from the background, lands on a cell that
// shows, and Enter presses that very cell: the board of one dark cell there
// is solved.
TEST(PointerKeys, ArrowsAndEnterPlayACubeBoard) {
    keep_settings kept;
    timer_on = 1;  // a press on another cell ends in a time-out, not a hang
    sounds_on = 0;
    auto set_up = [](std::vector<vpc_event> events, int dark) {
        start_pc(std::move(events));
        fill_test_sheet(sprite_sheet);
        std::memset(&cube_state, 0, sizeof cube_state);
        cube_state.size = 3;
        cube_state.unit = 0;
        cube_reset(0x100);  // a press toggles its own cell alone
        build_pick_buffer();
        if (dark) cube_toggle(cell_id_table[dark][0], cell_id_table[dark][1], cell_id_table[dark][2]);
    };
    // Where the arrow lands.
    std::vector<vpc_event> arrow;
    add_arrow(arrow, 10, right);
    set_up(arrow, 0);
    aim_at_cube_cells();
    int16_t x, y;
    while (vpc_now_us() < 20000) poll_button(&x, &y);
    int16_t px, py;
    pc_pointer_position(&px, &py);
    int landed = pick_cell(px, py);
    ASSERT_NE(landed, 0) << "the arrow left the pointer on the background";

    std::vector<vpc_event> events = arrow;
    events.push_back(key_at(20, 13));
    set_up(events, landed);
    EXPECT_EQ(cube_solved(), 0);
    start_countdown();
    EXPECT_EQ(play_cube_board(), 1);
}
