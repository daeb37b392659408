#include "display/lettering.h"

#include "display/buffers.h"
#include "pictures/archive.h"
#include "pictures/catalogue.h"

const uint8_t letter_widths[26] = {7, 8, 8, 8, 8, 6, 8, 8, 3, 5, 8, 3, 13, 8, 9, 8, 8, 6, 6, 6, 8, 8, 13, 10, 9, 8};
const uint8_t digit_widths[10] = {8, 5, 8, 8, 8, 8, 10, 8, 10, 10};

namespace {

constexpr int glyph_size = 16;
constexpr int small_digit_size = 8;

inline int at(int x, int y) { return y * screen_width + x; }

void copy_cell(int32_t offset, int size, bool transparent, int16_t x, int16_t y, uint8_t *buffer) {
    for (int row = 0; row < size; ++row) {
        const uint8_t *from = glyph_sheet + offset + row * screen_width;
        uint8_t *to = buffer + at(x, y + row);
        for (int i = 0; i < size; ++i)
            if (!transparent || from[i]) to[i] = from[i];
    }
}

void clear_square(int size, int16_t x, int16_t y, uint8_t *buffer) {
    for (int row = 0; row < size; ++row)
        for (int i = 0; i < size; ++i) buffer[at(x + i, y + row)] = 0;
}

}  // namespace

void load_glyph_sheet() { load_picture(picture_names[glyph_picture], glyph_sheet, glyph_palette); }

// -1 for a character the sheet has no cell for: such a character draws
// nothing, so a stray byte in a name can never read outside the sheet.
int32_t glyph_offset(char c) {
    if (c >= 'a' && c <= 't') return 16 * (c - 'a');
    if (c >= 'u' && c <= 'z') return 5120 + 16 * (c - 'u');
    if (c == '_') return 5216;
    if (c >= '0' && c <= '9') return 5232 + 16 * (c - '0');
    return -1;
}

void draw_glyph(char c, int16_t x, int16_t y, uint8_t *buffer) {
    if (c == ' ') return;
    int32_t offset = glyph_offset(c);
    if (offset >= 0) copy_cell(offset, glyph_size, true, x, y, buffer);
}

void draw_text(const char *text, int16_t x, int16_t y, uint8_t *buffer) {
    for (; *text; ++text) {
        char c = *text;
        draw_glyph(c, x, y, buffer);
        int advance = (c >= 'a' && c <= 'z') ? letter_widths[c - 'a'] + 2 : 16;
        x = static_cast<int16_t>(x + advance);
    }
}

void clear_cell(int16_t x, int16_t y, uint8_t *buffer) { clear_square(glyph_size, x, y, buffer); }

void clear_cells(int16_t count, int16_t y, uint8_t *buffer) {
    for (int16_t i = 0; i < count; ++i) clear_cell(static_cast<int16_t>(16 * i), y, buffer);
}

void fill_band(uint8_t colour, int16_t x, int16_t y, int16_t cells, uint8_t *buffer) {
    for (int row = 0; row < 16; ++row)
        for (int i = 0; i < 16 * cells; ++i) buffer[at(x + i, y + row)] = colour;
}

void draw_big_digit(int16_t digit, int16_t x, int16_t y, uint8_t *buffer) {
    copy_cell(5232 + 16 * digit, glyph_size, false, x, y, buffer);
}

// Up to four digits without leading zeros. A negative value, which only an
// edited save file can hold, shows its digits without the sign.
void draw_number(int32_t value, int16_t x, int16_t y, uint8_t *buffer) {
    int32_t v = value % 10000;
    if (v < 0) v = -v;
    bool started = false;
    for (int32_t place = 1000; place >= 10; place /= 10) {
        int16_t digit = static_cast<int16_t>(v / place);
        v %= place;
        if (digit != 0 || started) {
            draw_big_digit(digit, x, y, buffer);
            x = static_cast<int16_t>(x + digit_widths[digit] + 2);
            started = true;
        }
    }
    draw_big_digit(static_cast<int16_t>(v), x, y, buffer);
}

void clear_small_digit(int16_t x, int16_t y, uint8_t *buffer) { clear_square(small_digit_size, x, y, buffer); }

void draw_small_digit(int16_t x, int16_t y, int16_t digit, uint8_t *buffer) {
    copy_cell(12800 + 8 * digit, small_digit_size, false, x, y, buffer);
}

// Three places at a pitch of 9. Values beyond the three places show as 999,
// values below 0 as 0.
void draw_counter(int16_t value, int16_t x, int16_t y, uint8_t *buffer) {
    if (value > 999) value = 999;
    if (value < 0) value = 0;
    int16_t h = static_cast<int16_t>(value / 100);
    int16_t t = static_cast<int16_t>(value % 100 / 10);
    if (h)
        draw_small_digit(x, y, h, buffer);
    else
        clear_small_digit(x, y, buffer);
    if (h || t)
        draw_small_digit(static_cast<int16_t>(x + 9), y, t, buffer);
    else
        clear_small_digit(static_cast<int16_t>(x + 9), y, buffer);
    draw_small_digit(static_cast<int16_t>(x + 18), y, static_cast<int16_t>(value % 10), buffer);
}

void draw_level_counter(int16_t value, uint8_t *buffer) { draw_counter(value, 8, 100, buffer); }

void draw_time_counter(int16_t value, uint8_t *buffer) { draw_counter(value, 8, 10, buffer); }
