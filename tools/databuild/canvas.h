// One picture being made: 320 x 200 palette indices and a 256-colour
// palette in the display's 0-63 range, and the drawing the pictures use.
#pragma once

#include <cstdint>
#include <string>

constexpr int picture_w = 320;
constexpr int picture_h = 200;
constexpr int picture_size = picture_w * picture_h;

struct rgb {
    int r, g, b;  // 0-63
};

struct picture {
    uint8_t pixels[picture_size];
    uint8_t palette[768];  // red, green, blue per entry, 0-63
};

void clear_picture(picture &pic);
// Entries 0, 1, 2 and 15 as the game sets them before it letters a screen.
void set_lettering_entries(picture &pic);
void set_colour(picture &pic, int index, rgb colour);
rgb colour_of(const picture &pic, int index);
// count entries from first, blending from one colour to the other.
void set_ramp(picture &pic, int first, int count, rgb from, rgb to);
rgb mix(rgb a, rgb b, double t);

void put_pixel(picture &pic, int x, int y, int colour);
int pixel_at(const picture &pic, int x, int y);
void fill_rect(picture &pic, int x, int y, int w, int h, int colour);
void frame_rect(picture &pic, int x, int y, int w, int h, int colour);
void draw_line(picture &pic, int x0, int y0, int x1, int y1, int colour);
void fill_disc(picture &pic, double cx, double cy, double radius, int colour);

// A value 0-1 spread over count entries from first, ordered-dithered by
// position so that smooth shading needs few entries.
int dithered_index(double value, int first, int count, int x, int y);
// Rows top to bottom blend over the ramp at first (count entries).
void fill_vertical_ramp(picture &pic, int x, int y, int w, int h, int first, int count);
// A lit ball: the ramp at first holds dark to light.
void shade_ball(picture &pic, double cx, double cy, double radius, int first, int count);

// A small deterministic generator for the few scattered details (stars).
uint32_t next_scatter(uint32_t &state);
