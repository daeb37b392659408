// The shape-table reader against any pelmorix.pcs, and the press rule with
// whatever offsets the file gives: the table must hold the file's pairs (255
// past its end), and presses on a board of any size may change only the lit
// flags of the board's own cells, each to 0 or 1, as often as the offsets
// reach it.
#include <cstdint>
#include <cstring>

#include "flat/board.h"
#include "flat/generators.h"
#include "flat/press.h"
#include "flat/shapes.h"
#include "fuzz_support.h"
#include "virtual_pc.h"

namespace {

// The ids the generators place.
int8_t placed_shape(int n) {
    static const int8_t ids[] = {2,  3,  16, 17, 18, 19, 52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62, 63,
                                 64, 65, 66, 67, 68, 69, 70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80, 81,
                                 82, 83, 84, 85, 86, 87, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120};
    return ids[n % static_cast<int>(sizeof ids)];
}

FUZZ_UNTRACED bool table_holds(const uint8_t *data, size_t size) {
    for (int s = 0; s < shape_count; ++s)
        for (int i = 0; i < 128; ++i) {
            size_t at = 256 * static_cast<size_t>(s) + 2 * static_cast<size_t>(i);
            if (shape_table[s][i] != static_cast<int8_t>(at < size ? data[at] : 255)) return false;
            if (shape_table[s][128 + i] != static_cast<int8_t>(at + 1 < size ? data[at + 1] : 255)) return false;
        }
    return true;
}

// The press rule counted out on a copy of the lit flags.
FUZZ_UNTRACED void model_press(uint8_t (*lit)[grid_rows], int col, int row, int s) {
    for (int i = 0; i < 128 && shape_table[s][i] != shape_end; ++i) {
        int c = col + shape_table[s][i], r = row + shape_table[s][128 + i];
        if (c < 0 || r < 0 || c >= flat_board.cols || r >= flat_board.rows) continue;
        if (flat_board.shape[c][r] == hole) continue;
        lit[c][r] = lit[c][r] == 1 ? 0 : 1;
    }
}

// Positions that are no cell keep their flag; cells hold 0 or 1.
FUZZ_UNTRACED bool only_cells_changed(const flat_board_record &before) {
    for (int c = 0; c < grid_columns; ++c)
        for (int r = 0; r < grid_rows; ++r) {
            bool cell = c < flat_board.cols && r < flat_board.rows && flat_board.shape[c][r] != hole;
            if (cell ? flat_board.lit[c][r] > 1 : flat_board.lit[c][r] != before.lit[c][r]) return false;
        }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::memset(shape_table, 0x5a, sizeof shape_table);
    FUZZ_REQUIRE(read_shape_file(input_path(data, size)) == 0);
    FUZZ_REQUIRE(table_holds(data, size));

    // A board of 1-16 by 1-16 cells with a few holes inside, sized from the
    // input so that every size comes up.
    uint8_t seed = size ? data[size / 2] : 0;
    reset_flat_board();
    flat_board.cols = static_cast<int16_t>(seed % 16 + 1);
    flat_board.rows = static_cast<int16_t>(seed / 16 + 1);
    flat_board.left = 0;
    flat_board.top = 0;
    flat_board.cell_w = 20;
    flat_board.cell_h = 12;
    for (int c = 0; c < flat_board.cols; ++c)
        for (int r = 0; r < flat_board.rows; ++r) {
            bool inner_hole = (c * 7 + r * 3 + seed) % 11 == 0;
            flat_board.shape[c][r] = inner_hole ? hole : placed_shape(c * 16 + r + seed);
            flat_board.lit[c][r] = 1;
        }
    static flat_board_record before;
    before = flat_board;
    static uint8_t expected[grid_columns][grid_rows];
    std::memcpy(expected, flat_board.lit, sizeof expected);

    // Eight presses spread over the board, the first one drawn.
    vpc_start({}, {});
    for (int k = 0; k < 8; ++k) {
        int c = (seed + 7 * k) % flat_board.cols, r = (seed / 3 + 5 * k) % flat_board.rows;
        if (flat_board.shape[c][r] == hole) continue;
        press_cell(static_cast<int16_t>(c), static_cast<int16_t>(r), flat_board.shape[c][r], k == 0 ? 1 : 0);
        model_press(expected, c, r, flat_board.shape[c][r]);
    }
    FUZZ_REQUIRE(std::memcmp(flat_board.shape, before.shape, sizeof before.shape) == 0);
    FUZZ_REQUIRE(std::memcmp(flat_board.lit, expected, sizeof expected) == 0);
    FUZZ_REQUIRE(only_cells_changed(before));
    return 0;
}
