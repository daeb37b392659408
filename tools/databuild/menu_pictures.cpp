// The four menu pictures: the choices drawn inside the game's regions.
#include <algorithm>
#include <string>

#include "art.h"
#include "menu_pictures.h"

namespace {

struct region {
    int x1, y1, x2, y2;
};
// The game's region tables, in mouse units across and rows down.
const region choose_regions[7] = {{24, 13, 246, 82},    {350, 10, 522, 82}, {230, 90, 432, 169}, {538, 0, 634, 10},
                                  {544, 185, 640, 200}, {0, 0, 68, 12},     {0, 186, 110, 200}};
const region family_regions[5] = {
    {104, 8, 184, 60}, {398, 9, 550, 60}, {222, 74, 438, 125}, {58, 135, 250, 187}, {390, 137, 560, 189}};

rect inside_of(const region &g) { return region_rect(g.x1, g.y1, g.x2, g.y2); }

void choice_caption(const art_sources &src, picture &pic, const std::string &text, int cx, int y, int colour = 2) {
    draw_caption_centred(src.captions, text, cx, y, colour, shadow_colour, 1, pic);
}

// How one kind is shown: a board of its make-up, one press on it, and the
// shapes it draws from.
struct kind_preview {
    const char *name;
    int cols, rows, cell;
    int press_col, press_row;
    int icons[4];  // shape ids, 0 for none
};

// The board of a kind: which shape and ramp each cell gets.
void lay_out_kind(int kind, flat_preview &b, const kind_preview &k) {
    start_flat_preview(b, k.cols, k.rows, k.icons[0], kind % 5);
    switch (kind) {
        case 2:  // two shapes, in stripes
            for (int c = 0; c < k.cols; c += 2)
                for (int r = 0; r < k.rows; r++) b.shape[c][r] = k.icons[1], b.ramp[c][r] = 1;
            break;
        case 3:  // a shape for every quarter
            for (int c = 0; c < k.cols; c++)
                for (int r = 0; r < k.rows; r++) {
                    int q = (c >= k.cols / 2) + 2 * (r >= k.rows / 2);
                    b.shape[c][r] = k.icons[q], b.ramp[c][r] = q;
                }
            break;
        case 4: {  // any shape on any cell
            const int mix[15] = {2, 3, 16, 17, 18, 19, 111, 112, 113, 114, 110, 115, 116, 117, 118};
            uint32_t seed = 5;
            for (int c = 0; c < k.cols; c++)
                for (int r = 0; r < k.rows; r++) {
                    int n = static_cast<int>(next_scatter(seed) % 15);
                    b.shape[c][r] = mix[n], b.ramp[c][r] = n % 5;
                }
            b.shape[k.press_col][k.press_row] = k.icons[0];
            break;
        }
    }
}

const kind_preview kind_previews[10] = {
    {"single", 4, 4, 8, 1, 1, {2, 0, 0, 0}},       {"mixed", 6, 6, 6, 2, 3, {110, 115, 0, 0}},
    {"pairs", 6, 6, 7, 2, 2, {3, 119, 0, 0}},      {"quarters", 6, 6, 6, 1, 1, {16, 18, 19, 17}},
    {"scatter", 6, 6, 6, 3, 2, {112, 2, 117, 18}}, {"cross", 5, 5, 7, 2, 2, {53, 0, 0, 0}},
    {"crosses", 6, 6, 6, 2, 2, {54, 52, 0, 0}},    {"variants", 7, 6, 6, 3, 2, {61, 56, 59, 63}},
    {"exotic", 6, 6, 6, 2, 2, {64, 65, 68, 67}},   {"mixture", 6, 6, 6, 2, 3, {66, 75, 84, 80}},
};

void draw_kind_preview(int kind, rect r, const art_sources &src, picture &pic) {
    const kind_preview &k = kind_previews[kind];
    flat_preview b;
    lay_out_kind(kind, b, k);
    press_flat_preview(b, src, k.press_col, k.press_row);
    int icons = 0;
    while (icons < 4 && k.icons[icons]) icons++;
    if (icons == 1) icons = 0;  // one shape: the board shows it well enough
    int icon_w = icons == 0 ? 0 : icons == 2 ? shape_icon_size : 2 * shape_icon_size + 3;
    int gap = icons ? 5 : 0;
    int cell = std::min({k.cell, (r.h - 17) / k.rows, (r.w - 6 - gap - icon_w) / k.cols});
    int board_w = k.cols * cell, board_h = k.rows * cell, total = board_w + gap + icon_w;
    int x = r.x + (r.w - total) / 2, y = r.y + 2 + (r.h - 14 - board_h) / 2;
    draw_flat_preview(pic, b, x, y, cell, k.press_col, k.press_row);
    int ix = x + board_w + gap, area_h = r.h - 12;
    int rows = icons == 2 ? 2 : icons > 2 ? 2 : 0;
    int iy = r.y + 1 + (area_h - (rows * shape_icon_size + (rows - 1) * 3)) / 2;
    for (int n = 0; n < icons; n++) {
        int col = icons == 2 ? 0 : n % 2, row = icons == 2 ? n : n / 2;
        int ramp = kind == 2 ? n : kind == 3 ? n : kind % 5;
        draw_shape_icon(pic, src, k.icons[n], ix + col * (shape_icon_size + 3), iy + row * (shape_icon_size + 3), ramp);
    }
    choice_caption(src, pic, k.name, r.x + r.w / 2, r.y + r.h - 11);
}

}  // namespace

