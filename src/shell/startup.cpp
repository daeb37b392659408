#include "shell/startup.h"

#include "cube/setup.h"
#include "display/contrast.h"
#include "display/lettering.h"
#include "display/screens.h"
#include "ending/shut_down.h"
#include "flat/shapes.h"
#include "input/mouse.h"
#include "platform/pc.h"
#include "records/series.h"
#include "shell/menus.h"
#include "state/game_state.h"
#include "state/random.h"
#include "state/save_file.h"

void seed_from_clock() { seed_random(static_cast<uint16_t>(clock_seconds() & 0xffff)); }

void choose_contrast(int16_t high) { high_contrast = static_cast<int16_t>(high != 0); }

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
    start_keeping_scores();
    // A series asked for at the start comes straight after the opening
    // screens, then the menus as ever.
    const char *asked = asked_series();
    for (;;) {
        int16_t coded = *asked ? start_coded_series(asked) : 0;
        asked = "";
        if (!coded) choose_kind();
        if (current_kind < 10)
            run_flat_series();
        else
            run_cube_series();
        if (coded) end_coded_series();
    }
}
