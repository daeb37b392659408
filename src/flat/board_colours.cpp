#include "flat/board_colours.h"

#include "display/buffers.h"
#include "display/contrast.h"
#include "display/draw.h"
#include "display/palette.h"
#include "flat/board.h"
#include "state/random.h"

namespace {

void draw_components(corner_colour &k) {
    for (int16_t &v : k.c) v = random_below(256);
}

bool dark_in_red_and_green(const corner_colour &k) { return k.c[0] < 16 && k.c[1] < 16; }

}  // namespace

// Only red and green are looked at: a corner that is mostly blue still
// counts as dark and gets a second chance.
void draw_corner(corner_colour &k) {
    draw_components(k);
    if (!dark_in_red_and_green(k)) return;
    draw_components(k);
    if (dark_in_red_and_green(k)) k.c[2] = 16;
}

void correct_corners(corner_colour &p, corner_colour &q, corner_colour &s) {
    for (int c = 0; c < 3; ++c) {
        if (q.c[c] + s.c[c] - p.c[c] >= 0) continue;
        if (random_below(2) == 1) {
            s.c[c] = static_cast<int16_t>(p.c[c] - q.c[c]);
        } else {
            p.c[c] = s.c[c];
            q.c[c] = s.c[c];
        }
    }
    for (int c = 0; c < 3; ++c) {
        if (q.c[c] + s.c[c] - p.c[c] <= 255) continue;
        if (random_below(2) == 1)
            s.c[c] = static_cast<int16_t>(255 - q.c[c] + p.c[c]);
        else
            q.c[c] = static_cast<int16_t>(255 - s.c[c] + p.c[c]);
    }
}

// The grid has no colour of its own for column 15 and row 15 of a 16 x 16
// board; those cells take the colour of their neighbour in column or row 14.
uint8_t cell_colour_index(int16_t col, int16_t row) {
    int16_t i = col < colour_grid ? col : static_cast<int16_t>(colour_grid - 1);
    int16_t j = row < colour_grid ? row : static_cast<int16_t>(colour_grid - 1);
    return static_cast<uint8_t>(first_cell_colour + colour_grid * i + j);
}

void fill_lit_image() {
    const flat_board_record &b = flat_board;
    for (int16_t i = 0; i < b.cols; ++i)
        for (int16_t j = 0; j < b.rows; ++j) {
            if (b.shape[i][j] == hole) continue;
            fill_block(lit_image, static_cast<int16_t>(b.left + i * b.cell_w),
                       static_cast<int16_t>(b.top + j * b.cell_h), b.cell_w, b.cell_h, cell_colour_index(i, j));
        }
}

void build_board_palette(const corner_colour &p, const corner_colour &q, const corner_colour &s) {
    board_palette[0] = board_palette[1] = board_palette[2] = 0;
    // The display keeps six bits of each component: 255 shows as full white.
    for (int k = 1; k <= 25; ++k)
        for (int c = 0; c < 3; ++c) board_palette[3 * k + c] = 255;
    int16_t cols = flat_board.cols, rows = flat_board.rows;
    int k = first_cell_colour;
    for (int16_t i = 0; i < colour_grid; ++i)
        for (int16_t j = 0; j < colour_grid; ++j, ++k)
            for (int c = 0; c < 3; ++c) {
                auto across = static_cast<int16_t>(static_cast<int16_t>((s.c[c] - p.c[c]) * i) / cols);
                auto down = static_cast<int16_t>(static_cast<int16_t>((q.c[c] - p.c[c]) * j) / rows);
                auto value = static_cast<int16_t>((p.c[c] + across + down) / 4);
                board_palette[3 * k + c] = static_cast<uint8_t>(value);
            }
}

// Dark cells are black; every colour of the gradient lifted clear of it.
void raise_board_contrast() {
    bool lit[256] = {}, dark[256] = {};
    dark[0] = true;
    for (int k = first_cell_colour; k < first_cell_colour + colour_grid * colour_grid; ++k) lit[k] = true;
    raise_contrast(board_palette, lit, dark);
}

void set_board_colours() {
    corner_colour p, q, s;
    draw_corner(p);
    draw_corner(q);
    draw_corner(s);
    correct_corners(p, q, s);
    fill_lit_image();
    build_board_palette(p, q, s);
    if (high_contrast) raise_board_contrast();
    apply_board_palette();
}
