#include "cube/model.h"

#include <cstring>

cube_board cube_state;

namespace {

// The six unit steps in the order of the ray bits: +i, -i, +j, -j, +k, -k.
constexpr int8_t steps[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// Codes 6-31 toggle some face neighbours, in the bits of the ray order, and
// perhaps the pressed cell. 24 and 25 are handled with the block codes.
struct near_cells {
    uint8_t faces;
    bool pressed;
};
constexpr near_cells near_patterns[32] = {
    {},        {},         {},         {},          {},         {},  // 0-5: lines and planes
    {1, true}, {2, true},  {4, true},  {8, true},   {16, true}, {32, true}, {5, true},   {6, true},  {10, true},
    {9, true}, {24, true}, {20, true}, {18, true},  {17, true}, {40, true}, {36, true},  {34, true}, {33, true},
    {},        {},         {63, true}, {63, false}, {21, true}, {42, true}, {21, false}, {42, true},
};

int16_t step(int16_t from, int distance, int8_t direction) { return static_cast<int16_t>(from + distance * direction); }

// From the cell to the edge, the cell itself left out. The bounded toggle
// skips whatever lies beyond the board.
void toggle_ray(int16_t i, int16_t j, int16_t k, const int8_t *d) {
    for (int s = 1; s < cube_state.size; ++s) cube_toggle(step(i, s, d[0]), step(j, s, d[1]), step(k, s, d[2]));
}

// axis 0, 1, 2: the whole line along i, j or k through the cell.
void toggle_line(int16_t i, int16_t j, int16_t k, int axis) {
    for (int16_t n = 0; n < cube_state.size; ++n) {
        if (axis == 0) cube_toggle(n, j, k);
        if (axis == 1) cube_toggle(i, n, k);
        if (axis == 2) cube_toggle(i, j, n);
    }
}

// axis 0, 1, 2: the whole plane of fixed i, j or k through the cell.
void toggle_plane(int16_t i, int16_t j, int16_t k, int axis) {
    for (int16_t a = 0; a < cube_state.size; ++a)
        for (int16_t b = 0; b < cube_state.size; ++b) {
            if (axis == 0) cube_toggle(i, a, b);
            if (axis == 1) cube_toggle(a, j, b);
            if (axis == 2) cube_toggle(a, b, k);
        }
}

// Codes 24, 25, 32, 33: cells of the 3 x 3 x 3 block around the pressed one,
// only its 8 corners for 24 and 25.
void toggle_block(int16_t i, int16_t j, int16_t k, bool corners_only, bool pressed) {
    for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj)
            for (int dk = -1; dk <= 1; ++dk) {
                bool centre = di == 0 && dj == 0 && dk == 0;
                bool corner = di != 0 && dj != 0 && dk != 0;
                if (centre ? !pressed : corners_only && !corner) continue;
                cube_toggle(static_cast<int16_t>(i + di), static_cast<int16_t>(j + dj), static_cast<int16_t>(k + dk));
            }
}

}  // namespace

void cube_toggle(int16_t i, int16_t j, int16_t k) {
    // Bounded by the array as well, so that not even a bad size writes
    // outside it.
    int16_t n = cube_state.size < cube_max_size ? cube_state.size : int16_t{cube_max_size};
    if (i < 0 || j < 0 || k < 0 || i >= n || j >= n || k >= n) return;
    uint8_t &cell = cube_state.lit[i][j][k];
    cell = cell ? 0 : 1;
}

void cube_press(int16_t i, int16_t j, int16_t k) {
    int code = cube_state.pattern[i][j][k];
    if (code & ray_form) {
        for (int bit = 0; bit < 6; ++bit)
            if (code & (1 << bit)) toggle_ray(i, j, k, steps[bit]);
        if (!(code & ray_skip_pressed)) cube_toggle(i, j, k);
        return;
    }
    int low = code & 0xff;
    if (low <= 2) {
        toggle_line(i, j, k, low);
    } else if (low <= 5) {
        toggle_plane(i, j, k, low - 3);
    } else if (low == 24 || low == 25 || low == 32 || low == 33) {
        toggle_block(i, j, k, low < 32, low == 24 || low == 33);
    } else if (low < 32) {
        const near_cells &near = near_patterns[low];
        for (int bit = 0; bit < 6; ++bit)
            if (near.faces & (1 << bit))
                cube_toggle(step(i, 1, steps[bit][0]), step(j, 1, steps[bit][1]), step(k, 1, steps[bit][2]));
        if (near.pressed) cube_toggle(i, j, k);
    } else {
        // 34-255: all three lines, so the pressed cell flips three times.
        for (int axis = 0; axis < 3; ++axis) toggle_line(i, j, k, axis);
    }
}

void cube_reset(int16_t code) {
    std::memset(cube_state.lit, 0, sizeof cube_state.lit);
    for (int16_t i = 0; i < cube_state.size; ++i)
        for (int16_t j = 0; j < cube_state.size; ++j)
            for (int16_t k = 0; k < cube_state.size; ++k) {
                cube_state.lit[i][j][k] = 1;
                cube_state.pattern[i][j][k] = code;
            }
}

int16_t cube_solved() {
    for (int i = 0; i < cube_state.size; ++i)
        for (int j = 0; j < cube_state.size; ++j)
            for (int k = 0; k < cube_state.size; ++k)
                if (cube_state.lit[i][j][k] != 1) return 0;
    return 1;
}
