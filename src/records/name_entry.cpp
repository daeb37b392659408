#include "display/buffers.h"
#include "display/lettering.h"
#include "display/palette.h"
#include "display/screens.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "pictures/archive.h"
#include "pictures/catalogue.h"
#include "platform/pc.h"
#include "records/scores.h"
#include "state/game_state.h"

namespace {

constexpr int name_limit = 9;

void draw_typed_name(const char *text, int16_t cells_to_clear) {
    hide_pointer();
    if (cells_to_clear) clear_cells(cells_to_clear, 100, screen);
    draw_text(text, 20, 100, screen);
    show_pointer();
}

}  // namespace

void enter_name() {
    blackout_palette();
    load_picture(picture_names[enter_picture], work_picture, picture_palette);
    set_lettering_colours(picture_palette);
    draw_text("you have a new high score", 20, 40, work_picture);
    draw_text("please enter your name", 20, 70, work_picture);
    show_picture(work_picture, picture_palette);

    // The typed characters, then the mark "_" and the terminator.
    char text[name_limit + 2] = "_";
    int count = 0;
    draw_typed_name(text, 0);
    for (;;) {
        answer_quit_request();
        int key = poll_typed_key();
        if (key == 13) break;
        if (key == 8) {
            if (count > 0) {
                --count;
                text[count] = '_';
                text[count + 1] = 0;
                draw_typed_name(text, 12);
            }
        } else if (key != 0 && count < name_limit) {
            if (key >= 'A' && key <= 'Z') key += 32;
            if ((key >= 'a' && key <= 'z') || key == ' ') {
                text[count++] = static_cast<char>(key);
                text[count] = '_';
                text[count + 1] = 0;
                draw_typed_name(text, 20);
            }
        }
    }
    text[count] = 0;
    for (int i = 0; i <= count; ++i) player_name[i] = text[i];
    if (player_name[0] != 0) name_entered = 1;
}
