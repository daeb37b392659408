// Presenting: the PC's last frame with the driver's arrow, scaled into the
// window, only the part that changed when the colours did not.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "desktop.h"
#include "pc.h"
#include "pointer.h"
#include "window.h"

namespace {

// What presenting costs this thread, whatever else the machine runs.
int64_t thread_cpu_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// The bounding box of what changed between the presented and the composed
// frame; false when nothing did.
bool changed_box(int *x0, int *y0, int *x1, int *y1) {
    int top = -1, bottom = -1;
    for (int y = 0; y < 200; ++y) {
        if (std::memcmp(ws->composed + y * 320, ws->presented + y * 320, 320) != 0) {
            if (top < 0) top = y;
            bottom = y;
        }
    }
    if (top < 0) return false;
    int left = 320, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const uint8_t *a = ws->composed + y * 320, *b = ws->presented + y * 320;
        for (int x = 0; x < left; ++x)
            if (a[x] != b[x]) {
                left = x;
                break;
            }
        for (int x = 319; x > right; --x)
            if (a[x] != b[x]) {
                right = x;
                break;
            }
    }
    *x0 = left;
    *y0 = top;
    *x1 = right + 1;
    *y1 = bottom + 1;
    return true;
}

void present() {
    if (!ws->surface) return;
    int64_t started = thread_cpu_us();
    std::memcpy(ws->composed, ws->frame, sizeof ws->composed);
    int16_t px, py;
    pc_pointer_position(&px, &py);
    if (ws->pointer_shown) draw_pointer(px, py, ws->composed);

    if (ws->mask != ws->lookup_mask || std::memcmp(ws->colours, ws->lookup_colours, 768) != 0) {
        SDL_PixelFormat *format = ws->canvas ? ws->canvas->format : ws->surface->format;
        for (int i = 0; i < 256; ++i) {
            const uint8_t *c = ws->colours + 3 * (i & ws->mask);
            ws->lookup[i] = SDL_MapRGB(format, widen_component(c[0]), widen_component(c[1]), widen_component(c[2]));
        }
        std::memcpy(ws->lookup_colours, ws->colours, 768);
        ws->lookup_mask = ws->mask;
        ws->redraw_all = true;
    }

    int dx0 = 0, dy0 = 0, dx1 = ws->view.w, dy1 = ws->view.h;
    if (!ws->redraw_all) {
        int x0, y0, x1, y1;
        if (!changed_box(&x0, &y0, &x1, &y1)) return;
        destination_span(ws->across, x0, x1, &dx0, &dx1);
        destination_span(ws->down, y0, y1, &dy0, &dy1);
    }
    SDL_Surface *target = ws->canvas ? ws->canvas : ws->surface;
    int ox = ws->canvas ? 0 : ws->view.x, oy = ws->canvas ? 0 : ws->view.y;
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    auto *origin = static_cast<uint8_t *>(target->pixels) + static_cast<std::ptrdiff_t>(oy) * target->pitch + ox * 4;
    render_view(ws->composed, ws->lookup, ws->across, ws->down, dx0, dx1, dy0, dy1, origin, target->pitch);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_Rect dirty{ws->view.x + dx0, ws->view.y + dy0, dx1 - dx0, dy1 - dy0};
    if (ws->canvas) {
        SDL_Rect from{dx0, dy0, dx1 - dx0, dy1 - dy0};
        SDL_Rect to = dirty;
        SDL_BlitSurface(ws->canvas, &from, ws->surface, &to);
    }
    // Only the picture goes to the server, unless the bars must go too.
    if (ws->send_all)
        SDL_UpdateWindowSurface(ws->window);
    else
        SDL_UpdateWindowSurfaceRects(ws->window, &dirty, 1);
    ws->send_all = false;
    std::memcpy(ws->presented, ws->composed, sizeof ws->presented);
    int64_t spent = thread_cpu_us() - started;
    ws->presents[ws->redraw_all ? 1 : 0] += 1;
    ws->present_us[ws->redraw_all ? 1 : 0] += spent;
    ws->longest_present_us = std::max(ws->longest_present_us, spent);
    if (ws->redraw_all) ++ws->whole_costs[std::min<int64_t>(spent / 10, 999)];
    ws->redraw_all = false;

    if (!ws->presented_once) {
        ws->presented_once = true;
        if (ws->report_timing) {
            auto epoch = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
            std::fprintf(stderr, "pelmorix: first frame at %lld us since the epoch, %lld us after start\n",
                         static_cast<long long>(epoch), static_cast<long long>(now_us()));
        }
    }
}

}  // namespace

void present_if_due() {
    if (!ws->graphics) return;
    bool fresh = false;
    {
        std::lock_guard<std::mutex> hold(pc_host->lock);
        if (pc_host->frame_serial != ws->frame_seen) {
            ws->frame_seen = pc_host->frame_serial;
            std::memcpy(ws->frame, pc_host->frame, sizeof ws->frame);
            std::memcpy(ws->colours, pc_host->colours, sizeof ws->colours);
            ws->mask = pc_host->mask;
            ws->pointer_shown = pc_host->pointer_shown;
            fresh = true;
        }
    }
    bool pointer_due = ws->pointer_moved && now_us() >= ws->pointer_due;
    if (!fresh && !pointer_due && !ws->redraw_all) return;
    ws->pointer_moved = false;
    present();
}

void report_presents() {
    if (!ws->report_timing) return;
    for (int whole = 1; whole >= 0; --whole)
        std::fprintf(stderr, "pelmorix: %lld %s presents, %lld us of CPU each on average\n",
                     static_cast<long long>(ws->presents[whole]), whole ? "whole" : "partial",
                     static_cast<long long>(ws->presents[whole] ? ws->present_us[whole] / ws->presents[whole] : 0));
    if (ws->presents[1]) {
        int64_t passed = 0, step = 0;
        while (step < 999 && 2 * (passed + ws->whole_costs[step]) < ws->presents[1]) passed += ws->whole_costs[step++];
        std::fprintf(stderr, "pelmorix: median whole present %lld us of CPU\n", static_cast<long long>(step * 10 + 5));
    }
    std::fprintf(stderr, "pelmorix: longest present %lld us of CPU\n", static_cast<long long>(ws->longest_present_us));
}
