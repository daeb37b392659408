// Shared helpers of the flat puzzle tests: an independent copy of the random
// generator to predict draws, and a small hand-made shape table.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "flat/board.h"
#include "flat/shapes.h"

// The program's generator written out again, so a test can say which values
// the next draws give without taking them.
struct draw_sequence {
    uint32_t state;
    explicit draw_sequence(uint32_t seed) : state(seed) {}
    int next() {
        state = state * 22695477u + 1u;
        return static_cast<int>((state >> 16) & 0x7fff);
    }
    int below(int n) { return next() % n; }
};

// The first seed whose draws satisfy the test.
inline uint16_t find_seed(const std::function<bool(draw_sequence &)> &wanted) {
    for (uint32_t seed = 0; seed < 65536; ++seed) {
        draw_sequence d(seed);
        if (wanted(d)) return static_cast<uint16_t>(seed);
    }
    return 0;
}

// The generator's state after n draws from the seed.
inline uint32_t state_after(uint16_t seed, int n) {
    draw_sequence d(seed);
    for (int i = 0; i < n; ++i) d.next();
    return d.state;
}

// Writes a shape's offset list; fewer than 128 entries get the end value.
inline void set_shape(int s, const std::vector<std::pair<int, int>> &offsets) {
    for (int i = 0; i < 256; ++i) shape_table[s][i] = 0;
    for (size_t i = 0; i < offsets.size() && i < 128; ++i) {
        shape_table[s][i] = static_cast<int8_t>(offsets[i].first);
        shape_table[s][128 + i] = static_cast<int8_t>(offsets[i].second);
    }
    if (offsets.size() < 128) {
        shape_table[s][offsets.size()] = shape_end;
        shape_table[s][128 + offsets.size()] = 55;  // never read
    }
}

// A cols x rows board of one shape, all lit, at (left, top).
inline void make_board(int cols, int rows, int shape, int left = 10, int top = 10, int cell = 10) {
    for (auto &column : flat_board.shape)
        for (auto &s : column) s = hole;
    for (auto &column : flat_board.lit)
        for (auto &l : column) l = 0;
    flat_board.cols = static_cast<int16_t>(cols);
    flat_board.rows = static_cast<int16_t>(rows);
    flat_board.left = static_cast<int16_t>(left);
    flat_board.top = static_cast<int16_t>(top);
    flat_board.cell_w = flat_board.cell_h = static_cast<int16_t>(cell);
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            flat_board.shape[c][r] = static_cast<int8_t>(shape);
            flat_board.lit[c][r] = 1;
        }
}
