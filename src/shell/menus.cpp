#include "shell/menus.h"

#include "display/buffers.h"
#include "display/lettering.h"
#include "display/palette.h"
#include "display/screens.h"
#include "ending/shut_down.h"
#include "input/mouse.h"
#include "input/pointer_keys.h"
#include "input/sound.h"
#include "pictures/archive.h"
#include "pictures/catalogue.h"
#include "shell/menus_test_seam.h"
#include "state/game_state.h"
#include "state/save_file.h"

// x in mouse units (two a pixel column), y in rows; borders belong to no
// region.
const region choose_regions[7] = {
    {0, 24, 13, 246, 82},    {1, 350, 10, 522, 82}, {2, 230, 90, 432, 169}, {3, 538, 0, 634, 10},
    {4, 544, 185, 640, 200}, {5, 0, 0, 68, 12},     {6, 0, 186, 110, 200},
};
const region pattern_regions[5] = {
    {0, 104, 8, 184, 60}, {1, 398, 9, 550, 60}, {2, 222, 74, 438, 125}, {3, 58, 135, 250, 187}, {4, 390, 137, 560, 189},
};
const region clear_regions[5] = {
    {0, 104, 8, 184, 60}, {1, 398, 9, 550, 60}, {2, 222, 74, 438, 125}, {3, 58, 135, 250, 187}, {4, 390, 137, 560, 189},
};
const region threed_regions[5] = {
    {0, 156, 0, 238, 62},    {1, 336, 34, 404, 77},   {2, 250, 74, 366, 118},
    {3, 112, 136, 284, 199}, {4, 338, 124, 408, 160},
};
const region option_rows[6] = {
    {0, 20, 50, 400, 66},   {1, 20, 76, 400, 92},   {2, 20, 102, 400, 118},
    {3, 20, 128, 400, 144}, {4, 20, 154, 400, 170}, {5, 20, 180, 400, 196},
};

int16_t hit_region(const region *table, int16_t n, int16_t x, int16_t y) {
    for (int16_t i = 0; i < n; ++i) {
        const region &r = table[i];
        if (r.x1 < x && x < r.x2 && r.y1 < y && y < r.y2) return i;
    }
    return n;
}

int16_t hit_option_row(int16_t x, int16_t y) {
    int16_t i = hit_region(option_rows, 6, x, y);
    return i < 6 ? option_rows[i].id : 6;
}

// The arrows go from choice to choice: the centres of the regions, but for
// those that do nothing (bits of dead).
void aim_at_regions(const region *table, int16_t n, uint16_t dead) {
    aim_spot spots[8];
    int16_t count = 0;
    for (int16_t i = 0; i < n && count < 8; ++i) {
        if (dead >> i & 1) continue;
        const region &r = table[i];
        spots[count++] = {static_cast<int16_t>((r.x1 + r.x2) / 2),
                          static_cast<int16_t>((r.y1 + r.y2) / 2),
                          r.x1,
                          r.y1,
                          r.x2,
                          r.y2,
                          r.id};
    }
    aim_at_choices(spots, count);
}

