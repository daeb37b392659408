// The fixed screens, the lettering backgrounds, the glyph sheet, and which
// picture goes under which archive name.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "art.h"
#include "fail.h"
#include "menu_pictures.h"
#include "pictures/catalogue.h"
#include "units.h"

namespace {

void centred(const art_sources &src, picture &pic, const std::string &text, int y, int colour, int scale = 1) {
    draw_caption_centred(src.captions, text, picture_w / 2, y, colour, shadow_colour, scale, pic);
}

// The colour an entry ends the opening fade with: it climbs by 2 a step
// from the first step that reaches it, 88 steps in all.
int faded_grey(int entry) {
    int first = entry < 16 ? 0 : (entry - 16) / 3 + 1;
    return std::min(63, 2 * std::max(0, 88 - first));
}

void big_balls_row(picture &pic, int y, int count, double radius, int gap) {
    int w = count * gap, x0 = (picture_w - w) / 2 + gap / 2;
    for (int n = 0; n < count; n++) draw_ball(pic, x0 + n * gap, y, radius, n % 3 == 1 ? 5 : n % 2 ? 1 : 0);
}

}  // namespace

void make_logo_picture(const art_sources &src, picture &pic) {
    clear_picture(pic);
    for (int i = 1; i < 256; i++) set_colour(pic, i, {faded_grey(i), faded_grey(i), faded_grey(i)});
    // The fade lights the entries from 1 upwards, so the entry of a pixel is
    // the moment it appears: the name sweeps in from the left, each letter's
    // lower edge a moment after its face, then the rule and the line below.
    auto mask_pic = std::make_unique<picture>();
    picture &mask = *mask_pic;
    std::memset(mask.pixels, 0, sizeof mask.pixels);
    const std::string name = "PELMORIX";
    int scale = 5, w = caption_width(src.captions, name, scale), left = (picture_w - w) / 2, top = 62;
    draw_caption(src.captions, name, left + 2, top + 2, 2, scale, mask);
    draw_caption(src.captions, name, left, top, 1, scale, mask);
    for (int y = 0; y < picture_h; y++)
        for (int x = 0; x < picture_w; x++) {
            int m = mask.pixels[y * picture_w + x];
            if (!m) continue;
            int sweep = 1 + (x - left) * 120 / w;
            pic.pixels[y * picture_w + x] = static_cast<uint8_t>(m == 1 ? sweep : sweep + 30);
        }
    // A rule that grows out from the middle.
    int rule_y = top + 9 * scale + 4;
    for (int x = left; x < left + w; x++) {
        int entry = 150 + std::abs(x - picture_w / 2) * 20 / (w / 2);
        put_pixel(pic, x, rule_y, entry);
    }
    auto small_pic = std::make_unique<picture>();
    picture &small = *small_pic;
    std::memset(small.pixels, 0, sizeof small.pixels);
    draw_caption_centred(src.captions, "the pelmorix team presents", picture_w / 2, rule_y + 8, 1, -1, 1, small);
    for (int i = 0; i < picture_size; i++)
        if (small.pixels[i]) pic.pixels[i] = static_cast<uint8_t>(172 + (i % picture_w) * 12 / picture_w);
}

void make_title_picture(const art_sources &src, picture &pic) {
    menu_palette(pic);
    draw_sky(pic, 21);
    draw_cell_floor(pic, 118, 199, 0, 41);
    draw_heading(pic, src, "PELMORIX", picture_w / 2, 30, 4, 0);
    centred(src, pic, "a puzzle of light and dark", 72, pale_colour);
    big_balls_row(pic, 98, 5, 7, 22);
}

void make_credits_picture(const art_sources &src, picture &pic) {
    menu_palette(pic);
    draw_sky(pic, 23);
    draw_heading(pic, src, "PELMORIX", picture_w / 2, 26, 3, 0);
    centred(src, pic, "puzzles, pictures and sounds", 74, pale_colour);
    centred(src, pic, "by the Pelmorix team", 88, 2);
    centred(src, pic, "fifteen puzzles in three families", 116, dim_colour);
    centred(src, pic, "flat boards and a cube in three dimensions", 130, dim_colour);
    big_balls_row(pic, 156, 7, 6, 20);
    centred(src, pic, "thank you for playing", 176, gold_colour);
}

void make_time_picture(const art_sources &src, picture &pic) {
    menu_palette(pic);
    draw_sky(pic, 25);
    draw_cell_floor(pic, 130, 199, 4, 43);
    draw_heading(pic, src, "TIME IS UP", picture_w / 2, 34, 4, 4);
    centred(src, pic, "the clock ran out before the board was lit", 82, 2);
    centred(src, pic, "click to go on", 100, dim_colour);
}

