#include "flat/board_drawing.h"

#include <cstring>

#include "display/buffers.h"
#include "display/draw.h"
#include "display/lettering.h"
#include "display/press_count.h"
#include "display/screens.h"
#include "flat/board.h"
#include "input/mouse.h"
#include "platform/pc.h"
#include "state/game_state.h"

namespace {

int16_t cell_x(int16_t col) { return static_cast<int16_t>(flat_board.left + col * flat_board.cell_w); }
int16_t cell_y(int16_t row) { return static_cast<int16_t>(flat_board.top + row * flat_board.cell_h); }

}  // namespace

void draw_cell_lit(int16_t col, int16_t row, uint8_t *destination) {
    copy_lit_block(cell_x(col), cell_y(row), flat_board.cell_w, flat_board.cell_h, destination);
}

void draw_cell_dark(int16_t col, int16_t row, uint8_t *destination) {
    copy_unlit_block(cell_x(col), cell_y(row), flat_board.cell_w, flat_board.cell_h, destination);
}

void draw_flat_board() {
    const flat_board_record &b = flat_board;
    clear_buffer(work_picture);
    // Each cell gets the ring of pixels just outside it; the cells drawn next
    // cover the rings between them, leaving one outline round the board.
    for (int16_t col = 0; col < b.cols; ++col)
        for (int16_t row = 0; row < b.rows; ++row)
            if (b.shape[col][row] != hole)
                draw_frame(static_cast<int16_t>(cell_x(col) - 1), static_cast<int16_t>(cell_y(row) - 1),
                           static_cast<int16_t>(b.cell_w + 1), static_cast<int16_t>(b.cell_h + 1), 15);
    for (int16_t col = 0; col < b.cols; ++col)
        for (int16_t row = 0; row < b.rows; ++row) {
            if (b.shape[col][row] == hole) continue;
            if (b.lit[col][row] == 1)
                draw_cell_lit(col, row, work_picture);
            else
                draw_cell_dark(col, row, work_picture);
        }
    draw_level_counter(static_cast<int16_t>(level + 1), work_picture);
    draw_press_count(work_picture);
    hide_pointer();
    copy_to_screen(work_picture);
    show_pointer();
}

void clear_buffer(uint8_t *buffer) { std::memset(buffer, 0, picture_size); }

void clear_unlit_image() { clear_buffer(unlit_image); }

void clear_screen() {
    hide_pointer();
    clear_buffer(screen);
    show_pointer();
}
