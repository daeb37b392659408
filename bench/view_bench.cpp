// The desktop scaler: one whole frame into a window's pixels, the first
// scaler against the one the game uses, with SSE2 and without.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "picture_view.h"
#include "reference_view.h"

namespace {

using render_function = void (*)(const uint8_t *, const uint32_t *, const axis_plan &, const axis_plan &, int, int, int,
                                 int, uint8_t *, int);

// The picture area of a window_w x window_h window, drawn whole each time
// into a buffer as wide as the window.
void view_frame(benchmark::State &state, render_function render, int window_w, int window_h) {
    std::mt19937 random(16);
    std::vector<uint8_t> frame(64000);
    for (auto &p : frame) p = static_cast<uint8_t>(random() % 16);
    uint32_t lookup[256];
    for (auto &c : lookup) c = static_cast<uint32_t>(random()) & 0xFFFFFFu;
    view_rect r = picture_rect(window_w, window_h);
    auto across = std::make_unique<axis_plan>(), down = std::make_unique<axis_plan>();
    plan_axis(320, r.w, *across);
    plan_axis(200, r.h, *down);
    std::vector<uint32_t> window(static_cast<size_t>(window_w) * window_h);
    auto *origin = reinterpret_cast<uint8_t *>(window.data() + r.y * window_w + r.x);
    for (auto _ : state) {
        render(frame.data(), lookup, *across, *down, 0, r.w, 0, r.h, origin, window_w * 4);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * r.w * r.h * 4);
}

// The same, into pixels that another thread reads after every frame, as the
// X server reads a window's shared image: the lines to write are then in the
// other core's cache. Only the drawing is timed.
void view_frame_shared(benchmark::State &state, render_function render, int window_w, int window_h) {
    std::mt19937 random(16);
    std::vector<uint8_t> frame(64000);
    for (auto &p : frame) p = static_cast<uint8_t>(random() % 16);
    uint32_t lookup[256];
    for (auto &c : lookup) c = static_cast<uint32_t>(random()) & 0xFFFFFFu;
    view_rect r = picture_rect(window_w, window_h);
    auto across = std::make_unique<axis_plan>(), down = std::make_unique<axis_plan>();
    plan_axis(320, r.w, *across);
    plan_axis(200, r.h, *down);
    const size_t bytes = static_cast<size_t>(window_w) * window_h * 4;
    std::vector<uint32_t> window(bytes / 4), server(bytes / 4);
    auto *origin = reinterpret_cast<uint8_t *>(window.data() + r.y * window_w + r.x);
    std::mutex lock;
    std::condition_variable turn;
    int drawn = 0, read = 0;
    bool done = false;
    std::thread reader([&] {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            turn.wait(hold, [&] { return done || drawn > read; });
            if (done) return;
            std::memcpy(server.data(), window.data(), bytes);
            ++read;
            turn.notify_all();
        }
    });
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        render(frame.data(), lookup, *across, *down, 0, r.w, 0, r.h, origin, window_w * 4);
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        std::unique_lock<std::mutex> hold(lock);
        ++drawn;
        turn.notify_all();
        turn.wait(hold, [&] { return read == drawn; });
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        done = true;
    }
    turn.notify_all();
    reader.join();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * r.w * r.h * 4);
}

BENCHMARK_CAPTURE(view_frame, reference_960x720, reference_render_view, 960, 720)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(view_frame, plain_960x720, render_view_plain, 960, 720)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(view_frame, fast_960x720, render_view, 960, 720)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(view_frame, reference_1280x960, reference_render_view, 1280, 960)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(view_frame, plain_1280x960, render_view_plain, 1280, 960)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(view_frame, fast_1280x960, render_view, 1280, 960)->Unit(benchmark::kMicrosecond);
// 2880 x 2160 of picture between bars.
BENCHMARK_CAPTURE(view_frame, reference_3840x2160, reference_render_view, 3840, 2160)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(view_frame, plain_3840x2160, render_view_plain, 3840, 2160)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(view_frame, fast_3840x2160, render_view, 3840, 2160)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(view_frame_shared, fast_960x720, render_view, 960, 720)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(view_frame_shared, fast_1280x960, render_view, 1280, 960)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(view_frame_shared, fast_3840x2160, render_view, 3840, 2160)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
// Full screen on a 1920 x 1080 monitor: 1440 x 1080, 4.5 times across, so
// columns blend too.
BENCHMARK_CAPTURE(view_frame, reference_1920x1080, reference_render_view, 1920, 1080)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(view_frame, fast_1920x1080, render_view, 1920, 1080)->Unit(benchmark::kMicrosecond);
// A window whose scale blends on both axes.
BENCHMARK_CAPTURE(view_frame, reference_1000x750, reference_render_view, 1000, 750)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(view_frame, fast_1000x750, render_view, 1000, 750)->Unit(benchmark::kMicrosecond);

}  // namespace
