// The window thread: the SDL window and its events, the picture presented at
// the retraces, and the speaker's audio device.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "desktop.h"
#include "picture_view.h"
#include "pointer.h"
#include "retrace_clock.h"

// Never deleted: std::exit destroys static objects but not this one, so a thread still running
// then keeps a valid object.
desktop *const pc = new desktop;
std::atomic<bool> quit_flag{false};
uint32_t wake_event = 0;

namespace {

using steady = std::chrono::steady_clock;
// Time zero for every now_us value. The clock is steady, so setting the system time moves no
// deadline.
const steady::time_point program_start = steady::now();

}  // namespace

int64_t now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - program_start).count();
}

// The inverse of now_us, to the microsecond.
steady::time_point time_at(int64_t us) { return program_start + std::chrono::microseconds(us); }

// The event carries nothing, and handle ignores it. Its arrival ends SDL_WaitEvent, after which
// the loop looks for a request and a new frame. SDL allows pushing events from any thread.
void wake_window() {
    SDL_Event e{};
    e.type = wake_event;
    SDL_PushEvent(&e);
}

namespace {

// Used without a lock, because the audio callback leaves it alone and whatever the game shares is
// copied in under pc->lock.
struct window_side {
    SDL_Window *window = nullptr;
    bool graphics = false;
    SDL_Surface *surface = nullptr;
    SDL_Surface *canvas = nullptr;  // only when the window's pixels are not 32-bit
    view_rect view;
    int points_w = 1, points_h = 1;  // the window in mouse-event coordinates
    axis_plan across, down;

    // The game's last frame, and what the window shows.
    uint8_t frame[64000] = {};
    uint8_t colours[768] = {};
    // Combined with each pixel value before the colour is looked up.
    uint8_t mask = 255;
    bool pointer_shown = false;
    // The serial of the frame last copied; a different one in pc means a new picture.
    uint64_t frame_seen = 0;
    // The frame with the pointer drawn in. Comparing it with presented shows what has to be sent
    // to the window.
    uint8_t composed[64000] = {};
    uint8_t presented[64000] = {};
    uint32_t lookup[256] = {};
    // The colours and mask that lookup was built from, kept to tell when it must be rebuilt.
    uint8_t lookup_colours[768] = {};
    uint8_t lookup_mask = 0;
    bool redraw_all = true;

    // A redraw for the pointer alone is waiting until pointer_due.
    bool pointer_moved = false;
    int64_t pointer_due = 0;
    bool cursor_hidden = false;

    SDL_AudioDeviceID audio = 0;
    bool audio_tried = false;
    bool report_timing = false;
    bool presented_once = false;
    int64_t presents[2] = {}, present_us[2] = {}, longest_present_us = 0;  // [0] partial, [1] whole
};

window_side *const ws = new window_side;

// What presenting costs this thread, whatever else the machine runs.
int64_t thread_cpu_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

void report_presents() {
    if (!ws->report_timing) return;
    // Whole presents first, then partial ones; a kind that never happened prints 0 instead of
    // dividing by zero.
    for (int whole = 1; whole >= 0; --whole)
        std::fprintf(stderr, "pelmorix: %lld %s presents, %lld us of CPU each on average\n",
                     static_cast<long long>(ws->presents[whole]), whole ? "whole" : "partial",
                     static_cast<long long>(ws->presents[whole] ? ws->present_us[whole] / ws->presents[whole] : 0));
    std::fprintf(stderr, "pelmorix: longest present %lld us of CPU\n", static_cast<long long>(ws->longest_present_us));
}

// Audio.

speaker_stream *const speaker = new speaker_stream;

// The lock covers just the hand-over. From here on the changes belong to the audio side and are
// rendered without it.
void take_tones() {
    std::lock_guard<std::mutex> hold(pc->tone_lock);
    queue_tones(*speaker, pc->tones.data(), static_cast<int>(pc->tones.size()));
    pc->tones.clear();
}

void fill_audio(void *, Uint8 *stream, int len) {
    // len is in bytes and a mono sample takes two: 1024 bytes are 512 samples.
    const int count = len / 2;
    // Taken before begin_buffer, which needs the oldest waiting change to place the clock.
    take_tones();
    // A device that asks faster than real time waits here until every
    // change this buffer covers has been stamped.
    int64_t hold = begin_buffer(*speaker, now_us(), count);
    if (hold > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(hold));
        // Changes stamped during the sleep may belong to this very buffer.
        take_tones();
    }
    render_buffer(*speaker, reinterpret_cast<int16_t *>(stream), count);
}

