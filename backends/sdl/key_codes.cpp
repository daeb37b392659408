#include "key_codes.h"

#include "bios_keys.h"

namespace {

// The digit a keypad key carries (0-9, 10 for the dot), or -1.
int keypad_digit(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return sc - SDL_SCANCODE_KP_1 + 1;
    if (sc == SDL_SCANCODE_KP_0) return 0;
    if (sc == SDL_SCANCODE_KP_PERIOD) return 10;
    return -1;
}

// What the layout types on the key, as the page's browser says it: SDL
// names the key's unshifted character, so Shift and Caps Lock are applied
// here, Shift by the US layout's table where the layout agrees with it.
int typed_on(const bios_key_row &k, SDL_Keycode key, uint16_t mods) {
    const bool shift = mods & KMOD_SHIFT;
    int pad = keypad_digit(static_cast<SDL_Scancode>(k.usage));
    if (pad >= 0) return mods & KMOD_NUM ? (pad == 10 ? '.' : '0' + pad) : 0;
    int typed = key >= 32 && key <= 126 ? static_cast<int>(key) : 0;
    // A layout without Latin letters types the letter of the key's place.
    if (!typed && k.plain >= 'a' && k.plain <= 'z') typed = k.plain;
    if (typed >= 'a' && typed <= 'z') return shift != static_cast<bool>(mods & KMOD_CAPS) ? typed - 32 : typed;
    if (shift && typed == k.plain) return k.shift;
    return typed;
}

}  // namespace

uint16_t bios_key(SDL_Scancode sc, SDL_Keycode key, uint16_t mods) {
    int row = bios_key_of_usage(sc);
    uint16_t modifiers = static_cast<uint16_t>((mods & KMOD_SHIFT ? bios_shift : 0) |
                                               (mods & KMOD_CTRL ? bios_ctrl : 0) | (mods & KMOD_ALT ? bios_alt : 0));
    // A key the table lacks (the one left of Z on a European keyboard) types
    // what its layout gives.
    if (row < 0) return bios_word(row, modifiers, key >= 32 && key <= 126 ? static_cast<int>(key) : 0);
    return bios_word(row, modifiers, typed_on(bios_keys[row], key, mods));
}
