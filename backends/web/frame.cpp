// The video mode, the frame, the colour table and the retrace, shown on the
// page's canvas. The page draws the frame at the next animation frame after
// it changed; an animation frame stands in for the retrace.
#include <emscripten.h>

#include "display/platform.h"
#include "web_pc.h"

// Word-aligned so that the page can compare it a word at a time.
alignas(16) uint8_t screen[64000];

namespace {

uint8_t colour_table[768];
uint8_t pixel_mask = 255;
int colour_index = 0, colour_component = 0;
int clear_answers = 0;  // the retrace bit read clear since the last retrace

}  // namespace

EM_JS(void, web_attach_frame, (const uint8_t *frame, const uint8_t *colours, const uint8_t *mask),
      { pelmorix.attachFrame(frame, colours, mask); });
EM_JS(void, web_set_mode, (int graphics), { pelmorix.setMode(graphics); });
EM_ASYNC_JS(void, web_next_frame, (), { await pelmorix.nextFrame(); });

void attach_frame() { web_attach_frame(screen, colour_table, &pixel_mask); }

void set_graphics_mode() {
    note_work();
    web_set_mode(1);
}

void set_text_mode() {
    note_work();
    web_set_mode(0);
}

void set_pixel_mask(uint8_t mask) {
    note_work();
    pixel_mask = mask;
}

void set_colour_index(uint8_t index) {
    colour_index = index;
    colour_component = 0;
}

void write_colour_component(uint8_t value) {
    note_work();
    colour_table[colour_index * 3 + colour_component] = value & 63;
    if (++colour_component == 3) {
        colour_component = 0;
        colour_index = (colour_index + 1) & 255;
    }
}

// The bit reads clear twice and then set, once, at the next animation frame.
// Both retrace waits poll it clear-then-set or set-then-clear, so whichever
// follows which, each costs exactly one frame, as on the card.
int retrace_active() {
    if (clear_answers >= 2) {
        clear_answers = 0;
        note_work();
        web_next_frame();
        return 1;
    }
    ++clear_answers;
    keep_responsive();
    return 0;
}
