// The arrow that the mouse driver draws into the frame.
#pragma once

#include <cstdint>

// Draws the arrow with its tip at mouse units (x, y) into a 320 x 200 frame,
// the way the driver does in the 256-colour mode: colour 15 inside a colour-0
// outline, clipped at the edges.
void draw_pointer(int x_units, int y, uint8_t *frame);
// The frame rectangle the arrow covers at (x, y), clipped: columns x0..x1 - 1,
// rows y0..y1 - 1.
void pointer_box(int x_units, int y, int *x0, int *y0, int *x1, int *y1);