namespace {

void wait_release() {
    int16_t x, y;
    while (poll_button(&x, &y) != 0) {
    }
}

int16_t wait_press(int16_t *x, int16_t *y) {
    int16_t code;
    while ((code = poll_button(x, y)) == 0) {
    }
    return code;
}

void show_menu_picture(const char *name) {
    blackout_palette();
    load_picture(name, work_picture, picture_palette);
    show_picture(work_picture, picture_palette);
}

void show_first_menu() {
    show_menu_picture(picture_names[choose_menu_picture]);
    aim_at_regions(choose_regions, 7, choose_dead_regions);
}

int16_t family_menu(const char *picture, const region *table) {
    show_menu_picture(picture);
    aim_at_regions(table, 5, 0);
    show_pointer();
    wait_release();
    for (;;) {
        int16_t x = 0, y = 0;
        wait_press(&x, &y);
        int16_t r = hit_region(table, 5, x, y);
        if (r < 5) return static_cast<int16_t>(r + 1);
        wait_release();
    }
}

int16_t pattern_menu() { return family_menu(picture_names[pattern_menu_picture], pattern_regions); }
int16_t clear_menu() { return family_menu(picture_names[clear_menu_picture], clear_regions); }
int16_t threed_menu() { return family_menu(picture_names[threed_menu_picture], threed_regions); }

// No wait for the release first: a button still held from the click that
// opened help closes it as soon as it is shown.
void show_help() {
    show_menu_picture(picture_names[help_picture]);
    aim_nowhere();
    int16_t x, y;
    wait_press(&x, &y);
}

// The rows answer only from x 10 to 199, so the values stand where a click
// on their last letter still reaches the row: five cells from x 104 hold
// "medium", the widest, and end well before the row's sign.
constexpr int16_t value_x = 104;
constexpr int16_t value_cells = 5;

void draw_sounds_value() {
    fill_band(0, value_x, 50, value_cells, work_picture);
    draw_text(sounds_on ? "on" : "off", value_x, 50, work_picture);
}

void draw_difficulty_value() {
    fill_band(0, value_x, 76, value_cells, work_picture);
    draw_text(difficulty == 2 ? "easy" : difficulty == 1 ? "medium" : "hard", value_x, 76, work_picture);
}

void draw_timer_value() {
    fill_band(0, value_x, 102, value_cells, work_picture);
    draw_text(timer_on ? "on" : "off", value_x, 102, work_picture);
}

}  // namespace

void draw_options_screen() {
    blackout_palette();
    load_picture(picture_names[option_picture], work_picture, picture_palette);
    draw_text("timer", 10, 102, work_picture);
    draw_text("difficulty", 10, 76, work_picture);
    draw_text("sounds", 10, 50, work_picture);
    draw_text("done options", 10, 180, work_picture);
    draw_difficulty_value();
    draw_sounds_value();
    draw_timer_value();
    set_lettering_colours(picture_palette);
    show_picture(work_picture, picture_palette);
}

namespace {

void options_screen() {
    draw_options_screen();
    aim_at_regions(option_rows, 6, option_dead_rows);
    wait_release();
    bool done = false;
    while (!done) {
        int16_t x = 0, y = 0;
        wait_press(&x, &y);
        switch (hit_option_row(x, y)) {
            case 0:
                sounds_on ^= 1;
                draw_sounds_value();
                update_picture(work_picture, picture_palette);
                play_option_beep();
                break;
            case 1:
                difficulty = static_cast<int16_t>(difficulty - 1);
                if (difficulty < 0) difficulty = 2;
                draw_difficulty_value();
                update_picture(work_picture, picture_palette);
                play_option_beep();
                break;
            case 2:
                timer_on ^= 1;
                draw_timer_value();
                update_picture(work_picture, picture_palette);
                play_option_beep();
                break;
            case 5:
                play_option_beep();
                done = true;
                break;
            default:
                break;
        }
        wait_release();
    }
    write_save_file();  // a checkpoint of the settings
}

}  // namespace

namespace {

void choose_first_kind() {
    show_first_menu();
    show_pointer();
    wait_release();
    for (;;) {
        int16_t x = 0, y = 0;
        wait_press(&x, &y);
        switch (hit_region(choose_regions, 7, x, y)) {
            case 0:
                current_kind = static_cast<int16_t>(pattern_menu() - 1);
                return;
            case 1:
                current_kind = static_cast<int16_t>(clear_menu() + 4);
                return;
            case 2:
                current_kind = static_cast<int16_t>(threed_menu() + 9);
                return;
            case 4:
                shut_down();
            case 5:
                show_help();
                show_first_menu();
                break;
            case 6:
                options_screen();
                show_first_menu();
                break;
            default:
                break;
        }
        wait_release();
    }
}

}  // namespace

// The arrows aim at nothing once the menus are left.
void choose_kind() {
    choose_first_kind();
    aim_nowhere();
}
