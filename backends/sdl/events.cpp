// The window's events: the pointer, the buttons and the keys go to the PC,
// which wakes the game; a close asks the game to end.
#include "events.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>

#include "desktop.h"
#include "gamepad.h"
#include "kept_settings.h"
#include "key_codes.h"
#include "pc_model.h"
#include "present.h"
#include "replay.h"

namespace {

void pointer_at(int x, int y) {
    if (!ps->surface) return;
    // Mouse events come in window points; the picture lies in pixels.
    int px = static_cast<int>(static_cast<int64_t>(x) * ps->surface->w / std::max(1, ps->points_w));
    int py = static_cast<int>(static_cast<int64_t>(y) * ps->surface->h / std::max(1, ps->points_h));
    int16_t mx, my;
    window_to_mouse(ps->view, px, py, &mx, &my);
    int16_t ox, oy;
    pc_pointer_position(&ox, &oy);
    bool moved = mx != ox || my != oy;
    if (moved && !replaying()) {
        pc_move(mx, my);
        wake_game();
        if (ps->pointer_shown && !ps->pointer_moved) {
            ps->pointer_moved = true;
            ps->pointer_due = pc_next_retrace(now_us());
        }
    }
    // The host's cursor shows only over the bars.
    bool over = inside_rect(ps->view, px, py);
    if (over != ps->cursor_hidden) {
        SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
        ps->cursor_hidden = over;
    }
}

// The buttons the game was told are down, and those this host let go of for
// it because their release went elsewhere.
int buttons_held = 0;
int buttons_let_go = 0;

void set_button(int bit, bool down) {
    buttons_held = down ? buttons_held | bit : buttons_held & ~bit;
    pc_button(bit, down);
    wake_game();
}

// A button whose release went to another window (the focus went there while
// it was down, or the pointer came back with it up) counts as released, as
// the page counts one: else the game would take the next press for the same
// one still held and miss that click.
void release_lost_buttons(bool focus_lost) {
    Uint32 now = focus_lost ? 0 : SDL_GetGlobalMouseState(nullptr, nullptr);
    const struct {
        int bit;
        Uint32 mask;
    } buttons[] = {{1, SDL_BUTTON_LMASK}, {2, SDL_BUTTON_RMASK}};
    for (const auto &b : buttons)
        if ((buttons_held & b.bit) && !(now & b.mask)) {
            set_button(b.bit, false);
            buttons_let_go |= b.bit;
        }
}

void button_event(const SDL_MouseButtonEvent &e) {
    int bit = e.button == SDL_BUTTON_LEFT ? 1 : e.button == SDL_BUTTON_RIGHT ? 2 : 0;
    pointer_at(e.x, e.y);
    if (!bit || replaying()) return;
    bool down = e.state == SDL_PRESSED;
    bool let_go = buttons_let_go & bit;
    buttons_let_go &= ~bit;
    if (down && (buttons_held & bit)) set_button(bit, false);  // its release never came
    // SDL missed that release too and still has the button down: it keeps
    // the next press back and passes on only its release. That release is
    // the whole click.
    if (!down && let_go && !(buttons_held & bit)) set_button(bit, true);
    set_button(bit, down);
}

// Switching full screen leaves the host pointer where it was on the desktop,
// off the picture's spot it was on (or off the window): once the window has
// its new size, the host pointer is put back on the game's pointer.
constexpr int64_t switch_settles_us = 1000000;
struct pointer_keeper {
    int64_t until = -1;  // changes of size up to then are the switch's
    int16_t x = 0, y = 0;
};
pointer_keeper keep;

void toggle_fullscreen() {
    bool full = SDL_GetWindowFlags(ps->window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    pc_pointer_position(&keep.x, &keep.y);
    keep.until = now_us() + switch_settles_us;
    if (SDL_SetWindowFullscreen(ps->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) note_fullscreen(!full);
}

// After the window changed: the host pointer back on the game's pointer
// right after a switch, else the game's pointer where the host pointer is.
void window_changed() {
    size_view();
    if (keep.until < now_us() || !ps->surface) {
        keep.until = -1;
        find_pointer();
        return;
    }
    int px, py;
    mouse_to_window(ps->view, keep.x, keep.y, &px, &py);
    // Pixels to window points, the other way from pointer_at.
    int x =
        static_cast<int>((static_cast<int64_t>(px) * ps->points_w + ps->points_w / 2) / std::max(1, ps->surface->w));
    int y =
        static_cast<int>((static_cast<int64_t>(py) * ps->points_h + ps->points_h / 2) / std::max(1, ps->surface->h));
    SDL_WarpMouseInWindow(ps->window, x, y);
    pointer_at(x, y);
}

void key_event(const SDL_KeyboardEvent &e) {
    const SDL_Keysym &k = e.keysym;
    if (k.sym == SDLK_F11 || (k.sym == SDLK_RETURN && (k.mod & KMOD_ALT))) {
        if (!e.repeat && ps->window) toggle_fullscreen();
        return;
    }
    // The volume: keys that no screen of the game reads (the name entry
    // takes only letters and spaces), so the game never sees them.
    if (k.sym == SDLK_MINUS || k.sym == SDLK_KP_MINUS || k.sym == SDLK_EQUALS || k.sym == SDLK_PLUS ||
        k.sym == SDLK_KP_PLUS) {
        if (!(k.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)))
            step_volume(k.sym == SDLK_MINUS || k.sym == SDLK_KP_MINUS ? -10 : 10);
        return;
    }
    // Ctrl+C asks the game to end, as closing the window does.
    if ((k.mod & KMOD_CTRL) && k.sym == SDLK_c) {
        pc_quit();
        wake_game();
        return;
    }
    // A replay's keys are the record's; the player's steer the replay.
    if (replaying()) {
        if (!e.repeat) replay_key(k.sym);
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

void find_pointer() {
    if (!ps->window) return;
    int gx, gy, wx, wy;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(ps->window, &wx, &wy);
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
                    // The size a window is to have next time; full screen is
                    // the screen's.
                    if (ps->window && !(SDL_GetWindowFlags(ps->window) & SDL_WINDOW_FULLSCREEN_DESKTOP))
                        note_window_size(e.window.data1, e.window.data2);
                    if (ps->graphics) window_changed();
                    break;
                // Another screen may have another scale: the same points,
                // other pixels.
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    if (ps->graphics) window_changed();
                    break;
                case SDL_WINDOWEVENT_ENTER:
                    find_pointer();
                    release_lost_buttons(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    release_gamepads();
                    release_lost_buttons(true);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    ps->redraw_all = true;
                    ps->send_all = true;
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
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            if (!replaying()) gamepad_event(e);
            break;
        default:
            break;
    }
}
