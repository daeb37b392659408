// Presenting: the PC's last frame with the driver's arrow, scaled into the
// window, only the part that changed when the colours did not.
#include "present.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "desktop.h"
#include "pc_model.h"
#include "pointer.h"

picture_side *const ps = new picture_side;

void size_view() {
    ps->surface = SDL_GetWindowSurface(ps->window);
    SDL_GetWindowSize(ps->window, &ps->points_w, &ps->points_h);
    if (!ps->surface) return;
    ps->view = picture_rect(ps->surface->w, ps->surface->h);
    ps->view.w = std::min(ps->view.w, max_view_size);
    ps->view.h = std::min(ps->view.h, max_view_size);
    plan_axis(320, ps->view.w, ps->across);
    plan_axis(200, ps->view.h, ps->down);
    if (ps->canvas) SDL_FreeSurface(ps->canvas);
    ps->canvas = nullptr;
    if (ps->surface->format->BytesPerPixel != 4)
        ps->canvas = SDL_CreateRGBSurfaceWithFormat(0, ps->view.w, ps->view.h, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_FillRect(ps->surface, nullptr, SDL_MapRGB(ps->surface->format, 0, 0, 0));
    ps->redraw_all = true;
    ps->send_all = true;
}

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
        if (std::memcmp(ps->composed + y * 320, ps->presented + y * 320, 320) != 0) {
            if (top < 0) top = y;
            bottom = y;
        }
    }
    if (top < 0) return false;
    int left = 320, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const uint8_t *a = ps->composed + y * 320, *b = ps->presented + y * 320;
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
    if (!ps->surface) return;
    int64_t started = thread_cpu_us();
    std::memcpy(ps->composed, ps->frame, sizeof ps->composed);
    int16_t px, py;
    pc_pointer_position(&px, &py);
    if (ps->pointer_shown) draw_pointer(px, py, ps->composed);

    if (ps->mask != ps->lookup_mask || std::memcmp(ps->colours, ps->lookup_colours, 768) != 0) {
        SDL_PixelFormat *format = ps->canvas ? ps->canvas->format : ps->surface->format;
        for (int i = 0; i < 256; ++i) {
            const uint8_t *c = ps->colours + 3 * (i & ps->mask);
            ps->lookup[i] = SDL_MapRGB(format, widen_component(c[0]), widen_component(c[1]), widen_component(c[2]));
        }
        std::memcpy(ps->lookup_colours, ps->colours, 768);
        ps->lookup_mask = ps->mask;
        ps->redraw_all = true;
    }

    int dx0 = 0, dy0 = 0, dx1 = ps->view.w, dy1 = ps->view.h;
    if (!ps->redraw_all) {
        int x0, y0, x1, y1;
        if (!changed_box(&x0, &y0, &x1, &y1)) return;
        destination_span(ps->across, x0, x1, &dx0, &dx1);
        destination_span(ps->down, y0, y1, &dy0, &dy1);
    }
    SDL_Surface *target = ps->canvas ? ps->canvas : ps->surface;
    int ox = ps->canvas ? 0 : ps->view.x, oy = ps->canvas ? 0 : ps->view.y;
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    auto *origin = static_cast<uint8_t *>(target->pixels) + static_cast<std::ptrdiff_t>(oy) * target->pitch + ox * 4;
    render_view(ps->composed, ps->lookup, ps->across, ps->down, dx0, dx1, dy0, dy1, origin, target->pitch);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_Rect dirty{ps->view.x + dx0, ps->view.y + dy0, dx1 - dx0, dy1 - dy0};
    if (ps->canvas) {
        SDL_Rect from{dx0, dy0, dx1 - dx0, dy1 - dy0};
        SDL_Rect to = dirty;
        SDL_BlitSurface(ps->canvas, &from, ps->surface, &to);
    }
    // Only the picture goes to the server, unless the bars must go too.
    if (ps->send_all)
        SDL_UpdateWindowSurface(ps->window);
    else
        SDL_UpdateWindowSurfaceRects(ps->window, &dirty, 1);
    ps->send_all = false;
    std::memcpy(ps->presented, ps->composed, sizeof ps->presented);
    int64_t spent = thread_cpu_us() - started;
    ps->presents[ps->redraw_all ? 1 : 0] += 1;
    ps->present_us[ps->redraw_all ? 1 : 0] += spent;
    ps->longest_present_us = std::max(ps->longest_present_us, spent);
    if (ps->redraw_all) ++ps->whole_costs[std::min<int64_t>(spent / 10, 999)];
    ps->redraw_all = false;

    if (!ps->presented_once) {
        ps->presented_once = true;
        if (ps->report_timing) {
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
    if (!ps->graphics) return;
    bool fresh = false;
    {
        std::lock_guard<std::mutex> hold(pc_host->lock);
        if (pc_host->frame_serial != ps->frame_seen) {
            ps->frame_seen = pc_host->frame_serial;
            std::memcpy(ps->frame, pc_host->frame, sizeof ps->frame);
            std::memcpy(ps->colours, pc_host->colours, sizeof ps->colours);
            ps->mask = pc_host->mask;
            ps->pointer_shown = pc_host->pointer_shown;
            fresh = true;
        }
    }
    bool pointer_due = ps->pointer_moved && now_us() >= ps->pointer_due;
    if (!fresh && !pointer_due && !ps->redraw_all) return;
    ps->pointer_moved = false;
    present();
}

void report_presents() {
    if (!ps->report_timing) return;
    for (int whole = 1; whole >= 0; --whole)
        std::fprintf(stderr, "pelmorix: %lld %s presents, %lld us of CPU each on average\n",
                     static_cast<long long>(ps->presents[whole]), whole ? "whole" : "partial",
                     static_cast<long long>(ps->presents[whole] ? ps->present_us[whole] / ps->presents[whole] : 0));
    if (ps->presents[1]) {
        int64_t passed = 0, step = 0;
        while (step < 999 && 2 * (passed + ps->whole_costs[step]) < ps->presents[1]) passed += ps->whole_costs[step++];
        std::fprintf(stderr, "pelmorix: median whole present %lld us of CPU\n", static_cast<long long>(step * 10 + 5));
    }
    std::fprintf(stderr, "pelmorix: longest present %lld us of CPU\n", static_cast<long long>(ps->longest_present_us));
}
