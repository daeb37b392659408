// Writes the PC's key table (backends/pc/bios_keys.cpp) for the page, run
// by node when the page is built: key_table.js, which keys.js reads, and
// key_words.json, the word for every key with every modifier, which the
// page's key test holds keys.js to.
#include <cstdio>

#include "bios_keys.h"

namespace {

// The key as the browser names what it types: a character 32-126, or none.
void write_key(std::FILE *out, int typed) {
    if (typed == '"' || typed == '\\')
        std::fprintf(out, "\"\\%c\"", typed);
    else if (typed >= 32 && typed <= 126)
        std::fprintf(out, "\"%c\"", typed);
    else
        std::fputs("\"Unidentified\"", out);
}

// Each key with each set of modifiers, typing what a US layout types (the
// table's own character) and typing nothing; the letters also typing
// another layout's letter.
void write_words(std::FILE *out) {
    std::fputs("[\n", out);
    bool first = true;
    for (int row = 0; row < bios_key_count; ++row) {
        const bios_key_row &k = bios_keys[row];
        for (uint16_t mods = 0; mods < 8; ++mods) {
            uint16_t us = mods & bios_shift ? k.shift : k.plain;
            int typings[3] = {us >= 32 && us <= 126 ? us : 0, 0,
                              k.plain >= 'a' && k.plain <= 'z' ? 'z' - (k.plain - 'a') : -1};
            for (int typed : typings) {
                if (typed < 0) continue;
                std::fprintf(out, "%s  {\"code\": \"%s\", \"key\": ", first ? "" : ",\n", k.code);
                write_key(out, typed);
                std::fprintf(out, ", \"shift\": %d, \"ctrl\": %d, \"alt\": %d, \"word\": %d}",
                             mods & bios_shift ? 1 : 0, mods & bios_ctrl ? 1 : 0, mods & bios_alt ? 1 : 0,
                             bios_word(row, mods, typed));
                first = false;
            }
        }
    }
    // A key the table lacks: the one left of Z on a European keyboard.
    for (uint16_t mods = 0; mods < 8; ++mods)
        std::fprintf(out,
                     ",\n  {\"code\": \"IntlBackslash\", \"key\": \"<\", \"shift\": %d, \"ctrl\": %d, \"alt\": %d, "
                     "\"word\": %d}",
                     mods & bios_shift ? 1 : 0, mods & bios_ctrl ? 1 : 0, mods & bios_alt ? 1 : 0,
                     bios_word(-1, mods, '<'));
    std::fputs("\n]\n", out);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: key_table KEY_TABLE.js KEY_WORDS.json\n");
        return 2;
    }
    std::FILE *js = std::fopen(argv[1], "w");
    if (!js) return 1;
    std::fputs(
        "// The PC's key table, made from backends/pc/bios_keys.cpp when the page was built:\n"
        "// [code, plain, shift, ctrl, alt] a key, as bios_keys.h says.\n"
        "var pelmorixKeys = [\n",
        js);
    for (int row = 0; row < bios_key_count; ++row) {
        const bios_key_row &k = bios_keys[row];
        std::fprintf(js, "  [\"%s\", %d, %d, %d, %d]%s\n", k.code, k.plain, k.shift, k.ctrl, k.alt,
                     row + 1 < bios_key_count ? "," : "");
    }
    std::fputs("];\n", js);
    bool written = std::fclose(js) == 0;
    std::FILE *json = std::fopen(argv[2], "w");
    if (!json) return 1;
    write_words(json);
    return written && std::fclose(json) == 0 ? 0 : 1;
}