void make_choose_picture(const art_sources &src, picture &pic) {
    menu_palette(pic);
    draw_sky(pic, 7);
    // The pattern family: a board whose cells carry the x, pressed once.
    rect pattern = inside_of(choose_regions[0]);
    draw_panel(pic, pattern);
    flat_preview b;
    start_flat_preview(b, 5, 5, 2, 2);
    press_flat_preview(b, src, 2, 2);
    int bx = pattern.x + (pattern.w - 5 * 9) / 2, by = pattern.y + 6;
    draw_flat_preview(pic, b, bx, by, 9);
    draw_pointer(pic, bx + 2 * 9 + 6, by + 2 * 9 + 6);
    choice_caption(src, pic, "PATTERN", pattern.x + pattern.w / 2, pattern.y + pattern.h - 12);

    // The clear family: the classic cross.
    rect clear = inside_of(choose_regions[1]);
    draw_panel(pic, clear);
    start_flat_preview(b, 5, 5, 53, 1);
    press_flat_preview(b, src, 2, 2);
    bx = clear.x + (clear.w - 5 * 10) / 2, by = clear.y + 5;
    draw_flat_preview(pic, b, bx, by, 10);
    draw_pointer(pic, bx + 2 * 10 + 6, by + 2 * 10 + 6);
    choice_caption(src, pic, "CLEAR", clear.x + clear.w / 2, clear.y + clear.h - 12);

    rect threed = inside_of(choose_regions[2]);
    draw_panel(pic, threed);
    cube_preview c;
    start_cube_preview(c, 0, 4);
    c.lit[1][1][1] = c.lit[2][1][1] = c.lit[1][2][1] = c.lit[1][1][2] = 0;
    draw_cube_preview(pic, c, {threed.x + 4, threed.y + 3, threed.w - 8, threed.h - 17});
    choice_caption(src, pic, "THREED", threed.x + threed.w / 2, threed.y + threed.h - 12);

    // Region 3 does nothing: a row of lights for the eye only.
    rect lights = inside_of(choose_regions[3]);
    for (int n = 0; n < 6; n++) draw_ball(pic, lights.x + 5 + n * 8, lights.y + 5, 3.2, n % 2 ? 1 : 0);

    rect help = inside_of(choose_regions[5]), options = inside_of(choose_regions[6]),
         quit = inside_of(choose_regions[4]);
    draw_panel(pic, help);
    choice_caption(src, pic, "help", help.x + help.w / 2, help.y + 2, gold_colour);
    draw_panel(pic, {options.x, options.y, options.w, options.h - 1});
    choice_caption(src, pic, "options", options.x + options.w / 2, options.y + 3, gold_colour);
    draw_panel(pic, {quit.x, quit.y, quit.w - 1, quit.h - 1});
    choice_caption(src, pic, "quit", quit.x + quit.w / 2, quit.y + 3, gold_colour);

    draw_heading(pic, src, "PELMORIX", 268, 118, 2, 0);
    choice_caption(src, pic, "choose a puzzle", 268, 142, dim_colour);
}

