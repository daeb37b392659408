#include "input/pointer_keys.h"

#include <cstdlib>

#include "platform/pc.h"

pointer_aim key_aim = {};

namespace {

// A key's click: none, down and not yet seen, seen down.
enum key_click_state : int16_t { click_none, click_pressed, click_seen };
int16_t key_click = click_none;

int16_t spot_under(const pointer_aim *aim, int16_t x, int16_t y) {
    if (aim->kind == aim_cells) {
        int id = aim->cell_map[x / 2 + 320 * y];
        if (id == 0) return -1;
        for (int16_t i = 0; i < aim->count; ++i)
            if (aim->spots[i].id == id) return i;
        return -1;
    }
    for (int16_t i = 0; i < aim->count; ++i) {
        const aim_spot &s = aim->spots[i];
        if (s.x1 < x && x < s.x2 && s.y1 < y && y < s.y2) return i;
    }
    return -1;
}

// Whether a spot's middle lies past the edge of the choice the pointer is on
// (skip), or past the pointer off every choice, on the arrow's side.
bool beyond(const pointer_aim *aim, const aim_spot &to, int16_t x, int16_t y, int16_t skip, int16_t scan) {
    int16_t x1 = x, y1 = y, x2 = x, y2 = y;
    if (skip >= 0) {
        const aim_spot &from = aim->spots[skip];
        x1 = from.x1;
        y1 = from.y1;
        x2 = from.x2;
        y2 = from.y2;
    }
    return scan == scan_up ? to.y < y1 : scan == scan_down ? to.y > y2 : scan == scan_left ? to.x < x1 : to.x > x2;
}

// The nearest spot but one (skip) from (x, y), in the arrow's direction
// within 45 degrees, or in any direction when scan is 0; -1 when there is
// none. Distances are on the screen. A cube's cells are measured in square
// pixels: a mouse unit is half a pixel across, so rows count twice. The menus
// are measured as the picture is shown, at 4:3, where a row is 1.2 columns
// tall (in tenths of a column: 5 a mouse unit, 12 a row); and where no choice
// lies within 45 degrees, the nearest whose middle lies past the choice on
// the arrow's side will do, so that every choice can be reached from every
// other.
int16_t nearest_spot(const pointer_aim *aim, int16_t x, int16_t y, int16_t skip, int16_t scan) {
    bool shown = aim->kind == aim_choices;
    int16_t best = -1, best_aside = -1;
    int32_t best_distance = 0, best_aside_distance = 0;
    for (int16_t i = 0; i < aim->count; ++i) {
        if (i == skip) continue;
        int32_t dx = aim->spots[i].x - x, dy = aim->spots[i].y - y;
        if (shown) {
            dx *= 5;
            dy *= 12;
        } else {
            dy *= 2;
        }
        int32_t along = scan == scan_up ? -dy : scan == scan_down ? dy : scan == scan_left ? -dx : dx;
        int32_t across = scan == scan_up || scan == scan_down ? dx : dy;
        int32_t distance = dx * dx + dy * dy;
        if (scan != 0 && (along <= 0 || std::abs(across) > along)) {
            if (shown && along > 0 && beyond(aim, aim->spots[i], x, y, skip, scan) &&
                (best_aside < 0 || distance < best_aside_distance)) {
                best_aside = i;
                best_aside_distance = distance;
            }
            continue;
        }
        if (best < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best >= 0 ? best : best_aside;
}

int16_t clamp_place(int16_t place, int16_t count) {
    if (place < 0) return 0;
    return place < count ? place : static_cast<int16_t>(count - 1);
}

// Every place of the grid counts, holes too; at an edge the pointer stays,
// and from off the grid the first arrow goes to the nearest place.
int16_t grid_target(const pointer_aim *aim, int16_t scan, int16_t x, int16_t y, int16_t *to_x, int16_t *to_y) {
    if (aim->cols <= 0 || aim->rows <= 0 || aim->cell_w <= 0 || aim->cell_h <= 0) return 0;
    auto px = static_cast<int16_t>(x / 2);
    // Off the grid a place is counted from the left or top edge even when
    // the pointer lies before it, so that clamping finds the nearest place.
    auto col = static_cast<int16_t>(px < aim->left ? -1 : (px - aim->left) / aim->cell_w);
    auto row = static_cast<int16_t>(y < aim->top ? -1 : (y - aim->top) / aim->cell_h);
    bool on_grid = col >= 0 && row >= 0 && col < aim->cols && row < aim->rows;
    if (!on_grid) {
        col = clamp_place(col, aim->cols);
        row = clamp_place(row, aim->rows);
    } else if (scan == scan_up) {
        --row;
    } else if (scan == scan_down) {
        ++row;
    } else if (scan == scan_left) {
        --col;
    } else if (scan == scan_right) {
        ++col;
    }
    if (col < 0 || row < 0 || col >= aim->cols || row >= aim->rows) return 0;
    *to_x = static_cast<int16_t>(2 * (aim->left + col * aim->cell_w + aim->cell_w / 2));
    *to_y = static_cast<int16_t>(aim->top + row * aim->cell_h + aim->cell_h / 2);
    return 1;
}

void set_spots(int16_t kind, const aim_spot *spots, int16_t count, const uint8_t *cell_map) {
    if (count > aim_spot_limit) count = aim_spot_limit;
    key_aim.kind = kind;
    key_aim.count = count;
    for (int16_t i = 0; i < count; ++i) key_aim.spots[i] = spots[i];
    key_aim.cell_map = cell_map;
}

}  // namespace

void aim_nowhere() {
    key_aim.kind = aim_none;
    key_aim.count = 0;
    key_aim.cell_map = nullptr;
}

void aim_at_grid(int16_t left, int16_t top, int16_t cell_w, int16_t cell_h, int16_t cols, int16_t rows) {
    aim_nowhere();
    key_aim.kind = aim_grid;
    key_aim.left = left;
    key_aim.top = top;
    key_aim.cell_w = cell_w;
    key_aim.cell_h = cell_h;
    key_aim.cols = cols;
    key_aim.rows = rows;
}

void aim_at_choices(const aim_spot *spots, int16_t count) { set_spots(aim_choices, spots, count, nullptr); }

void aim_at_cells(const aim_spot *spots, int16_t count, const uint8_t *cell_map) {
    set_spots(aim_cells, spots, count, cell_map);
}

void aim_at_letters() {
    aim_nowhere();
    key_aim.kind = aim_letters;
}

int16_t arrow_target(const pointer_aim *aim, int16_t scan, int16_t x, int16_t y, int16_t *to_x, int16_t *to_y) {
    if (x < 0 || x > 639 || y < 0 || y > 199) return 0;
    if (aim->kind == aim_grid) return grid_target(aim, scan, x, y, to_x, to_y);
    if (aim->kind != aim_choices && aim->kind != aim_cells) return 0;
    int16_t from = spot_under(aim, x, y), to;
    if (from >= 0)
        to = nearest_spot(aim, aim->spots[from].x, aim->spots[from].y, from, scan);
    else
        // Off every cell of a cube the first arrow goes to the nearest cell;
        // off every choice of a menu only one in its direction will do.
        to = nearest_spot(aim, x, y, -1, aim->kind == aim_cells ? 0 : scan);
    if (to < 0) return 0;
    *to_x = aim->spots[to].x;
    *to_y = aim->spots[to].y;
    return 1;
}

int16_t take_pointer_key(int16_t code, int16_t extended) {
    if (extended) {
        if (code != scan_up && code != scan_down && code != scan_left && code != scan_right) return 0;
        int16_t x = 0, y = 0, to_x, to_y;
        mouse_position(&x, &y);
        if (arrow_target(&key_aim, code, x, y, &to_x, &to_y) && (to_x != x || to_y != y))
            mouse_set_position(to_x, to_y);
        return 1;
    }
    if (code != 13 && code != ' ') return 0;
    // A key typed while its last click is still down is part of that click.
    if (key_click == click_none) key_click = click_pressed;
    return 1;
}

int16_t key_click_held() {
    if (key_click == click_none) return 0;
    key_click = click_seen;
    return 1;
}

void end_key_click() {
    if (key_click != click_seen) return;
    wait_ms(50);
    key_click = click_none;
}
