#include "flat/press.h"

#include "flat/board.h"
#include "flat/board_drawing.h"
#include "flat/shapes.h"
#include "input/mouse.h"
#include "platform/pc.h"

void toggle_cell(int16_t col, int16_t row, int16_t redraw) {
    if (col < 0 || row < 0 || col >= flat_board.cols || row >= flat_board.rows) return;
    if (flat_board.shape[col][row] == hole) return;
    // The driver draws the pointer into the frame, so it is hidden while the
    // cell is copied straight onto the screen.
    if (flat_board.lit[col][row] == 1) {
        if (redraw) {
            hide_pointer();
            draw_cell_dark(col, row, screen);
            show_pointer();
        }
        flat_board.lit[col][row] = 0;
    } else {
        if (redraw) {
            hide_pointer();
            draw_cell_lit(col, row, screen);
            show_pointer();
        }
        flat_board.lit[col][row] = 1;
    }
}

void press_cell(int16_t col, int16_t row, int16_t s, int16_t redraw) {
    const int8_t *record = shape_table[s];
    for (int i = 0; i < 128; ++i) {
        int8_t dc = record[i];
        if (dc == shape_end) break;
        toggle_cell(static_cast<int16_t>(col + dc), static_cast<int16_t>(row + record[128 + i]), redraw);
    }
}