// The libraries under SDL report every driver they try and fail on standard
// error; the player gets one line instead.
int hush_stderr() {
    // Text already buffered still goes to the real standard error.
    std::fflush(stderr);
    int saved = dup(2), null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        // Replaces the descriptor itself, so output from C libraries is silenced as well as our
        // own.
        dup2(null, 2);
        close(null);
    }
    return saved;
}

void restore_stderr(int saved) {
    // Negative when the caller chose not to silence anything.
    if (saved < 0) return;
    dup2(saved, 2);
    close(saved);
}

void open_audio() {
    // Set before trying, so that a failure is not tried again on every pass of the window loop.
    ws->audio_tried = true;
    int saved = hush_stderr();
    SDL_AudioSpec want{}, have{};
    want.freq = audio_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = audio_buffer_samples;
    want.callback = fill_audio;
    // With no changes allowed, SDL converts for the device if it must, and fill_audio can count on
    // 16-bit mono at audio_rate.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) ws->audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    // Before the message below, which would otherwise vanish too.
    restore_stderr(saved);
    if (!ws->audio) {
        std::fprintf(stderr, "pelmorix: no sound device (%s); playing silently\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    pc->audio_running = true;
    // SDL opens a device paused; fill_audio is first called after this.
    SDL_PauseAudioDevice(ws->audio, 0);
}

// The picture.

void size_view() {
    // A resize invalidates the old window surface, so it is fetched anew each time.
    ws->surface = SDL_GetWindowSurface(ws->window);
    SDL_GetWindowSize(ws->window, &ws->points_w, &ws->points_h);
    if (!ws->surface) return;
    ws->view = picture_rect(ws->surface->w, ws->surface->h);
    ws->view.w = std::min(ws->view.w, max_view_size);
    ws->view.h = std::min(ws->view.h, max_view_size);
    plan_axis(320, ws->view.w, ws->across);
    plan_axis(200, ws->view.h, ws->down);
    // The canvas has the size of the view, so a new view needs a new one.
    if (ws->canvas) SDL_FreeSurface(ws->canvas);
    ws->canvas = nullptr;
    if (ws->surface->format->BytesPerPixel != 4)
        ws->canvas = SDL_CreateRGBSurfaceWithFormat(0, ws->view.w, ws->view.h, 32, SDL_PIXELFORMAT_XRGB8888);
    // Blackens the bars. present draws inside the view only, and its next whole update sends them
    // to the window.
    SDL_FillRect(ws->surface, nullptr, SDL_MapRGB(ws->surface->format, 0, 0, 0));
    ws->redraw_all = true;
}

// The bounding box of what changed between the presented and the composed
// frame; false when nothing did.
bool changed_box(int *x0, int *y0, int *x1, int *y1) {
    // Rows are compared first, which is cheap. Columns are then searched only between the first
    // and last changed row, and only outside the bounds found so far. Differences at (10, 5) and
    // (300, 7) give the box 10, 5 to 301, 8, with the far edges exclusive.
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

// Composes the picture, finds what differs from the last one shown, scales that part into the
// window and sends it. When nothing differs it returns before drawing or counting anything.
void present() {
    if (!ws->surface) return;
    int64_t started = thread_cpu_us();
    // The pointer is drawn into a copy, so frame stays clean and the old pointer disappears when
    // the next picture is composed.
    std::memcpy(ws->composed, ws->frame, sizeof ws->composed);
    int16_t px, py;
    {
        std::lock_guard<std::mutex> hold(pc->lock);
        // Read now rather than with the frame, so that a pointer redraw over an old frame shows
        // the latest position.
        px = pc->mouse.x;
        py = pc->mouse.y;
    }
    if (ws->pointer_shown) draw_pointer(px, py, ws->composed);

    if (ws->mask != ws->lookup_mask || std::memcmp(ws->colours, ws->lookup_colours, 768) != 0) {
        SDL_PixelFormat *format = ws->canvas ? ws->canvas->format : ws->surface->format;
        for (int i = 0; i < 256; ++i) {
            // Three components per colour: with a mask of 15, value 35 uses colour 3, at offset 9.
            const uint8_t *c = ws->colours + 3 * (i & ws->mask);
            ws->lookup[i] = SDL_MapRGB(format, widen_component(c[0]), widen_component(c[1]), widen_component(c[2]));
        }
        std::memcpy(ws->lookup_colours, ws->colours, 768);
        ws->lookup_mask = ws->mask;
        // The pixel values may be unchanged while their colours are not, which changed_box cannot
        // see.
        ws->redraw_all = true;
    }

    int dx0 = 0, dy0 = 0, dx1 = ws->view.w, dy1 = ws->view.h;
    if (!ws->redraw_all) {
        int x0, y0, x1, y1;
        if (!changed_box(&x0, &y0, &x1, &y1)) return;
        // Turns the box from the 320 by 200 picture into view pixels, where one source pixel may
        // cover several.
        destination_span(ws->across, x0, x1, &dx0, &dx1);
        destination_span(ws->down, y0, y1, &dy0, &dy1);
    }
    SDL_Surface *target = ws->canvas ? ws->canvas : ws->surface;
    // The canvas holds the view alone and starts at 0, 0; in the window surface the view lies
    // inside the bars.
    int ox = ws->canvas ? 0 : ws->view.x, oy = ws->canvas ? 0 : ws->view.y;
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    // Rows are pitch bytes apart, which can be more than the width times four.
    auto *origin = static_cast<uint8_t *>(target->pixels) + static_cast<std::ptrdiff_t>(oy) * target->pitch + ox * 4;
    render_view(ws->composed, ws->lookup, ws->across, ws->down, dx0, dx1, dy0, dy1, origin, target->pitch);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_Rect dirty{ws->view.x + dx0, ws->view.y + dy0, dx1 - dx0, dy1 - dy0};
    if (ws->canvas) {
        SDL_Rect from{dx0, dy0, dx1 - dx0, dy1 - dy0};
        // SDL_BlitSurface writes the clipped rectangle back into its destination argument, so it
        // gets a copy and dirty stays as it was.
        SDL_Rect to = dirty;
        SDL_BlitSurface(ws->canvas, &from, ws->surface, &to);
    }
    if (ws->redraw_all)
        SDL_UpdateWindowSurface(ws->window);
    else
        SDL_UpdateWindowSurfaceRects(ws->window, &dirty, 1);
    // From now on this is what the window shows; the next changed_box compares against it.
    std::memcpy(ws->presented, ws->composed, sizeof ws->presented);
    int64_t spent = thread_cpu_us() - started;
    ws->presents[ws->redraw_all ? 1 : 0] += 1;
    ws->present_us[ws->redraw_all ? 1 : 0] += spent;
    ws->longest_present_us = std::max(ws->longest_present_us, spent);
    // Cleared last, because the choice of update and the counters above still depend on it.
    ws->redraw_all = false;

    if (!ws->presented_once) {
        // Lets the window loop open the sound device.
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

void present_if_due() {
    if (!ws->graphics) return;
    bool fresh = false;
    {
        // Pixels, colours, mask and serial are copied under one lock, so they belong to the same
        // frame. If the game finished several frames since the last pass, only the newest is
        // shown.
        std::lock_guard<std::mutex> hold(pc->lock);
        if (pc->frame_serial != ws->frame_seen) {
            ws->frame_seen = pc->frame_serial;
            std::memcpy(ws->frame, pc->frame, sizeof ws->frame);
            std::memcpy(ws->colours, pc->colours, sizeof ws->colours);
            ws->mask = pc->mask;
            ws->pointer_shown = pc->pointer_shown;
            fresh = true;
        }
    }
    bool pointer_due = ws->pointer_moved && now_us() >= ws->pointer_due;
    if (!fresh && !pointer_due && !ws->redraw_all) return;
    // Any present draws the pointer where it is now, so a waiting pointer redraw is settled too.
    ws->pointer_moved = false;
    present();
}

// The next retrace start, from the clock the game anchored.
int64_t next_retrace_after(int64_t now) {
    int64_t anchor;
    {
        std::lock_guard<std::mutex> hold(pc->lock);
        anchor = pc->retrace_anchor_us;
    }
    // A temporary clock with just the anchor, so asking here does not disturb which retraces the
    // game has already seen.
    retrace_clock crt;
    crt.anchor_us = anchor;
    return next_retrace_us(crt, now);
}

// Input.

void input_arrived() {
    // The caller holds the lock.
    ++pc->input_serial;
}

void pointer_at(int x, int y) {
    if (!ws->surface) return;
    // Mouse events come in window points; the picture lies in pixels.
    int px = static_cast<int>(static_cast<int64_t>(x) * ws->surface->w / std::max(1, ws->points_w));
    // For a window of 720 points with 1440 pixels, y = 100 becomes 200. The product is 64-bit so
    // that it cannot overflow, and the divisor is at least 1.
    int py = static_cast<int>(static_cast<int64_t>(y) * ws->surface->h / std::max(1, ws->points_h));
    int16_t mx, my;
    window_to_mouse(ws->view, px, py, &mx, &my);
    bool moved;
    {
        std::lock_guard<std::mutex> hold(pc->lock);
        // Compared before note_motion receives the new position.
        moved = mx != pc->mouse.x || my != pc->mouse.y;
        note_motion(pc->mouse, mx, my);
        if (moved) input_arrived();
    }
    if (moved) {
        // After the lock is released, so the woken thread does not run straight into it.
        pc->game_wake.notify_all();
        // The first move sets the time of the redraw and later moves join it, so a fast mouse does
        // not cause a present for each event.
        if (ws->pointer_shown && !ws->pointer_moved) {
            ws->pointer_moved = true;
            ws->pointer_due = next_retrace_after(now_us());
        }
    }
    // The host's cursor shows only over the bars.
    bool over = inside_rect(ws->view, px, py);
    // SDL is called only when the pointer crosses the picture's edge, not on every move.
    if (over != ws->cursor_hidden) {
        SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
        ws->cursor_hidden = over;
    }
}

// Where the host pointer is now, for when no motion event tells: the window
// just showed, changed its size or the pointer came in.
void find_pointer() {
    if (!ws->window) return;
    int gx, gy, wx, wy;
    // Screen position minus the window's position gives the same window coordinates as a motion
    // event.
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(ws->window, &wx, &wy);
    pointer_at(gx - wx, gy - wy);
}

void button_event(const SDL_MouseButtonEvent &e) {
    // Other buttons give 0: they still update the position but are not passed on.
    int bit = e.button == SDL_BUTTON_LEFT ? 1 : e.button == SDL_BUTTON_RIGHT ? 2 : 0;
    // Position first, so the game finds the click where it was made.
    pointer_at(e.x, e.y);
    if (!bit) return;
    {
        std::lock_guard<std::mutex> hold(pc->lock);
        // Each event changes its own bit: with left held (1), pressing right gives 3, and
        // releasing left then gives 2.
        int state = e.state == SDL_PRESSED ? pc->mouse.live | bit : pc->mouse.live & ~bit;
        note_buttons(pc->mouse, state);
        input_arrived();
    }
    pc->game_wake.notify_all();
}

void toggle_fullscreen() {
    bool full = SDL_GetWindowFlags(ws->window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(ws->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void key_event(const SDL_KeyboardEvent &e) {
    const SDL_Keysym &k = e.keysym;
    // These keys belong to the window and never reach the game. Holding one down toggles once,
    // since repeats are swallowed.
    if (k.sym == SDLK_F11 || (k.sym == SDLK_RETURN && (k.mod & KMOD_ALT))) {
        if (!e.repeat && ws->window) toggle_fullscreen();
        return;
    }
    uint16_t word = bios_key(k.scancode, k.sym, k.mod);
    // A key with no code for the game is dropped without waking it.
    if (!word) return;
    {
        std::lock_guard<std::mutex> hold(pc->lock);
        push_key(pc->keys, word);
        input_arrived();
    }
    pc->game_wake.notify_all();
}

// Asks only. The window stays open and the loop keeps running until the game answers with
// request_exit.
void ask_quit() {
    quit_flag = true;
    pc->game_wake.notify_all();
}

void handle(const SDL_Event &e) {
    switch (e.type) {
        case SDL_QUIT:
            ask_quit();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    ask_quit();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Before graphics mode there is no view to keep; request_graphics measures the
                    // window itself.
                    if (ws->graphics) {
                        size_view();
                        find_pointer();
                    }
                    break;
                case SDL_WINDOWEVENT_ENTER:
                    find_pointer();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    // The window's contents may be lost although the picture is the same, so
                    // comparing frames would send nothing.
                    ws->redraw_all = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEMOTION:
            pointer_at(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            button_event(e.button);
            break;
        case SDL_KEYDOWN:
            key_event(e.key);
            break;
        default:
            break;
    }
}

// Can be called again after it has run, as happens when request_exit follows request_text. The
// surface is owned by the window and goes with it, so its pointer is only cleared.
void close_window() {
    if (ws->canvas) SDL_FreeSurface(ws->canvas);
    ws->canvas = nullptr;
    if (ws->window) SDL_DestroyWindow(ws->window);
    ws->window = nullptr;
    ws->surface = nullptr;
    ws->graphics = false;
}

// Carries out what the game thread asked for, if anything.
void serve_request() {
    window_request request;
    int status;
    {
        // Copied out so that the work is done without the lock: find_pointer ends in pointer_at,
        // which takes the same non-recursive mutex and would deadlock.
        std::lock_guard<std::mutex> hold(pc->lock);
        request = pc->request;
        status = pc->exit_status;
    }
    switch (request) {
        case request_none:
            return;
        case request_graphics:
            if (ws->report_timing)
                std::fprintf(stderr, "pelmorix: graphics mode asked %lld us after start\n",
                             static_cast<long long>(now_us()));
            if (ws->window) {
                SDL_ShowWindow(ws->window);
                SDL_RaiseWindow(ws->window);
                ws->graphics = true;
                // After the window is shown and before find_pointer, which needs the view to
                // translate the position.
                size_view();
                find_pointer();
            }
            break;
        case request_text:
            close_window();
            // The cursor may have been hidden over the picture.
            SDL_ShowCursor(SDL_ENABLE);
            break;
        case request_exit:
            report_presents();
            // SDL lets a running callback finish before this returns, so no audio is being filled
            // while the rest is taken down.
            if (ws->audio) SDL_CloseAudioDevice(ws->audio);
            close_window();
            SDL_Quit();
            std::fflush(stdout);
            // Does not return, so this request is never marked done.
            std::exit(status);
    }
    {
        std::lock_guard<std::mutex> hold(pc->lock);
        // Both change under one lock, so the game cannot see the request finished while it is
        // still set.
        pc->request = request_none;
        pc->request_done = true;
    }
    pc->game_wake.notify_all();
}

}  // namespace

// Must succeed before run_window_thread starts. On failure it prints one line, shuts SDL down
// again and returns false.
bool open_desktop(bool fullscreen) {
    ws->report_timing = std::getenv("PELMORIX_TIMING") != nullptr;
    // The window's own pixels, not a texture through a GPU driver: the
    // picture is small and a software GL stack costs far more than it saves.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Otherwise SDL would catch SIGINT and SIGTERM itself and turn them into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    const char *display = std::getenv("DISPLAY");
    const char *asked = std::getenv("SDL_VIDEODRIVER");
    // If a driver was asked for by name, the libraries' own messages stay visible.
    int saved = asked ? -1 : hush_stderr();
    int failed = SDL_Init(SDL_INIT_VIDEO);
    restore_stderr(saved);
    // Without a display SDL falls back on drawing nowhere; only when asked
    // for by name may it do that.
    const char *driver = failed ? nullptr : SDL_GetCurrentVideoDriver();
    if (failed || (!asked && driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")))) {
        if (display && *display)
            std::fprintf(stderr, "pelmorix: cannot open a window on the display %s\n", display);
        else
            std::fprintf(stderr, "pelmorix: no display to open a window on (DISPLAY is not set)\n");
        SDL_Quit();
        return false;
    }
    if (ws->report_timing)
        std::fprintf(stderr, "pelmorix: display open %lld us after start\n", static_cast<long long>(now_us()));
    wake_event = SDL_RegisterEvents(1);
    // Keys are read from key-down events, so SDL's text input is not needed.
    SDL_StopTextInput();
    // Kept if the desktop's size cannot be read.
    int w = 960, h = 720;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) first_window_size(mode.w, mode.h, &w, &h);
    // Created hidden; serve_request shows it when the game asks for graphics.
    ws->window =
        SDL_CreateWindow("Pelmorix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!ws->window) {
        std::fprintf(stderr, "pelmorix: cannot open a window (%s)\n", SDL_GetError());
        SDL_Quit();
        return false;
    }
    SDL_SetWindowMinimumSize(ws->window, 320, 240);
    if (ws->report_timing)
        std::fprintf(stderr, "pelmorix: window made %lld us after start\n", static_cast<long long>(now_us()));
    return true;
}

// Each pass waits for an event or the pointer's redraw time, empties the queue, serves the game's
// request and then presents. It never returns; the process ends inside serve_request.
void run_window_thread() {
    for (;;) {
        int timeout = -1;
        if (ws->pointer_moved) {
            int64_t wait = ws->pointer_due - now_us();
            // Rounded up: 300 us become 1 ms. Rounded down they would become 0, and the loop would
            // spin until the time came.
            timeout = wait > 0 ? static_cast<int>((wait + 999) / 1000) : 0;
        }
        SDL_Event e;
        if (timeout < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout)) {
            handle(e);
            while (SDL_PollEvent(&e)) handle(e);
        }
        // Before presenting, so a window shown by this request gets its picture in the same pass.
        serve_request();
        present_if_due();
        // Sound waits for the first picture, so a slow device cannot delay it.
        if (ws->presented_once && !ws->audio_tried) open_audio();
    }
}
