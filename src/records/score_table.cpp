#include "display/buffers.h"
#include "display/lettering.h"
#include "display/palette.h"
#include "display/screens.h"
#include "input/mouse.h"
#include "pictures/archive.h"
#include "pictures/catalogue.h"
#include "records/scores.h"
#include "state/game_state.h"
#include "state/save_file.h"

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
    load_picture(picture_names[high_picture], work_picture, picture_palette);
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
void record_score() {
    int group = current_kind * 9 + difficulty * 3;
    int32_t result = level;
    int place = 0;
    while (place < 3 && !(score_table[group + place].value < result)) ++place;
    if (place == 3) return;
    enter_name();
    for (int i = 2; i > place; --i) copy_entry(score_table[group + i], score_table[group + i - 1]);
    copy_name(score_table[group + place].name, player_name);
    score_table[group + place].value = result;
    write_save_file();  // a checkpoint: the new entry outlives a closed window or tab
}
