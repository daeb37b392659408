#include "key_codes.h"

#include <cstring>

namespace {

uint16_t extended(int scan) { return static_cast<uint16_t>(scan << 8); }

// Scan codes of the letter keys by position, a to z.
const uint8_t letter_scan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// US layout: what Shift makes of the other printable keys.
const char unshifted[] = "1234567890-=[]\\;',./`";
const char shifted[] = "!@#$%^&*()_+{}|:\"<>?~";

// The grey keys and their scan codes: plain, then with Ctrl (0: none).
struct grey_key {
    SDL_Keycode key;
    uint8_t plain, ctrl;
};
const grey_key grey_keys[] = {
    {SDLK_UP, 72, 0},    {SDLK_DOWN, 80, 0},     {SDLK_LEFT, 75, 115},     {SDLK_RIGHT, 77, 116}, {SDLK_HOME, 71, 119},
    {SDLK_END, 79, 117}, {SDLK_PAGEUP, 73, 132}, {SDLK_PAGEDOWN, 81, 118}, {SDLK_INSERT, 82, 0},  {SDLK_DELETE, 83, 0},
};

// The keypad without Num Lock, by the digit it carries (0-9, 10 for the dot).
const uint8_t keypad_scan[11] = {82, 79, 80, 81, 75, 0, 77, 71, 72, 73, 83};

int keypad_index(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return sc - SDL_SCANCODE_KP_1 + 1;
    if (sc == SDL_SCANCODE_KP_0) return 0;
    if (sc == SDL_SCANCODE_KP_PERIOD) return 10;
    return -1;
}

int letter_of(SDL_Scancode sc, SDL_Keycode key) {
    if (key >= 'a' && key <= 'z') return static_cast<int>(key - 'a');
    if (key < 32 || key > 126) {
        if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return sc - SDL_SCANCODE_A;
    }
    return -1;
}

}  // namespace

uint16_t bios_key(SDL_Scancode sc, SDL_Keycode key, uint16_t mods) {
    const bool shift = mods & KMOD_SHIFT, ctrl = mods & KMOD_CTRL, alt = mods & KMOD_ALT;

    if (key >= SDLK_F1 && key <= SDLK_F10) {
        int n = static_cast<int>(key - SDLK_F1);
        return extended((alt ? 104 : ctrl ? 94 : shift ? 84 : 59) + n);
    }

    int letter = letter_of(sc, key);
    if (alt) {
        // The scan code names the key where it sits, whatever it types.
        if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return extended(letter_scan[sc - SDL_SCANCODE_A]);
        if (key >= '1' && key <= '9') return extended(120 + static_cast<int>(key - '1'));
        if (key == '0') return extended(129);
        if (key == '-') return extended(130);
        if (key == '=') return extended(131);
        return 0;
    }

    int pad = keypad_index(sc);
    if (pad >= 0) {
        if (mods & KMOD_NUM) return static_cast<uint16_t>(pad == 10 ? '.' : '0' + pad);
        return extended(keypad_scan[pad]);
    }
    switch (sc) {
        case SDL_SCANCODE_KP_DIVIDE:
            return '/';
        case SDL_SCANCODE_KP_MULTIPLY:
            return '*';
        case SDL_SCANCODE_KP_MINUS:
            return '-';
        case SDL_SCANCODE_KP_PLUS:
            return '+';
        case SDL_SCANCODE_KP_ENTER:
            return ctrl ? 10 : 13;
        default:
            break;
    }

    for (const grey_key &g : grey_keys) {
        if (g.key != key) continue;
        if (!ctrl) return extended(g.plain);
        return g.ctrl ? extended(g.ctrl) : 0;
    }

    switch (key) {
        case SDLK_RETURN:
            return ctrl ? 10 : 13;
        case SDLK_BACKSPACE:
            return ctrl ? 127 : 8;
        case SDLK_ESCAPE:
            return 27;
        case SDLK_TAB:
            return shift ? extended(15) : ctrl ? 0 : 9;
        case SDLK_SPACE:
            return 32;
        default:
            break;
    }

    if (letter >= 0) {
        if (ctrl) return static_cast<uint16_t>(letter + 1);
        bool upper = shift != static_cast<bool>(mods & KMOD_CAPS);
        return static_cast<uint16_t>((upper ? 'A' : 'a') + letter);
    }
    if (ctrl) return 0;
    if (key >= 32 && key <= 126) {
        char c = static_cast<char>(key);
        if (shift) {
            const char *at = std::strchr(unshifted, c);
            if (at) c = shifted[at - unshifted];
        }
        return static_cast<uint16_t>(static_cast<unsigned char>(c));
    }
    return 0;
}