void make_help_picture(const art_sources &src, picture &pic) {
    menu_palette(pic);
    draw_sky(pic, 27);
    draw_heading(pic, src, "HOW TO PLAY", picture_w / 2, 5, 2, 0);
    struct line {
        const char *text;
        int colour;
    };
    const line lines[] = {
        {"Every cell of a board is lit or dark.", 2},
        {"The goal: light every cell before the time runs out.", gold_colour},
        {"", 0},
        {"Click a cell with either button: the cells of its shape", 2},
        {"switch over, lit ones go dark and dark ones light up.", 2},
        {"Every puzzle has shapes of its own: watch each click.", 2},
        {"On the cube, click any cell of the pile the same way.", 2},
        {"", 0},
        {"Top left: the seconds left (timer off: the presses).", 2},
        {"Each lit board brings the next, a harder one:", 2},
        {"after a lit board, click to go on.", gold_colour},
        {"No mouse? Arrows move the pointer, Enter clicks.", gold_colour},
        {"Options: sounds on or off, difficulty (how mixed", 2},
        {"the boards start), timer (off: no scores, H hints).", 2},
    };
    int y = 29;
    for (const line &l : lines) {
        draw_caption_shadowed(src.captions, l.text, 14, y, l.colour, shadow_colour, 1, pic);
        y += *l.text ? 10 : 5;
    }
    // The keys of a board (the arrows and Enter act on every screen), and
    // one click shown on a small board.
    y += 6;
    draw_caption_shadowed(src.captions, "Q", 14, y, gold_colour, shadow_colour, 1, pic);
    draw_caption_shadowed(src.captions, "on a board: gives it up", 34, y, 2, shadow_colour, 1, pic);
    draw_caption_shadowed(src.captions, "Esc", 14, y + 12, gold_colour, shadow_colour, 1, pic);
    draw_caption_shadowed(src.captions, "on a board: ends the game", 34, y + 12, 2, shadow_colour, 1, pic);
    flat_preview b;
    start_flat_preview(b, 5, 4, 53, 1);
    int bx = 196, by = y - 4;
    draw_flat_preview(pic, b, bx, by, 6);
    draw_pointer(pic, bx + 2 * 6 + 3, by + 1 * 6 + 3);
    draw_caption_centred(src.captions, "->", bx + 30 + 13, by + 8, gold_colour, shadow_colour, 1, pic);
    press_flat_preview(b, src, 2, 1);
    draw_flat_preview(pic, b, bx + 56, by, 6, 2, 1);
    centred(src, pic, "click to go back", 189, dim_colour);
}

namespace {

// Small signs beside the option rows, drawn from strings like the glyphs.
void draw_sign(picture &pic, const char *const rows[], int count, int x, int y, int colour) {
    for (int j = 0; j < count; j++)
        for (int i = 0; rows[j][i]; i++)
            if (rows[j][i] == '#') put_pixel(pic, x + i, y + j, colour);
}

const char *const speaker_sign[] = {"....#......", "...##..#...", "####.#..#..", "#..#.#.#.#.",
                                    "#..#.#.#.#.", "####.#..#..", "...##..#...", "....#......"};
const char *const steps_sign[] = {"........##", "........##", ".....##.##",  ".....##.##",
                                  "..##.##.##", "..##.##.##", "##.##.##.##", "##.##.##.##"};
const char *const clock_sign[] = {"..#####..", ".#..#..#.", "#...#...#", "#...#...#",
                                  "#...###.#", "#.......#", ".#.....#.", "..#####.."};
const char *const back_sign[] = {"...#......", "..##......", ".#########", "##########",
                                 ".#########", "..##......", "...#......", ".........."};

}  // namespace

// The game's option rows, in mouse units across and rows down: the sounds,
// difficulty and timer rows and "done options" (rows 3 and 4 do nothing).
struct option_row {
    int x1, y1, x2, y2;
};
const option_row acting_rows[4] = {{20, 50, 400, 66}, {20, 76, 400, 92}, {20, 102, 400, 118}, {20, 180, 400, 196}};

