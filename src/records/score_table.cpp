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

void record_score() {
    int group = current_kind * 9 + difficulty * 3;
    int32_t result = level;
    int place = score_place(group, result, score_table);
    if (place == 3) return;
    enter_name();
    // Scores brought in from a file while the name was typed (the web page
    // takes them between the game's steps) may have moved the place.
    place = score_place(group, result, score_table);
    if (place < 3) insert_score(group, place, player_name, result, score_table);
    note_recorded_score(group, player_name, result);
    write_save_file();  // a checkpoint: the new entry outlives a closed window or tab
}
