// Presenting, on the window thread: the window's view of the picture, the
// frame as last presented, the pointer's redraw and the timing counters.
// The window (window.cpp) and its events (events.cpp) use it; it calls
// neither.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "picture_view.h"

struct picture_side {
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

    bool report_timing = false;
    bool presented_once = false;
    bool lit_once = false;  // a frame with a pixel that is not black was presented
    int64_t presents[2] = {}, present_us[2] = {}, longest_present_us = 0;  // [0] partial, [1] whole
    // Whole presents by their cost in steps of 10 us (the last holds the rest):
    // the median is steadier than the mean on a busy machine.
    uint32_t whole_costs[1000] = {};
};

extern picture_side *const ps;

// Fits the view to the window's surface after it showed or changed size.
void size_view();
void present_if_due();
void report_presents();