void make_option_picture(const art_sources &src, picture &pic) {
    menu_palette(pic);
    draw_sky(pic, 29);
    draw_heading(pic, src, "OPTIONS", picture_w / 2, 6, 2, 0);
    centred(src, pic, "click a line to change it", 30, dim_colour);
    // The game letters the rows and clears the values itself: all black.
    fill_rect(pic, 0, 44, picture_w, 156, 0);
    draw_line(pic, 0, 43, picture_w - 1, 43, border_colour);
    // Each row a frame just outside the pixels that answer a click (x 10-199,
    // the rows between y1 and y2): a column apart from the labels at x 10,
    // and above the row y1 that the game clears with each value.
    for (const option_row &r : acting_rows) {
        int left = r.x1 / 2 - 2, right = r.x2 / 2, top = r.y1 - 1, bottom = r.y2;
        frame_rect(pic, left, top, right - left + 1, bottom - top + 1, border_colour);
    }
    // The signs at the row's end, right of the values' five cells (104-183).
    draw_sign(pic, speaker_sign, 8, 187, 54, cyan_colour);
    draw_sign(pic, steps_sign, 8, 187, 80, orange_colour);
    draw_sign(pic, clock_sign, 8, 188, 106, green_colour);
    draw_sign(pic, back_sign, 8, 187, 184, gold_colour);
}

void make_high_picture(const art_sources &src, picture &pic) {
    menu_palette(pic);
    draw_sky(pic, 31);
    draw_heading(pic, src, "BEST SCORES", picture_w / 2, 5, 2, 0);
    fill_rect(pic, 0, 27, picture_w, 173, 0);
    draw_line(pic, 0, 26, picture_w - 1, 26, border_colour);
    // A gold, a silver and a bronze ball before the three places of a group.
    for (int group = 0; group < 3; group++)
        for (int place = 0; place < 3; place++) {
            int ramp = place == 0 ? 0 : place == 1 ? 5 : 4;
            draw_ball(pic, 51, 42 + 48 * group + 12 * place + 8, 4, ramp);
        }
    draw_line(pic, 0, 183, picture_w - 1, 183, border_colour);
    centred(src, pic, "click to play", 188, dim_colour);
}

void make_enter_picture(const art_sources &src, picture &pic) {
    menu_palette(pic);
    draw_sky(pic, 33);
    draw_heading(pic, src, "WELL DONE", picture_w / 2, 8, 2, 0);
    fill_rect(pic, 0, 34, picture_w, 60, 0);
    fill_rect(pic, 0, 94, picture_w, 26, 0);
    draw_line(pic, 0, 33, picture_w - 1, 33, border_colour);
    draw_line(pic, 0, 121, picture_w - 1, 121, border_colour);
    centred(src, pic, "type your name, then press Enter", 134, pale_colour);
    // A pad or the arrows alone can write a name too.
    centred(src, pic, "or the arrows: Up and Down change a letter,", 146, dim_colour);
    centred(src, pic, "Right adds one, Left takes one away", 156, dim_colour);
    big_balls_row(pic, 180, 7, 8, 30);
}

void make_glyph_picture(const art_sources &src, picture &pic) {
    clear_picture(pic);
    draw_glyph_sheet(src.glyphs, pic);
}

static void make_unit_sheet(int unit, const art_sources &src, picture &pic) {
    make_unit_picture(unit, pic);
    // The rest of the sheet is never shown; a label helps whoever edits it.
    std::string label = "unit " + std::to_string(unit + 4) + ": " + unit_look_names[unit];
    draw_caption(src.captions, label, 2, 48, 2, 1, pic);
}

std::vector<std::string> archive_names() { return {std::begin(picture_names), std::end(picture_names)}; }

void make_picture(const std::string &name, const art_sources &src, picture &pic) {
    if (name == "orsid.lbm") return make_logo_picture(src, pic);
    if (name == "title.lbm") return make_title_picture(src, pic);
    if (name == "credits.lbm") return make_credits_picture(src, pic);
    if (name == "time.lbm") return make_time_picture(src, pic);
    if (name == "choose.lbm") return make_choose_picture(src, pic);
    if (name == "pattern.lbm") return make_family_picture(0, src, pic);
    if (name == "clear.lbm") return make_family_picture(1, src, pic);
    if (name == "threed.lbm") return make_threed_picture(src, pic);
    if (name == "help.lbm") return make_help_picture(src, pic);
    if (name == "option.lbm") return make_option_picture(src, pic);
    if (name == "high.lbm") return make_high_picture(src, pic);
    if (name == "enter.lbm") return make_enter_picture(src, pic);
    if (name == "misc.lbm") return make_glyph_picture(src, pic);
    if (name.rfind("unit", 0) == 0) return make_unit_sheet(std::stoi(name.substr(4)) - 4, src, pic);
    fail("no picture is made for " + name);
}
