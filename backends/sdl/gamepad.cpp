#include "gamepad.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>

#include "desktop.h"
#include "pad_keys.h"
#include "pc_model.h"

namespace {

constexpr int most_pads = 4;
constexpr int read_every_ms = 16;           // a pad's presses reach the game within a frame or so
constexpr int64_t look_after_us = 2000000;  // after a device node appeared, until SDL has it

struct open_pad {
    SDL_GameController *controller = nullptr;
    SDL_JoystickID id = -1;
    int x = 0, y = 0;  // the left stick
    pad_keys keys;
};

struct pads_side {
    bool started = false;
    open_pad pads[most_pads];
    int watch_fd = -1;
    int64_t look_until = 0;
};
pads_side *const side = new pads_side;

open_pad *pad_of(SDL_JoystickID id) {
    for (open_pad &p : side->pads)
        if (p.controller && p.id == id) return &p;
    return nullptr;
}

void type(uint16_t word) {
    if (!word) return;
    pc_key(word);
    wake_game();
}

int control_of(uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return pad_up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return pad_down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return pad_left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return pad_right;
        case SDL_CONTROLLER_BUTTON_A:
            return pad_a;
        case SDL_CONTROLLER_BUTTON_B:
            return pad_b;
        case SDL_CONTROLLER_BUTTON_START:
            return pad_start;
        case SDL_CONTROLLER_BUTTON_Y:
            return pad_y;
        default:
            return -1;
    }
}

void add_pad(int index) {
    for (open_pad &p : side->pads) {
        if (p.controller) continue;
        p.controller = SDL_GameControllerOpen(index);
        if (!p.controller) return;
        p.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p.controller));
        if (pad_of(p.id) != &p) {  // SDL told of it twice
            SDL_GameControllerClose(p.controller);
            p.controller = nullptr;
            return;
        }
        p.x = p.y = 0;
        pad_forget(p.keys);
        return;
    }
}

void remove_pad(SDL_JoystickID id) {
    open_pad *p = pad_of(id);
    if (!p) return;
    SDL_GameControllerClose(p->controller);
    *p = open_pad{};
}

bool any_pad() {
    return std::any_of(std::begin(side->pads), std::end(side->pads), [](const open_pad &p) { return p.controller; });
}

}  // namespace

void open_gamepads() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
    side->started = true;
    // Pads come and go as device nodes; SDL notices when it reads its events.
    side->watch_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (side->watch_fd >= 0 && inotify_add_watch(side->watch_fd, "/dev/input", IN_CREATE | IN_DELETE | IN_ATTRIB) < 0) {
        close(side->watch_fd);
        side->watch_fd = -1;
    }
}

void gamepad_event(const SDL_Event &e) {
    int64_t now = now_us();
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            add_pad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            remove_pad(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (open_pad *p = pad_of(e.cbutton.which))
                type(pad_press(p->keys, control_of(e.cbutton.button), e.cbutton.state == SDL_PRESSED, now));
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (open_pad *p = pad_of(e.caxis.which)) {
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                    p->x = e.caxis.value;
                else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                    p->y = e.caxis.value;
                else
                    break;
                type(pad_stick_moved(p->keys, p->x, p->y, now));
            }
            break;
        default:
            break;
    }
}

void release_gamepads() {
    for (open_pad &p : side->pads) pad_forget(p.keys);
}

void repeat_gamepads() {
    int64_t now = now_us();
    for (open_pad &p : side->pads)
        if (p.controller) type(pad_repeat(p.keys, now));
}

int gamepad_wait_ms(int64_t now_us) {
    if (!side->started) return -1;
    int wait = any_pad() || now_us < side->look_until ? read_every_ms : -1;
    for (const open_pad &p : side->pads) {
        int64_t due = p.controller ? pad_next_due(p.keys) : -1;
        if (due < 0) continue;
        int until = static_cast<int>(std::max<int64_t>(0, (due - now_us + 999) / 1000));
        wait = wait < 0 ? until : std::min(wait, until);
    }
    return wait;
}

int gamepad_watch_fd() { return side->watch_fd; }

void gamepad_watch_fired(int64_t now_us) {
    char events[4096];
    while (read(side->watch_fd, events, sizeof events) > 0) {
    }
    side->look_until = now_us + look_after_us;
}
