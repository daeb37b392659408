// pelmorix: the game in a desktop window.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include "start.h"

int main(int argc, char **argv) { return run_desktop(argc, argv); }
