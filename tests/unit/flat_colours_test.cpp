#include <gtest/gtest.h>

#include <cstring>

#include "display/buffers.h"
#include "flat/board.h"
#include "flat/board_colours.h"
#include "flat/generators.h"
#include "state/game_state.h"
#include "state/random.h"
#include "unit/flat_test_support.h"
#include "virtual_pc.h"

namespace {

struct triple {
    int r, g, b;
};

triple next_triple(draw_sequence &d) {
    int r = d.below(256), g = d.below(256);
    return {r, g, d.below(256)};
}

// Positions in the stream from seed 1 are searched when one seed's first
// draws are too rare: the generator is then moved on by `skip` draws.
struct stream_position {
    int skip;
    triple first, second;
};

stream_position find_position(bool (*wanted)(const triple &, const triple &)) {
    draw_sequence d(1);
    for (int skip = 0; skip < 4000000; ++skip) {
        draw_sequence probe = d;
        triple a = next_triple(probe), b = next_triple(probe);
        if (wanted(a, b)) return {skip, a, b};
        d.next();
    }
    return {-1, {}, {}};
}

void move_to(int skip) {
    seed_random(1);
    for (int i = 0; i < skip; ++i) next_random();
}

bool dark(const triple &t) { return t.r < 16 && t.g < 16; }

void expect_corner(const corner_colour &k, int r, int g, int b) {
    EXPECT_EQ(k.c[0], r);
    EXPECT_EQ(k.c[1], g);
    EXPECT_EQ(k.c[2], b);
}

// Only red and green count: a corner dark in both is drawn again even with
// plenty of blue, and one dark in red and blue is kept.
TEST(flat_corner_guard, cases) {
    struct {
        const char *name;
        bool (*wanted)(const triple &, const triple &);
        bool second;  // the second triple is kept
        bool blue_16;
    } const cases[] = {
        {"bright", [](const triple &a, const triple &) { return a.r < 16 && a.g >= 16 && a.b < 16; }, false, false},
        {"dark, blue high", [](const triple &a, const triple &b) { return dark(a) && a.b >= 128 && !dark(b); }, true,
         false},
        {"dark twice", [](const triple &a, const triple &b) { return dark(a) && dark(b) && b.b != 16; }, true, true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        stream_position pos = find_position(k.wanted);
        ASSERT_GE(pos.skip, 0);
        move_to(pos.skip);
        uint32_t start = random_state();
        corner_colour c;
        draw_corner(c);
        const triple &t = k.second ? pos.second : pos.first;
        expect_corner(c, t.r, t.g, k.blue_16 ? 16 : t.b);
        draw_sequence d(start);
        for (int i = 0; i < (k.second ? 6 : 3); ++i) d.next();
        EXPECT_EQ(random_state(), d.state);
    }
}

uint16_t seed_drawing(std::vector<int> bits) {
    return find_seed([&](draw_sequence &d) {
        for (int b : bits)
            if (d.below(2) != b) return false;
        return true;
    });
}

corner_colour grey(int v) { return {{static_cast<int16_t>(v), static_cast<int16_t>(v), static_cast<int16_t>(v)}}; }

// One component at a time out of range; the draw picks which corner moves.
TEST(flat_corner_corrections, each_branch) {
    struct {
        int p, q, s, bit;
        int want_p, want_q, want_s;
    } const cases[] = {
        {100, 20, 30, 1, 100, 20, 80},    // low: S <- P - Q
        {100, 20, 30, 0, 30, 30, 30},     // low: P, Q <- S
        {10, 200, 100, 1, 10, 200, 65},   // high: S <- 255 - Q + P
        {10, 200, 100, 0, 10, 165, 100},  // high: Q <- 255 - S + P
        {0, 0, 0, 1, 0, 0, 0},            // in range: no draw
        {0, 255, 0, 1, 0, 255, 0},       {255, 255, 0, 1, 255, 255, 0},
    };
    for (const auto &k : cases) {
        for (int c = 0; c < 3; ++c) {
            corner_colour p = grey(50), q = grey(60), s = grey(70);
            p.c[c] = static_cast<int16_t>(k.p);
            q.c[c] = static_cast<int16_t>(k.q);
            s.c[c] = static_cast<int16_t>(k.s);
            uint16_t seed = seed_drawing({k.bit});
            seed_random(seed);
            correct_corners(p, q, s);
            bool out = k.q + k.s - k.p < 0 || k.q + k.s - k.p > 255;
            EXPECT_EQ(random_state(), state_after(seed, out ? 1 : 0));
            EXPECT_EQ(p.c[c], k.want_p);
            EXPECT_EQ(q.c[c], k.want_q);
            EXPECT_EQ(s.c[c], k.want_s);
            for (int o = 0; o < 3; ++o)
                if (o != c) {
                    EXPECT_TRUE(p.c[o] == 50 && q.c[o] == 60 && s.c[o] == 70);
                }
        }
    }
}

// All low corrections come first, red to blue, then the high ones.
TEST(flat_corner_corrections, order_of_draws) {
    corner_colour p{{10, 200, 100}}, q{{200, 0, 0}}, s{{100, 50, 0}};
    // red high (290), green low (-150), blue low (-100): draws green, blue, red.
    uint16_t seed = seed_drawing({0, 1, 1});
    seed_random(seed);
    correct_corners(p, q, s);
    EXPECT_EQ(random_state(), state_after(seed, 3));
    expect_corner(p, 10, 50, 100);  // green: P, Q <- S
    expect_corner(q, 200, 50, 0);
    expect_corner(s, 65, 50, 100);  // red: S <- 255 - Q + P; blue: S <- P - Q
    s = {{100, 50, 0}};
    p = {{10, 200, 100}};
    q = {{200, 0, 0}};
    seed = seed_drawing({1, 0, 0});
    seed_random(seed);
    correct_corners(p, q, s);
    expect_corner(p, 10, 200, 0);
    expect_corner(q, 165, 0, 0);
    expect_corner(s, 100, 200, 0);
}

TEST(flat_corner_corrections, implied_corner_always_in_range) {
    for (uint16_t seed = 0; seed < 3000; ++seed) {
        seed_random(seed);
        corner_colour p, q, s;
        draw_corner(p);
        draw_corner(q);
        draw_corner(s);
        correct_corners(p, q, s);
        for (int c = 0; c < 3; ++c) {
            for (const auto *k : {&p, &q, &s}) ASSERT_TRUE(k->c[c] >= 0 && k->c[c] <= 255);
            int implied = q.c[c] + s.c[c] - p.c[c];
            ASSERT_TRUE(implied >= 0 && implied <= 255) << seed << " " << c;
        }
    }
}

TEST(flat_board_palette, formula_at_the_corners) {
    make_board(5, 3, 1);
    std::memset(board_palette, 0xab, palette_size);
    corner_colour p{{200, 0, 63}}, q{{0, 255, 63}}, s{{40, 101, 127}};
    build_board_palette(p, q, s);
    auto entry = [](int k, int c) { return board_palette[3 * k + c]; };
    for (int c = 0; c < 3; ++c) EXPECT_EQ(entry(0, c), 0);
    for (int k = 1; k < 16; ++k)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(entry(k, c), 255);
    for (int k = 241; k < 256; ++k)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(entry(k, c), 0xab);
    // (column i, row j) at 16 + 15 i + j; each division truncates on its own.
    struct {
        int i, j, r, g, b;
    } const cells[] = {
        {0, 0, 50, 0, 15},
        {1, 0, (200 - 32) / 4, (0 + 20) / 4, (63 + 12) / 4},           // across: -160/5 = -32
        {0, 1, (200 - 66) / 4, (0 + 85) / 4, 15},                      // down: -200/3 = -66, not -67
        {4, 2, (200 - 128 - 133) / 4, (80 + 170) / 4, (63 + 51) / 4},  // the last cell
        {14, 14, (200 - 448 - 933) / 4, (282 + 1190) / 4, (63 + 179) / 4},
    };
    for (const auto &e : cells) {
        int k = 16 + 15 * e.i + e.j;
        EXPECT_EQ(entry(k, 0), static_cast<uint8_t>(e.r)) << e.i << "," << e.j;
        EXPECT_EQ(entry(k, 1), static_cast<uint8_t>(e.g)) << e.i << "," << e.j;
        EXPECT_EQ(entry(k, 2), static_cast<uint8_t>(e.b)) << e.i << "," << e.j;
    }
}

int lit_at(int x, int y) { return lit_image[y * 320 + x]; }

TEST(flat_lit_image, four_by_four_uses_its_grid_indices) {
    make_board(4, 4, 1, 62, 2, 49);
    std::memset(lit_image, 0xfe, picture_size);
    fill_lit_image();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            int want = 16 + 15 * c + r;
            EXPECT_EQ(lit_at(62 + 49 * c, 2 + 49 * r), want);
            EXPECT_EQ(lit_at(62 + 49 * c + 48, 2 + 49 * r + 48), want);
        }
    EXPECT_EQ(lit_at(61, 2), 0xfe);
    EXPECT_EQ(lit_at(62 + 196, 2), 0xfe);
    EXPECT_EQ(lit_at(62, 1), 0xfe);
    EXPECT_EQ(lit_at(62, 198), 0xfe);
}

// Column 15 and row 15 of a 16 x 16 board have no grid colour of their own:
// they take their neighbour's in column or row 14, never stale pixels.
TEST(flat_lit_image, sixteen_by_sixteen_has_no_stale_cells) {
    make_board(16, 16, 1, 72, 12, 11);
    std::memset(lit_image, 0xfe, picture_size);
    fill_lit_image();
    for (int y = 12; y < 12 + 176; ++y)
        for (int x = 72; x < 72 + 176; ++x) ASSERT_NE(lit_at(x, y), 0xfe) << x << "," << y;
    EXPECT_EQ(lit_at(72 + 11 * 15, 12), 16 + 15 * 14);
    EXPECT_EQ(lit_at(72 + 11 * 15, 12 + 11 * 3), 16 + 15 * 14 + 3);
    EXPECT_EQ(lit_at(72 + 11 * 2, 12 + 11 * 15), 16 + 15 * 2 + 14);
    EXPECT_EQ(lit_at(72 + 11 * 15 + 10, 12 + 11 * 15 + 10), 240);
    EXPECT_EQ(lit_at(72 + 11 * 14, 12 + 11 * 14), 240);
}

// The whole scheme goes to the display at once, entries 1-15 as full white.
TEST(flat_board_palette, set_board_colours_loads_the_display) {
    vpc_start({}, {});
    current_kind = 0;
    level = 30;
    seed_random(3);
    generate_flat_board();
    set_board_colours();
    const uint8_t *dac = vpc_colour_table();
    for (int i = 0; i < palette_size; ++i) ASSERT_EQ(dac[i], board_palette[i] & 63) << i;
    for (int i = 3; i < 48; ++i) EXPECT_EQ(dac[i], 63);
    EXPECT_EQ(lit_at(flat_board.left, flat_board.top), 16);
}

}  // namespace
