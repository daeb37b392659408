// The mouse driver's pointer: its show/hide counter and the arrow it draws.
#pragma once

#include <cstdint>

// Visible at 0; the reset leaves it at -1, every hide counts down, a show
// counts up but never past 0.
struct pointer_counter {
    int value = -1;
};

void reset_pointer(pointer_counter &p);
void show_pointer_count(pointer_counter &p);
void hide_pointer_count(pointer_counter &p);
bool pointer_visible(const pointer_counter &p);

// Draws the arrow with its tip at mouse units (x, y) into a 320 x 200 frame,
// the way the driver does in the 256-colour mode: colour 15 inside a colour-0
// outline, clipped at the edges.
void draw_pointer(int x_units, int y, uint8_t *frame);
// The frame rectangle the arrow covers at (x, y), clipped: columns x0..x1 - 1,
// rows y0..y1 - 1.
void pointer_box(int x_units, int y, int *x0, int *y0, int *x1, int *y1);