void make_family_picture(int family, const art_sources &src, picture &pic) {
    menu_palette(pic);
    draw_sky(pic, 11 + static_cast<uint32_t>(family));
    for (int k = 0; k < 5; k++) {
        rect r = inside_of(family_regions[k]);
        draw_panel(pic, r);
        draw_kind_preview(5 * family + k, r, src, pic);
    }
    draw_heading(pic, src, family == 0 ? "PATTERN" : "CLEAR", 146, 20, 2, 0);
    draw_caption_centred(src.captions, "choose a puzzle", 146, 42, dim_colour, shadow_colour, 1, pic);
    draw_caption_centred(src.captions, family == 0 ? "cells carry shapes" : "one shape on every cell", 160, 190,
                         dim_colour, shadow_colour, 1, pic);
}

void make_threed_picture(const art_sources &src, picture &pic) {
    menu_palette(pic);
    draw_sky(pic, 17);
    // Region 1 and region 2 overlap at a corner, so the piles stand free,
    // without panels, each with its name below it.
    struct place {
        const char *name;
        rect pile;
        int caption_y;
    };
    const place places[5] = {
        {"lines", {79, 3, 40, 46}, 51},     {"rays", {169, 35, 33, 30}, 66},      {"cube", {127, 76, 55, 31}, 108},
        {"layers", {58, 138, 83, 48}, 188}, {"mixture", {170, 125, 34, 24}, 150},
    };
    for (int k = 0; k < 5; k++) {
        cube_preview c;
        start_cube_preview(c, 0, k);
        switch (k) {
            case 0:  // a press turns a whole line
                for (int x = 0; x < 3; x++) c.lit[x][1][1] = 0;
                for (int z = 0; z < 3; z++) c.lit[0][2][z] = 0;
                break;
            case 1:  // rays run from the pressed cell to the edge
                for (int z = 1; z < 3; z++) c.lit[0][0][z] = 0;
                for (int y = 1; y < 3; y++) c.lit[0][y][0] = 0;
                c.lit[1][0][0] = 0;
                break;
            case 2:  // the same pattern everywhere: the cell and three neighbours
                c.lit[1][1][1] = c.lit[2][1][1] = c.lit[1][2][1] = c.lit[1][1][2] = 0;
                break;
            case 3:  // a pattern for each layer
                for (int i = 0; i < 3; i++)
                    for (int j = 0; j < 3; j++)
                        for (int z = 0; z < 3; z++) c.ramp[i][j][z] = z;
                c.lit[1][1][0] = c.lit[0][1][0] = c.lit[1][2][0] = 0;
                c.lit[2][2][2] = c.lit[1][2][2] = 0;
                break;
            case 4: {  // a pattern for each cell
                uint32_t seed = 3;
                for (int i = 0; i < 3; i++)
                    for (int j = 0; j < 3; j++)
                        for (int z = 0; z < 3; z++) c.ramp[i][j][z] = static_cast<int>(next_scatter(seed) % 5);
                c.lit[2][0][1] = c.lit[0][2][2] = 0;
                break;
            }
        }
        draw_cube_preview(pic, c, places[k].pile);
        choice_caption(src, pic, places[k].name, places[k].pile.x + places[k].pile.w / 2, places[k].caption_y);
    }
    draw_heading(pic, src, "THREED", 270, 20, 2, 0);
    draw_caption_centred(src.captions, "choose a puzzle", 270, 42, dim_colour, shadow_colour, 1, pic);
    draw_caption_centred(src.captions, "a cube of cells,", 268, 120, dim_colour, shadow_colour, 1, pic);
    draw_caption_centred(src.captions, "drawn in layers", 268, 131, dim_colour, shadow_colour, 1, pic);
}
