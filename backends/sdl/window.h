// The window thread's state, shared by its files: the window and its view,
// the picture as last presented, the host pointer, the audio device and the
// timing counters.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "picture_view.h"

struct window_side {
    SDL_Window *window = nullptr;
    bool graphics = false;
    SDL_Surface *surface = nullptr;
    SDL_Surface *canvas = nullptr;  // only when the window's pixels are not 32-bit
    view_rect view;
    int points_w = 1, points_h = 1;  // the window in mouse-event coordinates
    axis_plan across, down;

    // The game's last frame, and what the window shows.
    uint8_t frame[64000] = {};
    uint8_t colours[768] = {};
    uint8_t mask = 255;
    bool pointer_shown = false;
    uint64_t frame_seen = 0;
    uint8_t composed[64000] = {};
    uint8_t presented[64000] = {};
    uint32_t lookup[256] = {};
    uint8_t lookup_colours[768] = {};
    uint8_t lookup_mask = 0;
    bool redraw_all = true;
    bool send_all = true;  // the bars too: the window is new, resized or was covered

    bool pointer_moved = false;
    int64_t pointer_due = 0;
    bool cursor_hidden = false;

    bool audio_tried = false;
    bool report_timing = false;
    bool fullscreen = false;
    bool presented_once = false;
    int64_t presents[2] = {}, present_us[2] = {}, longest_present_us = 0;  // [0] partial, [1] whole
    // Whole presents by their cost in steps of 10 us (the last holds the rest):
    // the median is steadier than the mean on a busy machine.
    uint32_t whole_costs[1000] = {};
};

extern window_side *const ws;

// window.cpp
void size_view();
// Standard error to /dev/null and back: the libraries under SDL report every
// driver they try and fail.
int hush_stderr();
void restore_stderr(int saved);

// events.cpp
void handle(const SDL_Event &e);
void find_pointer();

// present.cpp
void present_if_due();
void report_presents();

// audio.cpp
// Opens the sound device once the first picture is out (its keeper thread
// rests and reopens it from then on), and closes it at the end.
void open_audio();
void close_audio();
