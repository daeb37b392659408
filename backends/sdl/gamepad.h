// Game controllers, on the window thread: their D-pads, left sticks and
// buttons type keys into the PC (through the pad's keys of backends/pc), as
// the keyboard does. Pads plugged in while the game runs work at once.
#pragma once

#include <SDL.h>

#include <cstdint>

// Starts SDL's game controllers; the pads already plugged in come as
// device events.
void open_gamepads();
void gamepad_event(const SDL_Event &e);
// The window lost the focus: SDL stops telling of the pads, so nothing held
// may go on repeating.
void release_gamepads();
// Types the repeats that fell due.
void repeat_gamepads();
// How long the window thread may wait, in milliseconds, -1 for as long as
// it likes: until the next repeat, and briefly while a pad is open or just
// appeared (SDL reads pads only when the thread looks at its events).
int gamepad_wait_ms(int64_t now_us);
// A descriptor that turns readable when a device appears or goes (-1 when
// there is none), and what to do when it did.
int gamepad_watch_fd();
void gamepad_watch_fired(int64_t now_us);
