// The two hand-drawn fonts: the game's glyph sheet (glyphs.txt) and the
// caption lettering of the pictures (captions.txt).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "canvas.h"

struct glyph {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;  // w * h colour values, 0 = nothing
};

struct game_glyphs {
    glyph letters[26];
    glyph mark;  // "_"
    glyph digits[10];
    glyph small_digits[10];
};

// A "kind chars..." header and rows of side-by-side glyphs; see the files.
// Ends the build with a message naming the line when the source is wrong.
std::map<std::string, std::vector<std::pair<char, glyph>>> read_glyph_groups(const std::string &path);

game_glyphs read_game_glyphs(const std::string &path);
std::map<char, glyph> read_captions(const std::string &path);

// misc.lbm: every glyph at its cell of the sheet.
void draw_glyph_sheet(const game_glyphs &glyphs, picture &pic);

// Text as the game sets it (advance + 2, 16 for a space or "_"), every
// glyph pixel drawn in its own colour, or in colour when that is not -1.
int game_text_width(const game_glyphs &glyphs, const std::string &text);
void draw_game_text(const game_glyphs &glyphs, const std::string &text, int x, int y, int colour, picture &pic);

// Caption lettering, each font pixel a scale x scale block.
int caption_width(const std::map<char, glyph> &font, const std::string &text, int scale = 1);
void draw_caption(const std::map<char, glyph> &font, const std::string &text, int x, int y, int colour, int scale,
                  picture &pic);
// The same with a shadow one block below and to the right.
void draw_caption_shadowed(const std::map<char, glyph> &font, const std::string &text, int x, int y, int colour,
                           int shadow, int scale, picture &pic);
// Centred on x.
void draw_caption_centred(const std::map<char, glyph> &font, const std::string &text, int x, int y, int colour,
                          int shadow, int scale, picture &pic);
