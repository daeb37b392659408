#include "bios_keys.h"

namespace {

constexpr uint16_t ext(int scan) { return static_cast<uint16_t>(scan << 8); }

}  // namespace

// The US layout, as the BIOS knows it. Keys the old call drops with a
// modifier (Ctrl+Up, Alt+arrows, F11, F12) give 0 or have no row.
const bios_key_row bios_keys[] = {
    {4, "KeyA", 'a', 'A', 1, ext(30)},
    {5, "KeyB", 'b', 'B', 2, ext(48)},
    {6, "KeyC", 'c', 'C', 3, ext(46)},
    {7, "KeyD", 'd', 'D', 4, ext(32)},
    {8, "KeyE", 'e', 'E', 5, ext(18)},
    {9, "KeyF", 'f', 'F', 6, ext(33)},
    {10, "KeyG", 'g', 'G', 7, ext(34)},
    {11, "KeyH", 'h', 'H', 8, ext(35)},
    {12, "KeyI", 'i', 'I', 9, ext(23)},
    {13, "KeyJ", 'j', 'J', 10, ext(36)},
    {14, "KeyK", 'k', 'K', 11, ext(37)},
    {15, "KeyL", 'l', 'L', 12, ext(38)},
    {16, "KeyM", 'm', 'M', 13, ext(50)},
    {17, "KeyN", 'n', 'N', 14, ext(49)},
    {18, "KeyO", 'o', 'O', 15, ext(24)},
    {19, "KeyP", 'p', 'P', 16, ext(25)},
    {20, "KeyQ", 'q', 'Q', 17, ext(16)},
    {21, "KeyR", 'r', 'R', 18, ext(19)},
    {22, "KeyS", 's', 'S', 19, ext(31)},
    {23, "KeyT", 't', 'T', 20, ext(20)},
    {24, "KeyU", 'u', 'U', 21, ext(22)},
    {25, "KeyV", 'v', 'V', 22, ext(47)},
    {26, "KeyW", 'w', 'W', 23, ext(17)},
    {27, "KeyX", 'x', 'X', 24, ext(45)},
    {28, "KeyY", 'y', 'Y', 25, ext(21)},
    {29, "KeyZ", 'z', 'Z', 26, ext(44)},
    {30, "Digit1", '1', '!', 0, ext(120)},
    {31, "Digit2", '2', '@', 0, ext(121)},
    {32, "Digit3", '3', '#', 0, ext(122)},
    {33, "Digit4", '4', '$', 0, ext(123)},
    {34, "Digit5", '5', '%', 0, ext(124)},
    {35, "Digit6", '6', '^', 0, ext(125)},
    {36, "Digit7", '7', '&', 0, ext(126)},
    {37, "Digit8", '8', '*', 0, ext(127)},
    {38, "Digit9", '9', '(', 0, ext(128)},
    {39, "Digit0", '0', ')', 0, ext(129)},
    {40, "Enter", 13, 13, 10, 0},
    {41, "Escape", 27, 27, 27, 0},
    {42, "Backspace", 8, 8, 127, 0},
    {43, "Tab", 9, ext(15), 0, 0},
    {44, "Space", ' ', ' ', ' ', 0},
    {45, "Minus", '-', '_', 0, ext(130)},
    {46, "Equal", '=', '+', 0, ext(131)},
    {47, "BracketLeft", '[', '{', 0, 0},
    {48, "BracketRight", ']', '}', 0, 0},
    {49, "Backslash", '\\', '|', 0, 0},
    {51, "Semicolon", ';', ':', 0, 0},
    {52, "Quote", '\'', '"', 0, 0},
    {53, "Backquote", '`', '~', 0, 0},
    {54, "Comma", ',', '<', 0, 0},
    {55, "Period", '.', '>', 0, 0},
    {56, "Slash", '/', '?', 0, 0},
    {58, "F1", ext(59), ext(84), ext(94), ext(104)},
    {59, "F2", ext(60), ext(85), ext(95), ext(105)},
    {60, "F3", ext(61), ext(86), ext(96), ext(106)},
    {61, "F4", ext(62), ext(87), ext(97), ext(107)},
    {62, "F5", ext(63), ext(88), ext(98), ext(108)},
    {63, "F6", ext(64), ext(89), ext(99), ext(109)},
    {64, "F7", ext(65), ext(90), ext(100), ext(110)},
    {65, "F8", ext(66), ext(91), ext(101), ext(111)},
    {66, "F9", ext(67), ext(92), ext(102), ext(112)},
    {67, "F10", ext(68), ext(93), ext(103), ext(113)},
    {73, "Insert", ext(82), ext(82), 0, 0},
    {74, "Home", ext(71), ext(71), ext(119), 0},
    {75, "PageUp", ext(73), ext(73), ext(132), 0},
    {76, "Delete", ext(83), ext(83), 0, 0},
    {77, "End", ext(79), ext(79), ext(117), 0},
    {78, "PageDown", ext(81), ext(81), ext(118), 0},
    {79, "ArrowRight", ext(77), ext(77), ext(116), 0},
    {80, "ArrowLeft", ext(75), ext(75), ext(115), 0},
    {81, "ArrowDown", ext(80), ext(80), 0, 0},
    {82, "ArrowUp", ext(72), ext(72), 0, 0},
    // The keypad without Num Lock; with it, the host types its digits.
    {84, "NumpadDivide", '/', '/', '/', 0},
    {85, "NumpadMultiply", '*', '*', '*', 0},
    {86, "NumpadSubtract", '-', '-', '-', 0},
    {87, "NumpadAdd", '+', '+', '+', 0},
    {88, "NumpadEnter", 13, 13, 10, 0},
    {89, "Numpad1", ext(79), ext(79), ext(79), 0},
    {90, "Numpad2", ext(80), ext(80), ext(80), 0},
    {91, "Numpad3", ext(81), ext(81), ext(81), 0},
    {92, "Numpad4", ext(75), ext(75), ext(75), 0},
    {93, "Numpad5", 0, 0, 0, 0},
    {94, "Numpad6", ext(77), ext(77), ext(77), 0},
    {95, "Numpad7", ext(71), ext(71), ext(71), 0},
    {96, "Numpad8", ext(72), ext(72), ext(72), 0},
    {97, "Numpad9", ext(73), ext(73), ext(73), 0},
    {98, "Numpad0", ext(82), ext(82), ext(82), 0},
    {99, "NumpadDecimal", ext(83), ext(83), ext(83), 0},
};
const int bios_key_count = static_cast<int>(sizeof bios_keys / sizeof bios_keys[0]);

int bios_key_of_usage(int usage) {
    for (int row = 0; row < bios_key_count; ++row)
        if (bios_keys[row].usage == usage) return row;
    return -1;
}

uint16_t bios_word(int row, uint16_t modifiers, int typed) {
    const bios_key_row *k = row >= 0 && row < bios_key_count ? &bios_keys[row] : nullptr;
    if (modifiers & bios_alt) return k ? k->alt : 0;
    if (modifiers & bios_ctrl) return k ? k->ctrl : 0;
    if (typed >= 32 && typed <= 126) return static_cast<uint16_t>(typed);
    if (!k) return 0;
    return modifiers & bios_shift ? k->shift : k->plain;
}
