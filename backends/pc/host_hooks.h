// What a host gives the PC: time, sleep, pixels, sound and the end. Each host
// (backends/headless, backends/sdl, backends/web) defines these; the PC
// (pc_model.cpp) calls them and nothing else of the host.
#pragma once

#include <cstdint>

// The game's clock in microseconds; 0 is when the PC started.
int64_t host_now_us();
// Called by every call of a busy loop: the runner moves its virtual clock on
// and applies the input that fell due; the page lets its events in when the
// game has kept the thread too long.
void host_poll();
// The game's own wait: returns at the time (a real host may be a little late,
// never early).
void host_wait_until(int64_t us);
// The PC has nothing to do until the time: a host may sleep until then, or
// until input arrives (pc_input_serial() no longer equals serial) or the
// player asks to quit, whichever is first. It may also return at once.
void host_sleep_until(int64_t us, uint64_t serial);
// A frame that differs from the one presented last (only for hosts that asked
// for frames): 320 x 200 indices, 768 six-bit components, the pixel mask and
// whether the pointer shows. The host copies what it needs before returning.
void host_present(const uint8_t *pixels, const uint8_t *colours, uint8_t mask, bool pointer_shown);
// The speaker changed at the time on the game's clock: hz, or 0 for silence.
void host_tone(int64_t at_us, int hz);
// The video mode changed: 1 graphics, 0 text.
void host_mode(int graphics);
// The pointer became visible or hidden.
void host_pointer(bool visible);
// A series begins: its code, to show the player or pass on.
void host_series(const char *code);
// Ends the program; standard output has been flushed.
[[noreturn]] void host_exit(int status);
