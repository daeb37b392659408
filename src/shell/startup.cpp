#include "shell/startup.h"

#include <cstdio>

#include "cube/setup.h"
#include "display/lettering.h"
#include "display/platform.h"
#include "display/screens.h"
#include "flat/shapes.h"
#include "input/mouse.h"
#include "records/save_file.h"
#include "records/series.h"
#include "shell/exit_text.h"
#include "shell/game_state.h"
#include "shell/menus.h"
#include "shell/random.h"

void seed_from_clock() { seed_random(static_cast<uint16_t>(clock_seconds() & 0xffff)); }

void print_exit_text(const uint16_t *table, uint16_t seed) {
    int16_t n = static_cast<int16_t>(table[0]);
    seed_random(seed);
    for (int16_t i = 1; i < n - 132; ++i) {
        int16_t r = static_cast<int16_t>(next_random() & 255);
        std::printf("%c", static_cast<unsigned char>((table[i] ^ r) & 255));
    }
}

namespace {

// Start-up is over once the first menu comes: a fatal end from then on keeps
// the scores of the session. One during start-up has none to keep.
bool session_begun = false;

void save_at_the_end() {
    std::fflush(stdout);
    if (write_save_file() == save_failed) std::fputs("pelmorix: the scores were not saved\n", stderr);
}

}  // namespace

void shut_down() {
    set_text_mode();
    print_exit_text(exit_text.data(), exit_text_seed);
    save_at_the_end();
    exit_program(0);
}

void end_fatally(int status) {
    if (session_begun) save_at_the_end();
    exit_program(status);
}

void run_game() {
    load_save_file();
    load_shape_table();
    seed_from_clock();
    detect_mouse();
    set_graphics_mode();
    show_logo();
    show_title();
    show_credits();
    load_glyph_sheet();
    session_begun = true;
    for (;;) {
        choose_kind();
        if (current_kind < 10)
            run_flat_series();
        else
            run_cube_series();
    }
}
