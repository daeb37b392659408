#include "flat/generators.h"

#include <cstring>

#include "flat/board.h"
#include "state/game_state.h"
#include "state/random.h"

const int8_t single_shapes[6] = {2, 3, 16, 17, 18, 19};
const int8_t mixed_shapes[15] = {2, 3, 16, 17, 18, 19, 111, 112, 113, 114, 110, 115, 116, 117, 118};
const int8_t pair_shapes[11] = {2, 3, 16, 17, 18, 19, 111, 112, 113, 114, 110};
const int8_t scatter_shapes[15] = {2, 3, 16, 17, 18, 19, 111, 112, 113, 114, 110, 115, 116, 117, 118};

const int8_t quadrant_sets[12][4] = {
    {16, 18, 19, 17}, {17, 19, 18, 16}, {110, 110, 110, 110}, {111, 112, 113, 114}, {2, 120, 120, 2}, {3, 119, 119, 3},
    {3, 120, 120, 3}, {2, 119, 119, 2}, {119, 120, 119, 120}, {120, 119, 120, 119}, {16, 17, 17, 16}, {18, 19, 19, 18},
};

int16_t scramble_base = 0;

namespace {

// Kinds 6-9: every cell random(spread) + first.
struct clear_shape_range {
    int16_t first, spread;
};
const clear_shape_range clear_shape_ranges[4] = {{52, 4}, {52, 12}, {64, 10}, {52, 36}};

// Every size and position below is 16-bit with truncating division, as the
// board layouts depend on it.
int16_t div16(int a, int b) { return static_cast<int16_t>(static_cast<int16_t>(a) / static_cast<int16_t>(b)); }

void set_scramble_base() { scramble_base = div16(level + 1, 2); }

// The range of the board side below level 30: level / 4, held to 2..10.
int16_t low_level_spread() {
    int16_t s = div16(level, 4);
    if (s < 2) s = 2;
    if (s > 10) s = 10;
    return s;
}

void centre_board() {
    flat_board.left = div16(320 - flat_board.cols * flat_board.cell_w, 2);
    flat_board.top = div16(200 - flat_board.rows * flat_board.cell_h, 2);
}

void fill_cells(int16_t c0, int16_t c1, int16_t r0, int16_t r1, int8_t s) {
    for (int16_t c = c0; c < c1; ++c)
        for (int16_t r = r0; r < r1; ++r) {
            flat_board.shape[c][r] = s;
            flat_board.lit[c][r] = 1;
        }
}

void fill_board(int8_t s) { fill_cells(0, flat_board.cols, 0, flat_board.rows, s); }

void fill_cell(int16_t c, int16_t r, int8_t s) {
    fill_cells(c, static_cast<int16_t>(c + 1), r, static_cast<int16_t>(r + 1), s);
}

int8_t pick(const int8_t *table, int16_t n) { return table[random_below(n)]; }

// Sets the base, sizes a pattern board and covers it with one shape.
void start_pattern_board(int8_t s) {
    set_scramble_base();
    size_pattern_board();
    fill_board(s);
}

void fill_quarters(int8_t tl, int8_t tr, int8_t bl, int8_t br) {
    start_pattern_board(tl);
    int16_t h = div16(flat_board.cols, 2);
    int16_t n = flat_board.cols;
    fill_cells(h, n, 0, h, tr);
    fill_cells(0, h, h, n, bl);
    fill_cells(h, n, h, n, br);
}

void generate_single() {
    int8_t s = level < 6 ? pick(single_shapes, 2) : pick(single_shapes, 6);
    start_pattern_board(s);
}

void generate_mixed() {
    int8_t s;
    if (level < 6)
        s = pick(mixed_shapes, 7);
    else if (level < 15)
        s = pick(mixed_shapes, 12);
    else
        s = pick(mixed_shapes, 15);
    start_pattern_board(s);
}

void generate_pair() {
    int16_t layout = level < 10 ? random_below(2) : random_below(4);
    int8_t a = pick(pair_shapes, 11);
    int8_t b = pick(pair_shapes, 11);
    start_pattern_board(a);
    int16_t n = flat_board.cols, h = div16(n, 2);
    switch (layout) {
        case 0:
            fill_cells(h, n, 0, n, b);
            break;
        case 1:
            fill_cells(0, n, h, n, b);
            break;
        case 2:
            for (int16_t c = 0; c < n; c = static_cast<int16_t>(c + 2))
                fill_cells(c, static_cast<int16_t>(c + 1), 0, n, b);
            break;
        default:
            for (int16_t r = 0; r < n; r = static_cast<int16_t>(r + 2))
                fill_cells(0, n, r, static_cast<int16_t>(r + 1), b);
            break;
    }
}

void generate_four_part() {
    int16_t layout = level < 15 ? 0 : random_below(4);
    switch (layout) {
        case 0: {
            const int8_t *q = quadrant_sets[random_below(12)];
            fill_quarters(q[0], q[1], q[2], q[3]);
            break;
        }
        case 1: {
            int8_t tl = pick(pair_shapes, 11);
            int8_t tr = pick(pair_shapes, 11);
            int8_t bl = pick(pair_shapes, 11);
            int8_t br = pick(pair_shapes, 11);
            fill_quarters(tl, tr, bl, br);
            break;
        }
        case 2: {
            int8_t a = pick(pair_shapes, 11);
            int8_t b = pick(pair_shapes, 11);
            start_pattern_board(a);
            for (int16_t i = 0; i < flat_board.cols; ++i) {
                fill_cell(i, i, b);
                fill_cell(i, static_cast<int16_t>(flat_board.rows - 1 - i), b);
            }
            break;
        }
        default: {
            int8_t a = pick(pair_shapes, 11);
            int8_t b = pick(pair_shapes, 11);
            start_pattern_board(a);
            for (int16_t c = 0; c < flat_board.cols; ++c)
                for (int16_t r = 0; r < flat_board.rows; ++r)
                    if ((c + r) % 2 == 0) fill_cell(c, r, b);
            break;
        }
    }
}

// Unlike the other kinds, the size comes before the shapes of the cells.
void generate_scatter() {
    set_scramble_base();
    size_pattern_board();
    for (int16_t c = 0; c < flat_board.cols; ++c)
        for (int16_t r = 0; r < flat_board.rows; ++r) fill_cell(c, r, pick(scatter_shapes, 15));
}

}  // namespace

