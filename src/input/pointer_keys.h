// The keyboard's way to the pointer: an arrow puts it on the next thing to
// click on the screen shown, Enter and Space click the left button where it
// is. Each screen says what its arrows aim at; the rule is the same on every
// host, so a record of keys plays back exactly.
#pragma once

#include <cstdint>

// The arrows' scan codes (extended keys: 0, then the code).
constexpr int16_t scan_up = 72, scan_down = 80, scan_left = 75, scan_right = 77;

// aim_letters: the name entry, where the arrows choose letters and never
// move the pointer.
enum aim_kind : int16_t { aim_none, aim_grid, aim_choices, aim_cells, aim_letters };

constexpr int aim_spot_limit = 216;

// A place an arrow can put the pointer on, in mouse units (x 0-639, y 0-199).
// A choice also has its rectangle (the borders lie outside it); a cell has
// its id in the cell map.
struct aim_spot {
    int16_t x, y;
    int16_t x1, y1, x2, y2;
    int16_t id;
};

struct pointer_aim {
    int16_t kind;
    // aim_grid: every place of a grid of cells, in pixels.
    int16_t left, top, cell_w, cell_h, cols, rows;
    // aim_choices and aim_cells.
    int16_t count;
    aim_spot spots[aim_spot_limit];
    // aim_cells: 320 x 200 cell ids, 0 where no cell is drawn.
    const uint8_t *cell_map;
};

extern pointer_aim key_aim;

// What the screen shown now offers the arrows.
void aim_nowhere();
void aim_at_grid(int16_t left, int16_t top, int16_t cell_w, int16_t cell_h, int16_t cols, int16_t rows);
void aim_at_choices(const aim_spot *spots, int16_t count);
void aim_at_cells(const aim_spot *spots, int16_t count, const uint8_t *cell_map);
void aim_at_letters();

// Where an arrow takes the pointer from (x, y): 1 and the place, or 0 when
// it stays.
int16_t arrow_target(const pointer_aim *aim, int16_t scan, int16_t x, int16_t y, int16_t *to_x, int16_t *to_y);

// A key that acts on the pointer (an arrow, Enter, Space): acted on, 1; any
// other key, 0.
int16_t take_pointer_key(int16_t code, int16_t extended);
// 1 while a click made with a key holds the left button down. The first look
// after the one that saw it down lets it go, 50 ms after.
int16_t key_click_held();
void end_key_click();
