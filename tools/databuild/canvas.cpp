/*
 * Draws shapes as palette indices into a picture, while the colours behind those indices are set
 * apart from them in the palette. Every shape ends in put_pixel, which drops what falls outside,
 * so callers may let shapes hang over an edge. Palette access has no such check: an index must lie
 * in 0-255. The shaded fills pick from a ramp of neighbouring entries through dithered_index, so
 * those entries must hold a blend before the picture is shown.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/lettering_colours.h"

void clear_picture(picture &pic) {
    std::memset(pic.pixels, 0, sizeof pic.pixels);
    std::memset(pic.palette, 0, sizeof pic.palette);
    // Must follow the palette wipe, which would turn these entries black again.
    set_lettering_entries(pic);
}

void set_lettering_entries(picture &pic) {
    for (const auto &e : lettering_colours) set_colour(pic, e.index, {e.red, e.green, e.blue});
}

static uint8_t component(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 63)); }

void set_colour(picture &pic, int index, rgb colour) {
    pic.palette[3 * index] = component(colour.r);
    pic.palette[3 * index + 1] = component(colour.g);
    pic.palette[3 * index + 2] = component(colour.b);
}

rgb colour_of(const picture &pic, int index) {
    return {pic.palette[3 * index], pic.palette[3 * index + 1], pic.palette[3 * index + 2]};
}

rgb mix(rgb a, rgb b, double t) {
    // Rounds to the nearest step: 0 to 63 at t 0.5 is 31.5 and gives 32. A t outside 0-1 runs past
    // the end colours, and set_colour then clamps the result.
    auto m = [t](int p, int q) { return static_cast<int>(std::lround(p + (q - p) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

void set_ramp(picture &pic, int first, int count, rgb from, rgb to) {
    // Dividing by count - 1 makes the last entry exactly the end colour: five entries use t 0,
    // 0.25, 0.5, 0.75 and 1. A single entry takes the first colour, which avoids 0 / 0.
    for (int i = 0; i < count; i++) set_colour(pic, first + i, mix(from, to, count > 1 ? i / double(count - 1) : 0.0));
}

void put_pixel(picture &pic, int x, int y, int colour) {
    if (x < 0 || y < 0 || x >= picture_w || y >= picture_h) return;
    pic.pixels[y * picture_w + x] = static_cast<uint8_t>(colour);
}

int pixel_at(const picture &pic, int x, int y) {
    if (x < 0 || y < 0 || x >= picture_w || y >= picture_h) return 0;
    return pic.pixels[y * picture_w + x];
}

void fill_rect(picture &pic, int x, int y, int w, int h, int colour) {
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++) put_pixel(pic, i, j, colour);
}

void frame_rect(picture &pic, int x, int y, int w, int h, int colour) {
    for (int i = x; i < x + w; i++) {
        put_pixel(pic, i, y, colour);
        put_pixel(pic, i, y + h - 1, colour);
    }
    for (int j = y; j < y + h; j++) {
        put_pixel(pic, x, j, colour);
        put_pixel(pic, x + w - 1, j, colour);
    }
}

void draw_line(picture &pic, int x0, int y0, int x1, int y1, int colour) {
    // Bresenham's line with dy kept negative, so one error term serves every direction. From (0,0)
    // to (3,1) err starts at 2 and the pixels are (0,0), (1,0), (2,1) and (3,1).
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
    for (;;) {
        put_pixel(pic, x0, y0, colour);
        if (x0 == x1 && y0 == y1) break;
        // Taken once for both tests, so that the x step's change to err cannot sway the y step;
        // both may happen in one round, a diagonal move.
        int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

void fill_disc(picture &pic, double cx, double cy, double radius, int colour) {
    for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; y++)
        for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; x++) {
            // Measures from the pixel's centre: a disc at 10, 10 with radius 1 covers pixels 9 and
            // 10 each way, a 2 x 2 block.
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= radius * radius) put_pixel(pic, x, y, colour);
        }
}

// 4 x 4 Bayer thresholds, 0-15.
static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int dithered_index(double value, int first, int count, int x, int y) {
    double v = std::clamp(value, 0.0, 1.0) * (count - 1);
    int base = static_cast<int>(v);
    double frac = v - base;
    // The fraction decides how many of 16 neighbouring pixels take the next entry. Value 0.3 over
    // 5 entries gives v 1.2, and 3.2 beats thresholds 0, 1 and 2, so 3 pixels in 16 step up. The
    // last entry has no next one.
    if (frac * 16.0 > bayer[y & 3][x & 3] + 0.5 && base < count - 1) base++;
    return first + base;
}

void fill_vertical_ramp(picture &pic, int x, int y, int w, int h, int first, int count) {
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            put_pixel(pic, x + i, y + j, dithered_index(h > 1 ? j / double(h - 1) : 0.0, first, count, x + i, y + j));
}

void shade_ball(picture &pic, double cx, double cy, double radius, int first, int count) {
    // Light from the upper left, towards the viewer.
    const double lx = -0.45, ly = -0.6, lz = 0.66;
    for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; y++)
        for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; x++) {
            // Offsets in units of the radius, so that dx, dy and dz below form the unit normal of
            // the sphere at this pixel.
            double dx = (x + 0.5 - cx) / radius, dy = (y + 0.5 - cy) / radius;
            double d2 = dx * dx + dy * dy;
            if (d2 > 1.0) continue;
            double dz = std::sqrt(1.0 - d2);
            double diffuse = std::max(0.0, dx * lx + dy * ly + dz * lz);
            double hz = 2 * diffuse * dz - lz;  // reflected light towards the eye
            double shine = std::pow(std::max(0.0, hz), 18.0);
            // Can pass 1 near the highlight, about 1.2 at its peak; dithered_index clamps it to
            // the lightest entry.
            double v = 0.12 + 0.7 * diffuse + 0.45 * shine;
            put_pixel(pic, x, y, dithered_index(v, first, count, x, y));
        }
}

uint32_t next_scatter(uint32_t &state) {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat soonest, the lowest merely alternating, so they are
    // dropped; results are 24 bits wide.
    return state >> 8;
}
