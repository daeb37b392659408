#include "display/buffers.h"
#include "display/lettering.h"
#include "display/palette.h"
#include "display/screens.h"
#include "input/mouse.h"
#include "pictures/archive.h"
#include "records/save_file.h"
#include "records/scores.h"
#include "shell/game_state.h"

score_entry score_table[score_entries];
char player_name[12];

namespace {

// A name is copied as a text: up to and including its terminator; the rest
// of the field keeps what it held.
void copy_name(char *destination, const char *source) {
    for (int i = 0; i < 12; ++i) {
        destination[i] = source[i];
        if (source[i] == 0) break;
    }
}

void copy_entry(score_entry &destination, const score_entry &source) {
    copy_name(destination.name, source.name);
    destination.value = source.value;
}

}  // namespace

void show_score_table(int16_t kind) {
    load_picture("high.lbm", work_picture, picture_palette);
    set_lettering_colours(picture_palette);
    draw_text("expert", 10, 30, work_picture);
    draw_text("medium", 10, 78, work_picture);
    draw_text("easy", 10, 126, work_picture);
    // Three groups of three rows, a group 48 rows below the last.
    int first = kind * 9;
    for (int j = 0; j < 9; ++j) {
        auto y = static_cast<int16_t>(42 + 48 * (j / 3) + 12 * (j % 3));
        draw_number(score_table[first + j].value, 200, y, work_picture);
    }
    for (int j = 0; j < 9; ++j) {
        auto y = static_cast<int16_t>(42 + 48 * (j / 3) + 12 * (j % 3));
        draw_text(score_table[first + j].name, 60, y, work_picture);
    }
    show_picture(work_picture, picture_palette);
    wait_click();
}

// A result must beat a place strictly: an older equal entry stays ahead.
int score_place(int group, int32_t result, const score_entry *table) {
    int place = 0;
    while (place < 3 && !(table[group + place].value < result)) ++place;
    return place;
}

void insert_score(int group, int place, const char *name, int32_t result, score_entry *table) {
    for (int i = 2; i > place; --i) copy_entry(table[group + i], table[group + i - 1]);
    copy_name(table[group + place].name, name);
    table[group + place].value = result;
}

void record_score() {
    int group = current_kind * 9 + difficulty * 3;
    int32_t result = level;
    int place = score_place(group, result, score_table);
    if (place == 3) return;
    enter_name();
    insert_score(group, place, player_name, result, score_table);
    note_recorded_score(group, player_name, result);
}
