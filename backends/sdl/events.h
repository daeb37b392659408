// The window's events, on the window thread: the pointer, the buttons and
// the keys go to the PC.
#pragma once

#include <SDL.h>

void handle(const SDL_Event &e);
// Where the host pointer is now, for when no motion event tells: the window
// just showed, changed its size or the pointer came in.
void find_pointer();
