#include "cube/unit_picture.h"

#include <cstdio>

#include "cube/model.h"
#include "display/buffers.h"
#include "display/contrast.h"
#include "pictures/archive.h"
#include "pictures/catalogue.h"
#include "state/random.h"

void cell_position(const unit_record &unit, int16_t i, int16_t j, int16_t k, int16_t *x, int16_t *y) {
    *x = static_cast<int16_t>(unit.x0 + i * unit.ix + j * unit.jx + k * unit.kx);
    *y = static_cast<int16_t>(unit.y0 + i * unit.iy + j * unit.jy + k * unit.ky);
}

static_assert(glyph_picture - first_unit_picture == unit_count, "one picture a unit");

void unit_picture_name(int16_t unit, char *name) {
    std::snprintf(name, 16, "%s", picture_names[first_unit_picture + unit]);
}

void load_unit_picture() {
    char name[16];
    unit_picture_name(cube_state.unit, name);
    load_picture(name, sprite_sheet, picture_palette);
    tint_unit_palette(picture_palette);
    if (high_contrast) raise_unit_contrast(sprite_sheet, picture_palette);
}

void raise_unit_contrast(const uint8_t *sheet, uint8_t *palette) {
    // The colours each sprite shows, read from the sprites themselves; a
    // tinted colour the lit sprite does not show counts as dark.
    bool lit[256] = {}, dark[256] = {};
    for (int y = 0; y < sprite_side; ++y)
        for (int x = 0; x < sprite_side; ++x) {
            uint8_t a = sheet[y * screen_width + x], b = sheet[y * screen_width + x + sprite_side];
            if (a) lit[a] = true;
            if (b) dark[b] = true;
        }
    for (int entry = 16; entry < 128; ++entry) dark[entry] = dark[entry] || !lit[entry];
    raise_contrast(palette, lit, dark);
}

void tint_unit_palette(uint8_t *palette) {
    int16_t factor[3];
    factor[0] = random_below(255);  // 0-254: the full 255 is never drawn for red
    factor[1] = random_below(256);
    factor[2] = random_below(256);
    // A board that would come out dark gets one strong component.
    if (factor[0] < 128 && factor[1] < 128 && factor[2] < 128) {
        int16_t which = random_below(3);
        factor[which] = static_cast<int16_t>(128 + random_below(128));
    }
    for (int entry = 16; entry < 128; ++entry) {
        uint8_t *colour = palette + entry * 3;
        int green = colour[1];
        for (int c = 0; c < 3; ++c) colour[c] = static_cast<uint8_t>(green * factor[c] / 256);
    }
}