void reset_flat_board() {
    std::memset(flat_board.shape, hole, sizeof flat_board.shape);
    std::memset(flat_board.lit, 0, sizeof flat_board.lit);
}

void size_clear_board() {
    if (level < 30) {
        int16_t s = low_level_spread();
        flat_board.cols = static_cast<int16_t>(random_below(s) + 4);
        flat_board.rows = static_cast<int16_t>(random_below(s) + 4);
        int16_t w = div16(318, flat_board.cols), h = div16(198, flat_board.rows);
        flat_board.cell_w = w < h ? w : h;
        flat_board.cell_h = flat_board.cell_w;
    } else {
        flat_board.cols = static_cast<int16_t>(random_below(12) + 4);
        flat_board.rows = static_cast<int16_t>(random_below(12) + 4);
        flat_board.cell_w = static_cast<int16_t>(random_below(4) + 8);
        // From level 50 the height is drawn on its own: cells may be oblong.
        flat_board.cell_h = level < 50 ? flat_board.cell_w : static_cast<int16_t>(random_below(4) + 8);
    }
    centre_board();
}

void size_pattern_board() {
    int16_t n;
    if (level < 30)
        n = static_cast<int16_t>(random_below(low_level_spread()) + 4);
    else if (level < 50)
        n = static_cast<int16_t>(random_below(12) + 4);
    else
        n = static_cast<int16_t>(random_below(8) + 6);
    // The side is made even: an odd side grows by one.
    n = static_cast<int16_t>(div16(n + 1, 2) * 2);
    flat_board.cols = n;
    flat_board.rows = n;
    if (level < 30) {
        int16_t w = div16(318, n), h = div16(198, n);
        flat_board.cell_w = w < h ? w : h;
    } else {
        flat_board.cell_w = static_cast<int16_t>(random_below(4) + 8);
    }
    flat_board.cell_h = flat_board.cell_w;
    centre_board();
}

void fill_clear_board(int16_t s) {
    set_scramble_base();
    size_clear_board();
    fill_board(static_cast<int8_t>(s));
}

void generate_flat_board() {
    reset_flat_board();
    switch (current_kind) {
        case 0:
            generate_single();
            break;
        case 1:
            generate_mixed();
            break;
        case 2:
            generate_pair();
            break;
        case 3:
            generate_four_part();
            break;
        case 4:
            generate_scatter();
            break;
        case 5:
            fill_clear_board(53);
            break;
        case 6:
        case 7:
        case 8:
        case 9: {
            // The cells' one shape is drawn before the board is sized.
            const clear_shape_range &k = clear_shape_ranges[current_kind - 6];
            fill_clear_board(static_cast<int16_t>(random_below(k.spread) + k.first));
            break;
        }
        default:
            break;
    }
}
