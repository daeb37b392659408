#include "display/screens.h"

#include <algorithm>
#include <cstring>

#include "display/buffers.h"
#include "display/palette.h"
#include "input/mouse.h"
#include "pictures/archive.h"
#include "pictures/catalogue.h"
#include "platform/pc.h"

void copy_to_screen(const uint8_t *pixels) { std::memcpy(screen, pixels, picture_size); }

// The palette goes black first, so the new picture shows complete at the
// moment its own colours are loaded.
void show_picture(const uint8_t *pixels, const uint8_t *palette) {
    blackout_palette();
    hide_pointer();
    wait_retrace_start();
    copy_to_screen(pixels);
    wait_retrace_end();
    load_dac(palette);
    show_pointer();
}

void update_picture(const uint8_t *pixels, const uint8_t *palette) {
    wait_retrace_start();
    hide_pointer();
    copy_to_screen(pixels);
    show_pointer();
    wait_retrace_end();
    load_dac(palette);
}

// Bands of entries climb from black toward white, entry 1 first; the
// picture's own palette is never read.
void opening_fade() {
    static int16_t fade[256][3];
    std::memset(fade, 0, sizeof fade);
    for (int16_t s = 16; s < 280; s = static_cast<int16_t>(s + 3)) {
        int16_t x, y;
        if (poll_button(&x, &y)) return;
        int m = std::min<int>(s, 256);
        for (int i = 1; i < m; ++i)
            for (auto &c : fade[i]) c = static_cast<int16_t>(std::min(c + 2, 63));
        wait_ms(50);
        wait_retrace_end();
        set_pixel_mask(255);
        for (int i = 0; i < 256; ++i) {
            set_colour_index(static_cast<uint8_t>(i));
            for (int16_t c : fade[i]) write_colour_component(static_cast<uint8_t>(c));
        }
    }
}

void show_logo() {
    blackout_palette();
    load_picture(picture_names[logo_picture], work_picture, picture_palette);
    copy_to_screen(work_picture);  // the pointer has not been shown yet
    opening_fade();
    whiten_palette();
    wait_ms(1000);
}

namespace {

void show_fixed(const char *name) {
    load_picture(name, work_picture, picture_palette);
    show_picture(work_picture, picture_palette);
}

}  // namespace

void show_title() {
    show_fixed(picture_names[title_picture]);
    wait_ms(4000);
}

void show_credits() {
    show_fixed(picture_names[credits_picture]);
    wait_ms(3000);
}

void show_time_up() {
    show_fixed(picture_names[time_up_picture]);
    wait_click();
}
