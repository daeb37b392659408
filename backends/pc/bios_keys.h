// The keys the PC's keyboard knows, and the word its BIOS stores for each.
#pragma once

#include <cstdint>

// A key by its place on the keyboard: its USB usage (what SDL numbers its
// scan codes by) and its name in the browser's KeyboardEvent.code, then the
// BIOS word it gives plain, with Shift, with Ctrl and with Alt: the
// character, or an extended key's scan code << 8; 0 where the BIOS's old
// keyboard call stores nothing. The page's copy is made from this table
// when the page is built.
struct bios_key_row {
    uint8_t usage;
    const char *code;
    uint16_t plain, shift, ctrl, alt;
};

extern const bios_key_row bios_keys[];
extern const int bios_key_count;

enum bios_modifier : uint16_t { bios_shift = 1, bios_ctrl = 2, bios_alt = 4 };

// The row of the key with that usage, or -1.
int bios_key_of_usage(int usage);

// The word for a press of the key in row with the modifiers: Alt wins over
// Ctrl, Ctrl over what the host's layout typed (a character 32-126, or 0
// for none: the keypad's digits with Num Lock, a letter where another layout
// puts it), and that over Shift. A key the table lacks (row -1) gives only
// what it types. The page's keys.js follows the same rule.
uint16_t bios_word(int row, uint16_t modifiers, int typed);
