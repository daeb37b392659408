// Shots: the screen as an 8-bit indexed PNG with the colour table as it stands.
#include <png.h>

#include <cstdio>

#include "colour_widening.h"
#include "pc_model.h"
#include "virtual_pc.h"

bool vpc_write_png(const std::string &path, const uint8_t *pixels, const uint8_t *colour_table, uint8_t mask) {
    // Opened as every output is: a pipe nobody reads is refused, not waited on.
    FILE *file = pc_open_output(path.c_str());
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, 320, 200, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    for (int i = 0; i < 256; ++i) {
        palette[i].red = widen_component(colour_table[3 * i]);
        palette[i].green = widen_component(colour_table[3 * i + 1]);
        palette[i].blue = widen_component(colour_table[3 * i + 2]);
    }
    png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    png_byte row[320];
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) row[x] = pixels[y * 320 + x] & mask;
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}
