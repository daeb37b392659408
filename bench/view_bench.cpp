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

// A frame of random colours and a window_w x window_h window's pixels with
// the picture area planned in it.
struct view_setup {
    std::vector<uint8_t> frame = std::vector<uint8_t>(64000);
    uint32_t lookup[256];
    view_rect r;
    std::unique_ptr<axis_plan> across = std::make_unique<axis_plan>(), down = std::make_unique<axis_plan>();
    int window_w;
    std::vector<uint32_t> window;

    view_setup(int w, int h) : r(picture_rect(w, h)), window_w(w), window(static_cast<size_t>(w) * h) {
        std::mt19937 random(16);
        for (auto &p : frame) p = static_cast<uint8_t>(random() % 16);
        for (auto &c : lookup) c = static_cast<uint32_t>(random()) & 0xFFFFFFu;
        plan_axis(320, r.w, *across);
        plan_axis(200, r.h, *down);
    }
    void draw(render_function render) {
        auto *origin = reinterpret_cast<uint8_t *>(window.data() + r.y * window_w + r.x);
        render(frame.data(), lookup, *across, *down, 0, r.w, 0, r.h, origin, window_w * 4);
    }
    int64_t bytes_drawn() const { return static_cast<int64_t>(r.w) * r.h * 4; }
};

// The picture area of a window_w x window_h window, drawn whole each time
// into a buffer as wide as the window.
void view_frame(benchmark::State &state, render_function render, int window_w, int window_h) {
    view_setup v(window_w, window_h);
    for (auto _ : state) {
        v.draw(render);
        benchmark::DoNotOptimize(v.window.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * v.bytes_drawn());
}

// The same, into pixels that another thread reads after every frame, as the
// X server reads a window's shared image: the lines to write are then in the
// other core's cache. Only the drawing is timed.
void view_frame_shared(benchmark::State &state, render_function render, int window_w, int window_h) {
    view_setup v(window_w, window_h);
    std::vector<uint32_t> server(v.window.size());
    std::mutex lock;
    std::condition_variable turn;
    int drawn = 0, read = 0;
    bool done = false;
    std::thread reader([&] {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            turn.wait(hold, [&] { return done || drawn > read; });
            if (done) return;
            std::memcpy(server.data(), v.window.data(), server.size() * 4);
            ++read;
            turn.notify_all();
        }
    });
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        v.draw(render);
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
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * v.bytes_drawn());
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
