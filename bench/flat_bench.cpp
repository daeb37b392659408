// Flat boards at their largest: 16 x 16 cells.
#include <benchmark/benchmark.h>

#include "display/buffers.h"
#include "flat/board.h"
#include "flat/board_colours.h"
#include "flat/board_drawing.h"
#include "flat/flat_play.h"
#include "flat/generators.h"
#include "flat/press.h"
#include "flat/shapes.h"
#include "input/mouse.h"
#include "platform/pc.h"
#include "state/game_state.h"
#include "state/random.h"
#include "virtual_pc.h"

namespace {

// The shipped shapes when they are built, else a plus on every id.
void load_shapes() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    if (read_shape_file(PELMORIX_DATA_DIR "/pelmorix.pcs") == 0) return;
    const int8_t plus[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (auto &record : shape_table) {
        for (int i = 0; i < 5; ++i) {
            record[i] = plus[i][0];
            record[128 + i] = plus[i][1];
        }
        record[5] = shape_end;
    }
}

// A seed whose kind 4 board at level 30 is 16 x 16: one of 15 shapes a cell.
uint16_t sixteen_seed() {
    static int seed = -1;
    if (seed >= 0) return static_cast<uint16_t>(seed);
    current_kind = 4;
    level = 30;
    for (seed = 0; seed < 65536; ++seed) {
        seed_random(static_cast<uint16_t>(seed));
        generate_flat_board();
        if (flat_board.cols == 16) break;
    }
    return static_cast<uint16_t>(seed);
}

void sixteen_board() {
    load_shapes();
    uint16_t seed = sixteen_seed();
    current_kind = 4;
    level = 30;
    seed_random(seed);
    generate_flat_board();
}

void start_pc() {
    vpc_start({}, {});
    detect_mouse();
    show_pointer();
}

void BM_flat_generate_16x16(benchmark::State &state) {
    sixteen_board();
    uint16_t seed = sixteen_seed();
    for (auto _ : state) {
        seed_random(seed);
        generate_flat_board();
        benchmark::DoNotOptimize(flat_board.shape[15][15]);
    }
}
BENCHMARK(BM_flat_generate_16x16);

// Hard difficulty: (level + 1) / 2 plus 256 presses, about 271.
void BM_flat_scramble_16x16_hard(benchmark::State &state) {
    sixteen_board();
    difficulty = 0;
    for (auto _ : state) {
        scramble_flat_board();
        benchmark::DoNotOptimize(flat_board.lit[0][0]);
    }
    difficulty = 2;
}
BENCHMARK(BM_flat_scramble_16x16_hard);

void BM_flat_colours_16x16(benchmark::State &state) {
    start_pc();
    sixteen_board();
    for (auto _ : state) {
        clear_unlit_image();
        set_board_colours();
        benchmark::DoNotOptimize(lit_image[64000 - 1]);
    }
}
BENCHMARK(BM_flat_colours_16x16);

void BM_flat_draw_16x16(benchmark::State &state) {
    start_pc();
    sixteen_board();
    clear_unlit_image();
    set_board_colours();
    for (auto _ : state) {
        draw_flat_board();
        benchmark::DoNotOptimize(screen[100 * 320 + 160]);
    }
}
BENCHMARK(BM_flat_draw_16x16);

// One click's press: every toggled cell copied to the screen with the
// pointer hidden around it.
void BM_flat_press_with_redraw(benchmark::State &state) {
    start_pc();
    sixteen_board();
    clear_unlit_image();
    set_board_colours();
    int64_t presses = 0;
    for (auto _ : state) {
        press_cell(7, 7, flat_board.shape[7][7], 1);
        // The virtual PC keeps a trace line for every pointer change.
        if (++presses % 4096 == 0) {
            state.PauseTiming();
            start_pc();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_flat_press_with_redraw);

}  // namespace
