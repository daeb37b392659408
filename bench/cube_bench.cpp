// The cube board's redraw and pick buffer on a size-5 board (125 sprites).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "cube/drawing.h"
#include "cube/model.h"
#include "display/buffers.h"
#include "pictures/archive.h"
#include "state/game_state.h"
#include "state/random.h"
#include "virtual_pc.h"

namespace {

// Unit 4 (size 5) from the game's archive when it has been built, else a
// sheet whose sprites are solid squares.
void set_up_size_5_board() {
    static uint8_t palette[palette_size];
    std::string archive = std::string(PELMORIX_DATA_DIR) + "/pelmorix.img";
    if (read_picture(archive.c_str(), "unit8.lbm", sprite_sheet, palette) != picture_ok) {
        std::memset(sprite_sheet, 0, picture_size);
        for (int y = 0; y < 40; ++y) std::memset(sprite_sheet + y * 320, 20 + y, 80);
    }
    cube_state.size = 5;
    cube_state.unit = 4;
    cube_reset(26);
    seed_random(1);
    cube_random_presses(31);
    timer_on = 1;
}

void compose_board(benchmark::State &state) {
    set_up_size_5_board();
    for (auto _ : state) {
        compose_cube_board();
        benchmark::DoNotOptimize(work_picture[picture_size / 2]);
    }
}
BENCHMARK(compose_board)->Unit(benchmark::kMicrosecond);

// The same with the copy to the screen; the headless PC's retrace waits
// poll a virtual clock, so this adds their polling, not real frames.
void draw_board(benchmark::State &state) {
    set_up_size_5_board();
    vpc_options endless;
    endless.limit_us = int64_t{1} << 60;
    vpc_start(endless, {});
    for (auto _ : state) draw_cube_board();
}
BENCHMARK(draw_board)->Unit(benchmark::kMicrosecond);

void build_pick_buffer_size_5(benchmark::State &state) {
    set_up_size_5_board();
    for (auto _ : state) {
        build_pick_buffer();
        benchmark::DoNotOptimize(pick_buffer[picture_size / 2]);
    }
}
BENCHMARK(build_pick_buffer_size_5)->Unit(benchmark::kMicrosecond);

}  // namespace
