// Host keys as the BIOS keyboard service returns them.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>

// The BIOS word of a key press: the character code in the low byte, or 0
// there and the scan code in the high byte for an extended key (arrows,
// function keys, Alt+letter); 0 when the BIOS would store nothing.
uint16_t bios_key(SDL_Scancode scancode, SDL_Keycode key, uint16_t mods);
