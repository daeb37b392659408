#include "display/palette.h"

#include "display/buffers.h"
#include "display/platform.h"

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

void blackout_palette() {
    wait_retrace_end();
    set_pixel_mask(255);
    for (int i = 0; i < 256; ++i) {
        set_colour_index(static_cast<uint8_t>(i));
        write_colour_component(0);
        write_colour_component(0);
        write_colour_component(0);
    }
}

void whiten_palette() {
    set_pixel_mask(255);
    for (int i = 1; i < 256; ++i) {
        set_colour_index(static_cast<uint8_t>(i));
        write_colour_component(255);
        write_colour_component(255);
        write_colour_component(255);
    }
}

void set_lettering_colours(uint8_t *palette) {
    static const uint8_t entries[4][4] = {{0, 0, 0, 0}, {1, 31, 31, 31}, {2, 63, 63, 63}, {15, 63, 63, 63}};
    for (const auto &e : entries) {
        palette[3 * e[0]] = e[1];
        palette[3 * e[0] + 1] = e[2];
        palette[3 * e[0] + 2] = e[3];
    }
}
