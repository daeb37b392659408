#include "display/palette.h"

#include "display/buffers.h"
#include "display/lettering_colours.h"
#include "platform/pc.h"

void wait_retrace_start() {
    while (retrace_active()) {
    }
    while (!retrace_active()) {
    }
}

void wait_retrace_end() {
    while (!retrace_active()) {
    }
    while (retrace_active()) {
    }
}

void load_dac(const uint8_t *palette) {
    set_pixel_mask(255);
    for (int i = 0; i < 256; ++i) {
        set_colour_index(static_cast<uint8_t>(i));
        write_colour_component(palette[3 * i]);
        write_colour_component(palette[3 * i + 1]);
        write_colour_component(palette[3 * i + 2]);
    }
}

void apply_board_palette() { load_dac(board_palette); }

namespace {

// Entries first to 255 all set to one grey.
void fill_dac(int first, uint8_t value) {
    set_pixel_mask(255);
    for (int i = first; i < 256; ++i) {
        set_colour_index(static_cast<uint8_t>(i));
        write_colour_component(value);
        write_colour_component(value);
        write_colour_component(value);
    }
}

}  // namespace

void blackout_palette() {
    wait_retrace_end();
    fill_dac(0, 0);
}

// Entry 0 stays as it is: black pixels stay black.
void whiten_palette() { fill_dac(1, 255); }

void set_lettering_colours(uint8_t *palette) {
    for (const auto &e : lettering_colours) {
        palette[3 * e.index] = e.red;
        palette[3 * e.index + 1] = e.green;
        palette[3 * e.index + 2] = e.blue;
    }
}
