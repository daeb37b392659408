// The services the game asks of the PC: video mode, frame memory, colour
// table, retrace bit, mouse driver, speaker, waits, clock, keyboard and exit.
// Every backend (backends/headless, backends/sdl) implements this header at
// link time; the game never includes a backend header.
#pragma once

#include <cstdint>
#include <cstdio>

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

// Ends the program with the status; standard output is flushed first.
[[noreturn]] void exit_program(int status);

// Files go through the standard library (fopen in binary mode). This one asks
// the host to put a written file's bytes on the disk before the game renames
// it into place; 0 when it did.
int commit_file(std::FILE *file);

// Where the picture archive and the shape table are read from: a folder
// ending in '/', or "" for the current folder. The save file is always in
// the current folder; the host chooses both before the game starts.
const char *data_folder();
// The places the host looked for those files, one line for the message
// about a missing one; "" when it looked in the current folder only.
const char *data_places();

// The few file services the save file needs beyond the standard library.
// Paths are at most path_capacity bytes with their terminator.
constexpr int path_capacity = 4096;

// What open_regular_file found at a path.
enum : int {
    file_opened = 0,      // a regular file, open for reading in binary mode
    file_missing = 1,     // nothing there (or a link that leads nowhere)
    file_unreadable = 2,  // something there that cannot be read as a file
};
// Opens a regular file for reading without ever waiting on it: a folder, a
// pipe or a device is unreadable, not missing. The handle goes to *file.
int open_regular_file(const char *path, std::FILE **file);

// The file that a save to path must replace: path itself, or where the
// symbolic links at path lead (the last one may name a file not made yet).
// 0 when it fits into target.
int resolve_links(const char *path, char *target);

// The advisory lock that every run saving to path takes around reading,
// merging and replacing it. It is held on a file beside path (path + ".lock"),
// or on path itself in a folder that takes no new file, and waited for a few
// seconds at most: a run that stopped while holding it cannot hold the save
// for ever. A handle for unlock_saving, or -1 when no lock was had; the save
// then goes on without one.
int lock_saving(const char *path);
void unlock_saving(int handle);

// Creates a new, empty file beside path, named path + ".new-" and six
// characters that no other run uses, open for writing, with path's permissions when path
// exists. It stays locked by this run until closed. Its name goes to name.
// Null when the folder takes no new file.
std::FILE *create_file_beside(const char *path, char *name);

// Removes the files that runs which died while saving left beside path:
// only those older than ten minutes that no run holds locked.
void remove_leftovers_beside(const char *path);

// Writes count bytes over the start of the existing regular file at path,
// cuts the file there and puts it on the disk; 0 when all of that worked.
// For a folder that takes no new file beside a file that may be written.
int rewrite_in_place(const char *path, const uint8_t *bytes, int count);
