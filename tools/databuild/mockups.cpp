#include "mockups.h"

#include <algorithm>
#include <cstring>

#include "art.h"
#include "units.h"

namespace {

// The glyph's whole cell, black included, as the digits are copied.
void copy_cell(const glyph &g, int cell_w, int cell_h, int x, int y, picture &pic) {
    for (int j = 0; j < cell_h; j++)
        for (int i = 0; i < cell_w; i++) put_pixel(pic, x + i, y + j, i < g.w && j < g.h ? g.pixels[j * g.w + i] : 0);
}

void draw_number(const art_sources &src, int value, int x, int y, picture &pic) {
    std::string digits = std::to_string(value % 10000);
    for (char d : digits) {
        copy_cell(src.glyphs.digits[d - '0'], 16, 16, x, y, pic);
        x += src.glyphs.digits[d - '0'].w + 2;
    }
}

void draw_counter(const art_sources &src, int value, int x, int y, picture &pic) {
    int h = value / 100, t = value % 100 / 10;
    if (h) copy_cell(src.glyphs.small_digits[h], 8, 8, x, y, pic);
    if (h || t) copy_cell(src.glyphs.small_digits[t], 8, 8, x + 9, y, pic);
    copy_cell(src.glyphs.small_digits[value % 10], 8, 8, x + 18, y, pic);
}

std::unique_ptr<picture> picture_of(const char *name, const art_sources &src) {
    auto pic = std::make_unique<picture>();
    make_picture(name, src, *pic);
    set_lettering_entries(*pic);
    return pic;
}

}  // namespace

std::vector<std::unique_ptr<picture>> make_mockups(const art_sources &src, const picture &unit0) {
    std::vector<std::unique_ptr<picture>> out;

    auto options = picture_of("option.lbm", src);
    const char *labels[4] = {"sounds", "difficulty", "timer", "done options"};
    const int label_y[4] = {50, 76, 102, 180};
    for (int n = 0; n < 4; n++) draw_game_text(src.glyphs, labels[n], 10, label_y[n], -1, *options);
    draw_game_text(src.glyphs, "off", 104, 50, -1, *options);
    draw_game_text(src.glyphs, "medium", 104, 76, -1, *options);
    draw_game_text(src.glyphs, "on", 104, 102, -1, *options);
    out.push_back(std::move(options));

    auto high = picture_of("high.lbm", src);
    const char *groups[3] = {"expert", "medium", "easy"};
    const char *names[3] = {"pelmorix", "no one", "quizzy"};
    for (int g = 0; g < 3; g++) {
        draw_game_text(src.glyphs, groups[g], 10, 30 + 48 * g, -1, *high);
        for (int p = 0; p < 3; p++) {
            int y = 42 + 48 * g + 12 * p;
            draw_number(src, g == 1 && p == 1 ? 0 : 1087 / (p + 1) / (g + 1), 200, y, *high);
        }
        for (int p = 0; p < 3; p++) draw_game_text(src.glyphs, names[p], 60, 42 + 48 * g + 12 * p, -1, *high);
    }
    out.push_back(std::move(high));

    auto enter = picture_of("enter.lbm", src);
    draw_game_text(src.glyphs, "you have a new high score", 20, 40, -1, *enter);
    draw_game_text(src.glyphs, "please enter your name", 20, 70, -1, *enter);
    draw_game_text(src.glyphs, "jumpy wiz_", 20, 100, -1, *enter);
    out.push_back(std::move(enter));

    // A cube board and a flat board with their counters over them.
    auto cube = std::make_unique<picture>();
    unsigned char lit[6][6][6];
    std::memset(lit, 1, sizeof lit);
    lit[1][1][1] = lit[0][2][1] = 0;
    compose_cube(unit0, 0, 3, lit, *cube);
    for (int i = lit_first; i < lit_first + lit_count; i++) {
        uint8_t g = cube->palette[3 * i + 1];
        cube->palette[3 * i] = static_cast<uint8_t>(g * 90 / 256);
        cube->palette[3 * i + 1] = static_cast<uint8_t>(g * 200 / 256);
        cube->palette[3 * i + 2] = static_cast<uint8_t>(g * 250 / 256);
    }
    draw_counter(src, 47, 8, 10, *cube);
    draw_counter(src, 3, 8, 100, *cube);
    out.push_back(std::move(cube));

    auto flat = std::make_unique<picture>();
    menu_palette(*flat);
    std::memset(flat->pixels, 0, sizeof flat->pixels);
    for (int i = 1; i < 16; i++) set_colour(*flat, i, {63, 63, 63});
    flat_preview b;
    start_flat_preview(b, 6, 6, 53, 0);
    press_flat_preview(b, src, 1, 1);
    draw_flat_preview(*flat, b, 13, 2, 33);
    draw_counter(src, 58, 8, 10, *flat);
    draw_counter(src, 12, 8, 100, *flat);
    out.push_back(std::move(flat));

    // The logo part way through its fade: every entry from 1 on climbs by 2
    // a step once the widening band has reached it.
    for (int steps : {12, 30, 50}) {
        auto logo = picture_of("orsid.lbm", src);
        for (int i = 1; i < 256; i++) {
            int grey = 0;
            for (int n = 0, s = 16; n < steps; n++, s += 3)
                if (i < std::min(s, 256)) grey = std::min(63, grey + 2);
            set_colour(*logo, i, {grey, grey, grey});
        }
        out.push_back(std::move(logo));
    }
    return out;
}
