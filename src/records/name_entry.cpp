#include "display/buffers.h"
#include "display/lettering.h"
#include "display/palette.h"
#include "display/screens.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/pointer_keys.h"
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

// The letter step places on from c, round a ... z and the space.
char next_letter(char c, int step) {
    static const char order[] = "abcdefghijklmnopqrstuvwxyz ";
    constexpr int size = sizeof order - 1;
    int at = 0;
    while (at < size && order[at] != c) ++at;
    return order[(at + step + size) % size];
}

}  // namespace

void enter_name() {
    blackout_palette();
    load_picture(picture_names[enter_picture], work_picture, picture_palette);
    set_lettering_colours(picture_palette);
    draw_text("you have a new high score", 20, 40, work_picture);
    draw_text("please enter your name", 20, 70, work_picture);
    show_picture(work_picture, picture_palette);
    aim_at_letters();

    // The typed characters, then the mark "_" and the terminator.
    char text[name_limit + 2] = "_";
    int count = 0;
    draw_typed_name(text, 0);
    for (;;) {
        answer_quit_request();
        int16_t extended = 0;
        int key = poll_typed_key(&extended);
        if (extended) {
            // The arrows choose letters, so that a pad's D-pad can write a
            // name: Up and Down change the last one (an empty name gets an
            // "a"), Right adds an "a", Left is Backspace. Other extended keys
            // type nothing.
            if ((key == scan_up || key == scan_down) && count > 0) {
                text[count - 1] = next_letter(text[count - 1], key == scan_up ? 1 : -1);
                draw_typed_name(text, 20);
                key = 0;
            } else if (key == scan_up || key == scan_down || key == scan_right) {
                key = 'a';
            } else if (key == scan_left) {
                key = 8;
            } else {
                key = 0;
            }
        }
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
    aim_nowhere();
    text[count] = 0;
    for (int i = 0; i <= count; ++i) player_name[i] = text[i];
    if (player_name[0] != 0) name_entered = 1;
}
