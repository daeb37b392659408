// The services the game asks of the PC: video mode, frame memory, colour
// table, retrace bit, mouse driver, speaker, waits, clock, keyboard and exit.
// The one PC model, backends/pc/pc_model.cpp, implements all of it at link time on
// top of its host (backends/headless, backends/sdl or backends/web, through
// backends/pc/host_hooks.h). The game never includes a backend header, and this
// header includes nothing of the game: it stands below every folder of src/.
#pragma once

#include <cstdint>

// Video mode: 320 x 200 with 256 colours, or the text screen.
void set_graphics_mode();
void set_text_mode();

// The visible frame, 320 x 200 bytes, pixel (x, y) at y * 320 + x. A write
// shows at once (the backend presents it at the next retrace).
extern uint8_t screen[64000];

// Colour table. set_colour_index selects an entry; each following
// write_colour_component stores red, green, blue in turn (low six bits kept,
// so 255 shows as 63) and moves to the next entry after blue.
void set_pixel_mask(uint8_t mask);
void set_colour_index(uint8_t index);
void write_colour_component(uint8_t value);

// Non-zero while the vertical retrace runs (70.086 Hz).
int retrace_active();

// Mouse driver. mouse_reset answers non-zero when a driver is present and
// leaves the pointer hidden. Each mouse_hide must be undone by one mouse_show
// before the pointer shows again; a show while it already shows does nothing.
int mouse_reset();
void mouse_show();
void mouse_hide();
// Bit 0: left button down now; bit 1: right button down now.
int mouse_buttons();
// x in mouse units 0..639 (two per pixel column), y in rows 0..199.
void mouse_position(int16_t *x, int16_t *y);
// Puts the pointer at (x, y), clamped to the same range, as the driver's "set
// position" call does; the host shows it there.
void mouse_set_position(int16_t x, int16_t y);

// Speaker: a steady square tone; 18 Hz or less changes nothing.
void tone_on(int hz);
void tone_off();

// Blocks for the given number of milliseconds.
void wait_ms(int ms);

// Calendar time in whole seconds.
uint32_t clock_seconds();

// Keyboard without echo: key_ready never blocks; read_key returns one code,
// an extended key as 0 followed by its scan code.
int key_ready();
int read_key();

// Non-zero once the player asked the host to end the game (window closed,
// Ctrl+C, SIGTERM). The game answers it as it answers Esc: an orderly end.
int quit_requested();

// The series the player asked for when starting the game, as DOS gave a
// program its command tail: a series code, "today", or "" for none.
const char *asked_series();
// The code of the series that begins, for the host to pass on (a line at
// the end, a link to share).
void series_begun(const char *code);

// Ends the program with the status; standard output is flushed first.
[[noreturn]] void exit_program(int status);
