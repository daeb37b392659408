// The PC the game runs on, the same for every host: colour table, retrace,
// mouse driver, keyboard buffer, speaker, calendar clock, and the idle gate
// that lets a busy-polling game sleep. It implements platform/pc.h for
// the game; a host starts it, feeds it input and supplies host.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct pc_config {
    bool mouse = true;            // false: the mouse driver does not answer
    bool present_frames = false;  // the host wants host_present
    uint32_t clock_at_zero = 0;   // the calendar clock at the PC's time 0, in seconds
    std::string record_path;      // non-empty: write the session as a runner script there
    // The longest an idle loop sleeps when neither input nor the clock's next
    // second wakes it: how soon a host answers what cannot wake the game (a
    // signal, on a desktop whose window thread cannot be woken from one).
    int64_t longest_idle_us = 100000;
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

// What the PC shows, for hosts that draw it themselves and for tests.
const uint8_t *pc_colour_table();  // 768 six-bit components
uint8_t pc_pixel_mask();
bool pc_pointer_shown();
void pc_pointer_position(int16_t *x, int16_t *y);  // live
