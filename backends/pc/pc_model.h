// The PC the game runs on, the same for every host: colour table, retrace,
// mouse driver, keyboard buffer, speaker, calendar clock, and the idle gate
// that lets a busy-polling game sleep. It implements platform/pc.h for
// the game; a host starts it, feeds it input and supplies host_hooks.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct pc_config {
    bool mouse = true;            // false: the mouse driver does not answer
    bool present_frames = false;  // the host wants host_present
    uint32_t clock_at_zero = 0;   // the calendar clock at the PC's time 0, in seconds
    std::string record_path;      // non-empty: write the session as a runner script there
    // A record kept in memory (the page's) must not grow for ever: past
    // record_tones_up_to bytes the speaker's comments stop, past
    // record_up_to the record itself ends with a line that says so. 0: no
    // bound, for a record on a disk.
    int64_t record_tones_up_to = 0;
    int64_t record_up_to = 0;
    // The longest an idle loop sleeps when neither input nor the clock's next
    // second wakes it: how soon a host answers what cannot wake the game (a
    // signal, on a desktop whose window thread cannot be woken from one).
    int64_t longest_idle_us = 100000;
    // The host feeds input on the game's own thread (a runner, a page):
    // the PC takes no locks.
    bool one_thread = false;
    // The series the player asked for ("" for none): the game reads it as
    // asked_series() and a record names it beside the clock.
    std::string series;
};

// Starts a fresh PC: buttons up, no keys, a black frame and colour table.
// A record that cannot be opened or written is said once on standard error,
// and the game that ends well then ends with status 1.
void pc_start(const pc_config &config);
// Opens an output the player named (a record, a trace) for writing, never
// waiting on it; null when it cannot be had.
std::FILE *pc_open_output(const char *path);

// Input, from any thread of the host. Positions are mouse units (x 0..639,
// y 0..199, clamped); a button is its bit (1 left, 2 right); a key is a BIOS word
// (character in the low byte, or 0 there and the scan code in the high byte).
void pc_move(int x, int y);
void pc_button(int bit, bool down);
// false when the keyboard buffer is full and the key is lost.
bool pc_key(uint16_t word);
// The player asked the host to end the game (window closed, Ctrl+C, a signal).
void pc_quit();
bool pc_quit_asked();
// Counts every input, so a sleeping host can tell that something arrived.
uint64_t pc_input_serial();
// When the next retrace begins, after now (the PC's time, microseconds).
int64_t pc_next_retrace(int64_t now_us);
// For a host whose clock moves one step at every poll, asked to sleep: true
// when the loop asking has made the same pass of polls twice, with *polls the
// polls in a pass and *until_us the time before which none of the pass's
// answers can change unless input comes (the retrace's bit, the clock's
// second, a queued button change). The host may then move its clock on by
// whole passes that end before both: the game cannot tell it from stepping.
bool pc_idle_pass(int64_t now_us, int *polls, int64_t *until_us);

// What the PC shows, for hosts that draw it themselves and for tests.
const uint8_t *pc_colour_table();  // 768 six-bit components
uint8_t pc_pixel_mask();
bool pc_pointer_shown();
void pc_pointer_position(int16_t *x, int16_t *y);  // live
