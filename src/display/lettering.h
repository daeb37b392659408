// Proportional lower-case text and two sizes of digits from the glyph sheet.
#pragma once

#include <cstdint>

extern const uint8_t letter_widths[26];
extern const uint8_t digit_widths[10];

void load_glyph_sheet();
int32_t glyph_offset(char c);
void draw_glyph(char c, int16_t x, int16_t y, uint8_t *buffer);
void draw_text(const char *text, int16_t x, int16_t y, uint8_t *buffer);
void clear_cell(int16_t x, int16_t y, uint8_t *buffer);
void clear_cells(int16_t count, int16_t y, uint8_t *buffer);
void fill_band(uint8_t colour, int16_t x, int16_t y, int16_t cells, uint8_t *buffer);
void draw_big_digit(int16_t digit, int16_t x, int16_t y, uint8_t *buffer);
void draw_number(int32_t value, int16_t x, int16_t y, uint8_t *buffer);
void clear_small_digit(int16_t x, int16_t y, uint8_t *buffer);
void draw_small_digit(int16_t x, int16_t y, int16_t digit, uint8_t *buffer);
void draw_counter(int16_t value, int16_t x, int16_t y, uint8_t *buffer);
void draw_level_counter(int16_t value, uint8_t *buffer);
void draw_time_counter(int16_t value, uint8_t *buffer);
