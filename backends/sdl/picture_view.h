// Where the 320 x 200 picture sits in the window: 4:3 (the VGA's non-square
// pixels), centred between black bars, and how window points map back to the
// mouse driver's units.
#pragma once

#include <cstdint>

#include "colour_widening.h"

struct view_rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The largest 4:3 rectangle centred in a window of w x h.
view_rect picture_rect(int window_w, int window_h);
// The first window size: the largest 320n x 240n within about 80 % of the
// desktop, at least 320 x 240.
void first_window_size(int desktop_w, int desktop_h, int *w, int *h);
bool inside_rect(const view_rect &r, int x, int y);
// A window point to mouse units: x 0..639 (two a pixel column), y 0..199,
// clamped, so the bars map to the nearest edge.
void window_to_mouse(const view_rect &r, int x, int y, int16_t *mouse_x, int16_t *mouse_y);
// The window pixel at the middle of where a mouse position shows: it maps
// back to the same position whenever the picture is at least 640 x 200.
void mouse_to_window(const view_rect &r, int mouse_x, int mouse_y, int *x, int *y);

// Scaling one axis: nearest-neighbour up to the next whole multiple of the
// source, then linear down to the destination, so every source pixel covers
// the same number of whole destination pixels give or take a blended edge.
// Destination pixel d shows source pixel first[d], mixed with the next one
// by weight[d] / 256. When every source pixel shows as the same number of
// whole pixels, that number is whole (else 0). The mixed pixels, in order,
// are mixed[0 .. mixes - 1]; mixes_before[d] counts those left of d.
struct axis_plan {
    int size = 0;
    int16_t first[4096];
    uint16_t weight[4096];
    int whole = 0;
    int mixes = 0;
    int16_t mixed[4096];
    int16_t mixes_before[4096];
};
constexpr int max_view_size = 4096;
void plan_axis(int source, int destination, axis_plan &plan);

// Draws destination columns dx0..dx1 - 1 and rows dy0..dy1 - 1 of the scaled
// 320 x 200 frame through the colour lookup (32-bit pixels, 8 bits a
// channel) into pixels, whose row 0 / column 0 is the picture's top left.
// Rows that show one source row unmixed are copied whole and runs of
// columns are filled with one colour, so a whole-multiple scale blends
// nothing; blending takes four pixels at a time where SSE2 is there.
// Only the given span is written: drawing just the picture, or just what
// changed, is the caller's choice of span.
void render_view(const uint8_t *frame, const uint32_t *lookup, const axis_plan &across, const axis_plan &down, int dx0,
                 int dx1, int dy0, int dy1, uint8_t *pixels, int pitch);
// The same picture without SSE2: what other machines run, and what the
// SSE2 drawing is checked against.
void render_view_plain(const uint8_t *frame, const uint32_t *lookup, const axis_plan &across, const axis_plan &down,
                       int dx0, int dx1, int dy0, int dy1, uint8_t *pixels, int pitch);
// The destination span that source pixels s0..s1 - 1 show in (a blended
// pixel counts for both of its sources).
void destination_span(const axis_plan &plan, int s0, int s1, int *d0, int *d1);
