#include "key_codes.h"

#include <gtest/gtest.h>

namespace {

struct key_case {
    const char *name;
    SDL_Scancode scancode;
    SDL_Keycode key;
    uint16_t mods;
    uint16_t word;  // character, or scan code << 8 for an extended key
};

constexpr uint16_t ext(int scan) { return static_cast<uint16_t>(scan << 8); }

const key_case cases[] = {
    {"letter", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 'a'},
    {"shifted letter", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, 'A'},
    {"caps lock", SDL_SCANCODE_Q, SDLK_q, KMOD_CAPS, 'Q'},
    {"caps lock and shift", SDL_SCANCODE_Q, SDLK_q, KMOD_CAPS | KMOD_RSHIFT, 'q'},
    {"digit", SDL_SCANCODE_7, SDLK_7, KMOD_NONE, '7'},
    {"shifted digit", SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, '!'},
    {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, 32},
    {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, 13},
    {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, 13},
    {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, 8},
    {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 27},
    {"tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, 9},
    {"shift tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, ext(15)},
    {"ctrl letter", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, 3},
    {"up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, ext(72)},
    {"down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, ext(80)},
    {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, ext(75)},
    {"right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, ext(77)},
    {"home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, ext(71)},
    {"end", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, ext(79)},
    {"page up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, ext(73)},
    {"page down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, ext(81)},
    {"insert", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, ext(82)},
    {"delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, ext(83)},
    {"ctrl left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, ext(115)},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, ext(59)},
    {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, ext(68)},
    {"shift F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, ext(84)},
    {"ctrl F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LCTRL, ext(94)},
    {"alt F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_LALT, ext(113)},
    {"F12, unknown to the old BIOS call", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, 0},
    {"alt Q", SDL_SCANCODE_Q, SDLK_q, KMOD_LALT, ext(16)},
    {"alt P", SDL_SCANCODE_P, SDLK_p, KMOD_LALT, ext(25)},
    {"alt A", SDL_SCANCODE_A, SDLK_a, KMOD_LALT, ext(30)},
    {"alt L", SDL_SCANCODE_L, SDLK_l, KMOD_LALT, ext(38)},
    {"alt Z", SDL_SCANCODE_Z, SDLK_z, KMOD_RALT, ext(44)},
    {"alt M", SDL_SCANCODE_M, SDLK_m, KMOD_LALT, ext(50)},
    {"alt 1", SDL_SCANCODE_1, SDLK_1, KMOD_LALT, ext(120)},
    {"alt 0", SDL_SCANCODE_0, SDLK_0, KMOD_LALT, ext(129)},
    {"ctrl F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_RCTRL, ext(103)},
    {"ctrl up, unknown to the old BIOS call", SDL_SCANCODE_UP, SDLK_UP, KMOD_LCTRL, 0},
    {"shifted punctuation", SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_LSHIFT, '?'},
    // A French layout: the key where Q sits in the US layout types 'a';
    // Alt gives the scan code of the key where it is.
    {"layout letter", SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, 'a'},
    {"alt on a layout letter", SDL_SCANCODE_Q, SDLK_a, KMOD_LALT, ext(16)},
    // Ctrl too names the key by its place, as the BIOS knows only places.
    {"ctrl on a layout letter", SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL, 17},
    {"a layout's digit key", SDL_SCANCODE_1, '&', KMOD_LSHIFT, '&'},
    // A layout without Latin letters types the letter of the key's place.
    {"non-latin layout", SDL_SCANCODE_F, 0x430, KMOD_NONE, 'f'},
    {"non-latin layout with caps lock", SDL_SCANCODE_F, 0x430, KMOD_CAPS, 'F'},
    {"keypad arrow", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, ext(72)},
    {"keypad digit with num lock", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, '8'},
    {"keypad dot", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, ext(83)},
    {"shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, 0},
    {"a key the table lacks types its character", SDL_SCANCODE_NONUSBACKSLASH, '<', KMOD_NONE, '<'},
    {"a key the table lacks, with alt", SDL_SCANCODE_NONUSBACKSLASH, '<', KMOD_LALT, 0},
};

TEST(DesktopKeys, MapHostKeysToBiosCodes) {
    for (const key_case &c : cases) EXPECT_EQ(bios_key(c.scancode, c.key, c.mods), c.word) << c.name;
}

}  // namespace
