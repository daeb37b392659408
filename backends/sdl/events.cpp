// The window's events: the pointer, the buttons and the keys go to the PC,
// which wakes the game; a close asks the game to end.
#include <SDL.h>

#include <algorithm>
#include <mutex>

#include "desktop.h"
#include "key_codes.h"
#include "pc.h"
#include "window.h"

namespace {

void pointer_at(int x, int y) {
    if (!ws->surface) return;
    // Mouse events come in window points; the picture lies in pixels.
    int px = static_cast<int>(static_cast<int64_t>(x) * ws->surface->w / std::max(1, ws->points_w));
    int py = static_cast<int>(static_cast<int64_t>(y) * ws->surface->h / std::max(1, ws->points_h));
    int16_t mx, my;
    window_to_mouse(ws->view, px, py, &mx, &my);
    int16_t ox, oy;
    pc_pointer_position(&ox, &oy);
    bool moved = mx != ox || my != oy;
    if (moved) {
        pc_move(mx, my);
        wake_game();
        if (ws->pointer_shown && !ws->pointer_moved) {
            ws->pointer_moved = true;
            ws->pointer_due = pc_next_retrace(now_us());
        }
    }
    // The host's cursor shows only over the bars.
    bool over = inside_rect(ws->view, px, py);
    if (over != ws->cursor_hidden) {
        SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
        ws->cursor_hidden = over;
    }
}

void button_event(const SDL_MouseButtonEvent &e) {
    int bit = e.button == SDL_BUTTON_LEFT ? 1 : e.button == SDL_BUTTON_RIGHT ? 2 : 0;
    pointer_at(e.x, e.y);
    if (!bit) return;
    pc_button(bit, e.state == SDL_PRESSED);
    wake_game();
}

void toggle_fullscreen() {
    bool full = SDL_GetWindowFlags(ws->window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(ws->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void key_event(const SDL_KeyboardEvent &e) {
    const SDL_Keysym &k = e.keysym;
    if (k.sym == SDLK_F11 || (k.sym == SDLK_RETURN && (k.mod & KMOD_ALT))) {
        if (!e.repeat && ws->window) toggle_fullscreen();
        return;
    }
    // Ctrl+C asks the game to end, as closing the window does.
    if ((k.mod & KMOD_CTRL) && k.sym == SDLK_c) {
        pc_quit();
        wake_game();
        return;
    }
    uint16_t word = bios_key(k.scancode, k.sym, k.mod);
    if (!word) return;
    pc_key(word);
    wake_game();
}

void ask_quit() {
    pc_quit();
    wake_game();
}

}  // namespace

// Where the host pointer is now, for when no motion event tells: the window
// just showed, changed its size or the pointer came in.
void find_pointer() {
    if (!ws->window) return;
    int gx, gy, wx, wy;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(ws->window, &wx, &wy);
    pointer_at(gx - wx, gy - wy);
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
                    if (ws->graphics) {
                        size_view();
                        find_pointer();
                    }
                    break;
                case SDL_WINDOWEVENT_ENTER:
                    find_pointer();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    ws->redraw_all = true;
                    ws->send_all = true;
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
