#include "display/buffers.h"

uint8_t work_picture[picture_size];
uint8_t picture_palette[palette_size];
uint8_t board_palette[palette_size];
uint8_t lit_image[picture_size];
uint8_t unlit_image[picture_size];
uint8_t glyph_sheet[picture_size];
uint8_t glyph_palette[palette_size];
