#include "cube/drawing.h"

#include <cstring>

#include "cube/model.h"
#include "cube/unit_picture.h"
#include "display/buffers.h"
#include "display/draw.h"
#include "display/lettering.h"
#include "display/press_count.h"
#include "display/screens.h"
#include "input/pointer_keys.h"
#include "state/countdown.h"
#include "state/game_state.h"
#include "state/random.h"

int16_t cell_id_table[cell_id_count][3];

// The lowest cells of the small units reach below the last row, and the
// masked copies do not clip: every box is cut to the screen here first.
sprite_box clip_sprite_box(int16_t x, int16_t y, int16_t sheet_x) {
    sprite_box box{x, y, sprite_side, sprite_side, sheet_x, 0};
    if (box.x < 0) {
        box.w = static_cast<int16_t>(box.w + box.x);
        box.sx = static_cast<int16_t>(box.sx - box.x);
        box.x = 0;
    }
    if (box.y < 0) {
        box.h = static_cast<int16_t>(box.h + box.y);
        box.sy = static_cast<int16_t>(box.sy - box.y);
        box.y = 0;
    }
    if (box.w > screen_width - box.x) box.w = static_cast<int16_t>(screen_width - box.x);
    if (box.h > screen_height - box.y) box.h = static_cast<int16_t>(screen_height - box.y);
    if (box.w <= 0 || box.h <= 0) box.w = box.h = 0;
    return box;
}

void build_pick_buffer() {
    std::memset(pick_buffer, 0, sizeof pick_buffer);
    const unit_record &unit = unit_projection[cube_state.unit];
    int16_t n = cube_state.size;
    int id = 1;
    // Later cells stamp over earlier ones, as they are drawn over them.
    for (int16_t i = 0; i < n; ++i)
        for (int16_t j = 0; j < n; ++j)
            for (int16_t k = 0; k < n; ++k, ++id) {
                cell_id_table[id][0] = i;
                cell_id_table[id][1] = j;
                cell_id_table[id][2] = k;
                int16_t x, y;
                cell_position(unit, i, j, k, &x, &y);
                sprite_box box = clip_sprite_box(x, y, 0);
                if (box.h)
                    stamp_mask(static_cast<uint8_t>(id), box.x, box.y, box.w, box.h, box.sx, box.sy, sprite_sheet,
                               pick_buffer);
            }
}

void draw_cube_cells(uint8_t *buffer) {
    const unit_record &unit = unit_projection[cube_state.unit];
    int16_t n = cube_state.size;
    for (int16_t i = 0; i < n; ++i)
        for (int16_t j = 0; j < n; ++j)
            for (int16_t k = 0; k < n; ++k) {
                int16_t x, y;
                cell_position(unit, i, j, k, &x, &y);
                sprite_box box = clip_sprite_box(x, y, cube_state.lit[i][j][k] ? 0 : sprite_side);
                if (box.h) blit_masked(box.x, box.y, box.w, box.h, box.sx, box.sy, sprite_sheet, buffer);
            }
}

void compose_cube_board() {
    std::memset(work_picture, 0, sizeof work_picture);
    draw_cube_cells(work_picture);
    if (timer_on) draw_time_counter(time_left, work_picture);
    draw_press_count(work_picture);
    draw_level_counter(static_cast<int16_t>(level + 1), work_picture);
}

// The whole picture is composed off-screen and copied in one piece, so the
// screen never shows a half-drawn board.
void draw_cube_board() {
    compose_cube_board();
    update_picture(work_picture, picture_palette);
}

int16_t pick_cell(int16_t x, int16_t y) {
    int16_t column = static_cast<int16_t>(x / 2);
    if (column < 0 || column >= screen_width || y < 0 || y >= screen_height) return 0;
    return pick_buffer[column + screen_width * y];
}

int16_t find_cell_spots(aim_spot *spots) {
    static int32_t sum_x[cell_id_count], sum_y[cell_id_count], pixels[cell_id_count];
    static int16_t x0[cell_id_count], y0[cell_id_count], x1[cell_id_count], y1[cell_id_count];
    std::memset(pixels, 0, sizeof pixels);
    for (int16_t y = 0; y < screen_height; ++y)
        for (int16_t x = 0; x < screen_width; ++x) {
            int id = pick_buffer[x + screen_width * y];
            if (id == 0) continue;
            if (pixels[id]++ == 0) {
                sum_x[id] = sum_y[id] = 0;
                x0[id] = x1[id] = x;
                y0[id] = y1[id] = y;
            }
            sum_x[id] += x;
            sum_y[id] += y;
            if (x < x0[id]) x0[id] = x;
            if (x > x1[id]) x1[id] = x;
            y1[id] = y;
        }
    int16_t count = 0;
    int cells = cube_state.size * cube_state.size * cube_state.size;
    for (int id = 1; id <= cells && id < cell_id_count && count < aim_spot_limit; ++id) {
        if (pixels[id] == 0) continue;  // covered whole by later cells
        auto cx = static_cast<int16_t>(sum_x[id] / pixels[id]), cy = static_cast<int16_t>(sum_y[id] / pixels[id]);
        // The middle of an L-shaped remnant may lie on another cell: the
        // pixel of this one nearest to it stands in.
        if (pick_buffer[cx + screen_width * cy] != id) {
            int32_t best = -1;
            int16_t bx = cx, by = cy;
            for (int16_t y = y0[id]; y <= y1[id]; ++y)
                for (int16_t x = x0[id]; x <= x1[id]; ++x) {
                    if (pick_buffer[x + screen_width * y] != id) continue;
                    int32_t d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                    if (best < 0 || d < best) {
                        best = d;
                        bx = x;
                        by = y;
                    }
                }
            cx = bx;
            cy = by;
        }
        spots[count++] = {static_cast<int16_t>(2 * cx), cy, 0, 0, 0, 0, static_cast<int16_t>(id)};
    }
    return count;
}

void aim_at_cube_cells() {
    static aim_spot spots[aim_spot_limit];
    int16_t count = find_cell_spots(spots);
    aim_at_cells(spots, count, pick_buffer);
}

void cube_random_presses(int16_t n) {
    for (int16_t press = 0; press < n; ++press) {
        int16_t i = random_below(cube_state.size);
        int16_t j = random_below(cube_state.size);
        int16_t k = random_below(cube_state.size);
        cube_press(i, j, k);
    }
}
