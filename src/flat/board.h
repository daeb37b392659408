// The flat board that every flat puzzle is played on: a grid of cells, each
// carrying a shape id and a lit flag, indexed [column][row].
#pragma once

#include <cstdint>

// A grid position that is no cell of the board.
constexpr int8_t hole = 127;

constexpr int grid_columns = 60;
constexpr int grid_rows = 50;

struct flat_board_record {
    int16_t cols;    // columns, along x
    int16_t rows;    // rows, along y
    int16_t left;    // screen x of the left edge of column 0
    int16_t top;     // screen y of the top edge of row 0
    int16_t cell_w;  // cell width in pixels
    int16_t cell_h;  // cell height in pixels
    int8_t shape[grid_columns][grid_rows];
    uint8_t lit[grid_columns][grid_rows];
};

extern flat_board_record flat_board;
