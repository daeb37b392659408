// Pixel operations on 320 x 200 buffers. None of them clips: callers keep
// every pixel inside the buffer.
#pragma once

#include <cstdint>

void draw_hline(int16_t x, int16_t y, int16_t length, uint8_t colour);
void draw_vline(int16_t x, int16_t y, int16_t length, uint8_t colour);
void draw_frame(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t colour);
void fill_block(uint8_t *buffer, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t value);
void copy_block(int16_t x, int16_t y, int16_t w, int16_t h, const uint8_t *source, uint8_t *destination);
void copy_lit_block(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t *destination);
void copy_unlit_block(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t *destination);
void blit_masked(int16_t dx, int16_t dy, int16_t w, int16_t h, int16_t sx, int16_t sy, const uint8_t *source,
                 uint8_t *destination);
void stamp_mask(uint8_t value, int16_t dx, int16_t dy, int16_t w, int16_t h, int16_t sx, int16_t sy,
                const uint8_t *source, uint8_t *destination);
