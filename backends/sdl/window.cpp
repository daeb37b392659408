// The window thread: the SDL window, the game's requests (mode, exit) and
// the loop that waits for events and presents frames.
#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "audio.h"
#include "desktop.h"
#include "events.h"
#include "gamepad.h"
#include "kept_settings.h"
#include "pc_model.h"
#include "present.h"
#include "quiet_stderr.h"

// On X11 the window thread waits on the display's connection and on an
// eventfd of its own: SDL's own wake-up is a message sent round through the
// X server, which costs a new frame some 0.3 ms on its way to the screen.
namespace {
int display_fd = -1;
}

namespace {

void close_window() {
    if (ps->canvas) SDL_FreeSurface(ps->canvas);
    ps->canvas = nullptr;
    if (ps->window) SDL_DestroyWindow(ps->window);
    ps->window = nullptr;
    ps->surface = nullptr;
    ps->graphics = false;
}

// Carries out what the game thread asked for, if anything.
void serve_request() {
    window_request request;
    int status;
    {
        std::lock_guard<std::mutex> hold(pc_host->lock);
        request = pc_host->request;
        status = pc_host->exit_status;
    }
    switch (request) {
        case request_none:
            return;
        case request_graphics:
            if (ps->report_timing)
                std::fprintf(stderr, "pelmorix: graphics mode asked %lld us after start\n",
                             static_cast<long long>(now_us()));
            if (ps->window) {
                SDL_ShowWindow(ps->window);
                SDL_RaiseWindow(ps->window);
                ps->graphics = true;
                size_view();
                find_pointer();
            }
            break;
        case request_text:
            close_window();
            SDL_ShowCursor(SDL_ENABLE);
            break;
        case request_exit:
            write_settings_at_end();
            report_presents();
            close_audio();
            close_window();
            SDL_Quit();
            std::fflush(stdout);
            std::exit(status);
    }
    {
        std::lock_guard<std::mutex> hold(pc_host->lock);
        pc_host->request = request_none;
        pc_host->request_done = true;
    }
    pc_host->game_wake.notify_all();
}

}  // namespace

bool open_desktop(const desktop_settings &settings) {
    const bool fullscreen = settings.fullscreen;
    ps->report_timing = std::getenv("PELMORIX_TIMING") != nullptr;
    // The window's own pixels, not a texture through a GPU driver: the
    // picture is small and a software GL stack costs far more than it saves.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The click that brings the window back to the front is a click, as in
    // the desktop's other programs; SDL would drop it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    const char *display = std::getenv("DISPLAY");
    const char *asked = std::getenv("SDL_VIDEODRIVER");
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
    if (ps->report_timing)
        std::fprintf(stderr, "pelmorix: display open %lld us after start\n", static_cast<long long>(now_us()));
    wake_event = SDL_RegisterEvents(1);
    saved = asked ? -1 : hush_stderr();
    open_gamepads();
    restore_stderr(saved);
    SDL_StopTextInput();
    int w = 960, h = 720;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        first_window_size(mode.w, mode.h, &w, &h);
        // The size it had when the player last left a window, if it still fits.
        if (settings.window_w > 0 && settings.window_w <= mode.w && settings.window_h <= mode.h) {
            w = settings.window_w;
            h = settings.window_h;
        }
    }
    // Drawn in the screen's own pixels on a scaled desktop (the surface is
    // as many pixels as the window has), so the picture stays sharp.
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    ps->window = SDL_CreateWindow("Pelmorix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!ps->window) {
        std::fprintf(stderr, "pelmorix: cannot open a window (%s)\n", SDL_GetError());
        SDL_Quit();
        return false;
    }
    SDL_SetWindowMinimumSize(ps->window, 320, 240);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(ps->window, &info) && info.subsystem == SDL_SYSWM_X11) {
        window_wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (window_wake_fd >= 0) display_fd = ConnectionNumber(info.info.x11.display);
    }
    if (ps->report_timing)
        std::fprintf(stderr, "pelmorix: window made %lld us after start\n", static_cast<long long>(now_us()));
    return true;
}

namespace {

// Until the display has something, the game woke this thread, or the
// timeout (milliseconds, -1 for none) passed. Only when SDL holds no event:
// whatever was read from the connection already would wait unseen.
void wait_for_display(int timeout) {
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
    pollfd fds[3] = {{display_fd, POLLIN, 0}, {window_wake_fd, POLLIN, 0}, {gamepad_watch_fd(), POLLIN, 0}};
    poll(fds, fds[2].fd >= 0 ? 3 : 2, timeout);
    uint64_t count;
    if (fds[1].revents & POLLIN) (void)!read(window_wake_fd, &count, sizeof count);
    if (fds[2].fd >= 0 && (fds[2].revents & POLLIN)) gamepad_watch_fired(now_us());
}

}  // namespace

void run_window_thread() {
    bool quit_passed_on = false;
    for (;;) {
        int timeout = -1;
        if (pc_host->replay_pointer_moved.exchange(false) && !ps->pointer_moved) {
            ps->pointer_moved = true;
            ps->pointer_due = pc_next_retrace(now_us());
        }
        if (ps->pointer_moved) {
            int64_t wait = ps->pointer_due - now_us();
            timeout = wait > 0 ? static_cast<int>((wait + 999) / 1000) : 0;
        }
        int pads = gamepad_wait_ms(now_us());
        if (pads >= 0) timeout = timeout < 0 ? pads : std::min(timeout, pads);
        int settings = settings_wait_ms(now_us());
        if (settings >= 0) timeout = timeout < 0 ? settings : std::min(timeout, settings);
        SDL_Event e;
        if (display_fd >= 0) {
            wait_for_display(timeout);
            while (SDL_PollEvent(&e)) handle(e);
        } else if (timeout < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout)) {
            handle(e);
            while (SDL_PollEvent(&e)) handle(e);
        }
        // A signal's handler can only flag the end and wake this thread; the
        // game may be asleep until its next input.
        if (!quit_passed_on && pc_quit_asked()) {
            quit_passed_on = true;
            wake_game();
        }
        repeat_gamepads();
        keep_settings_up(now_us());
        serve_request();
        present_if_due();
        if (ps->presented_once) open_audio();
    }
}
