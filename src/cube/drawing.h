// Drawing the cube board as a pile of sprites, and the picker that maps each
// screen pixel back to the cell drawn there.
#pragma once

#include <cstdint>

#include "input/pointer_keys.h"

constexpr int cell_id_count = 217;  // ids 1-216; 0 means no cell

// Entry n holds (i, j, k) of the n-th cell in drawing order.
extern int16_t cell_id_table[cell_id_count][3];

// The part of a sprite box that lies on the 320 x 200 area.
struct sprite_box {
    int16_t x, y;    // top-left corner on the screen
    int16_t w, h;    // 0 when nothing of the box is on the screen
    int16_t sx, sy;  // where that part starts in the sprite sheet
};
sprite_box clip_sprite_box(int16_t x, int16_t y, int16_t sheet_x);

// Pick buffer and id table for cube_state and the lit sprite's silhouette.
void build_pick_buffer();
// Recomposes the whole board in work_picture and shows it.
void draw_cube_board();
// The board, the time (when the timer is on) and the level in work_picture.
void compose_cube_board();
// The cells alone, in drawing order, into a buffer.
void draw_cube_cells(uint8_t *buffer);
// x in mouse units (two per pixel column), y in rows: the cell id there.
int16_t pick_cell(int16_t x, int16_t y);
// Where the arrows put the pointer on each cell that shows: the middle of
// what shows of it, in drawing order; the count.
int16_t find_cell_spots(aim_spot *spots);
// The arrows go from drawn cell to drawn cell of the pick buffer.
void aim_at_cube_cells();
// n presses of random cells; nothing is drawn.
void cube_random_presses(int16_t n);
