/*
 * Turns glyphs drawn as text into pixel lists and stamps them on a picture. Both fonts are parsed
 * by read_glyph_groups; read_game_glyphs then sorts the result into fixed arrays and insists on a
 * full set, while read_captions keeps one kind as a map. All drawing goes through stamp, which
 * skips zero pixels so that the background shows through. The width functions repeat the advances
 * of the drawing functions, so a change of spacing has to be made in both.
 */
#include "fonts.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "fail.h"

std::map<std::string, std::vector<std::pair<char, glyph>>> read_glyph_groups(const std::string &path) {
    std::ifstream in(path);
    if (!in) fail(path + ": cannot be read");
    std::map<std::string, std::vector<std::pair<char, glyph>>> groups;
    // Points into the map, whose elements stay in place when further kinds are added. Null means
    // no group is open.
    std::vector<std::pair<char, glyph>> *group = nullptr;
    size_t first = 0;  // where the current group starts in its kind's list
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        std::string where = path + ":" + std::to_string(number) + ": ";
        // A comment line leaves the open group open, whereas a blank line closes it.
        if (!line.empty() && line[0] == ';') continue;
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string t; words >> t;) tokens.push_back(t);
        if (tokens.empty()) {
            group = nullptr;
            continue;
        }
        // Pixel rows must be indented with a space, since anything in the first column makes the
        // line a header.
        if (line[0] != ' ') {  // a header: the kind, then one character per glyph
            group = &groups[tokens[0]];
            // A kind may have several headers, each adding to the same list. If the first names 13
            // glyphs, the second starts at 13, and token 0 of its rows belongs to entry 13.
            first = group->size();
            for (size_t i = 1; i < tokens.size(); i++) {
                if (tokens[i].size() != 1) fail(where + "one character per glyph, got \"" + tokens[i] + "\"");
                group->push_back({tokens[i][0], glyph{}});
            }
            continue;
        }
        if (!group) fail(where + "pixel row outside a group");
        if (tokens.size() != group->size() - first) fail(where + "row does not hold one token per glyph");
        for (size_t i = 0; i < tokens.size(); i++) {
            glyph &g = (*group)[first + i].second;
            // The first row fixes the glyph's width, and later rows must match it.
            if (g.h == 0) g.w = static_cast<int>(tokens[i].size());
            if (static_cast<int>(tokens[i].size()) != g.w) fail(where + "glyph rows differ in width");
            for (char c : tokens[i]) {
                int v = c == '.' ? 0 : c == '#' ? 15 : c == 'o' ? 2 : c == '+' ? 1 : -1;
                if (v < 0) fail(where + "unknown pixel '" + std::string(1, c) + "'");
                g.pixels.push_back(static_cast<uint8_t>(v));
            }
            g.h++;
        }
    }
    return groups;
}

static void expect_size(const glyph &g, int max_w, int h, const std::string &what) {
    // The height must match exactly but the width may be smaller, which gives the lettering its
    // varying advance. A glyph named in a header without rows has height 0 and fails here.
    if (g.h != h || g.w > max_w || g.w == 0) fail("glyph " + what + ": wrong size");
}

game_glyphs read_game_glyphs(const std::string &path) {
    auto groups = read_glyph_groups(path);
    game_glyphs out;
    // Slots 0-25 are the letters, 26 the mark, 27-36 the digits and 37-46 the small digits; digit
    // 3 is slot 30, small digit 3 slot 40.
    bool seen[47] = {};
    auto take = [&](const char *kind, auto place) {
        // A kind absent from the source gives an empty list here, and the check of seen at the end
        // catches it. A glyph given twice keeps its last drawing.
        for (auto &[c, g] : groups[kind]) place(c, g);
    };
    take("letters", [&](char c, const glyph &g) {
        if (c < 'a' || c > 'z') fail(std::string("letters: '") + c + "' is no letter");
        expect_size(g, 16, 16, std::string(1, c));
        out.letters[c - 'a'] = g;
        seen[c - 'a'] = true;
    });
    take("mark", [&](char c, const glyph &g) {
        if (c != '_') fail("mark: only \"_\"");
        expect_size(g, 16, 16, "_");
        out.mark = g;
        seen[26] = true;
    });
    take("digits", [&](char c, const glyph &g) {
        if (c < '0' || c > '9') fail("digits: not a digit");
        expect_size(g, 16, 16, std::string(1, c));
        out.digits[c - '0'] = g;
        seen[27 + c - '0'] = true;
    });
    take("small", [&](char c, const glyph &g) {
        if (c < '0' || c > '9') fail("small: not a digit");
        expect_size(g, 8, 8, std::string("small ") + c);
        out.small_digits[c - '0'] = g;
        seen[37 + c - '0'] = true;
    });
    for (bool s : seen)
        if (!s) fail(path + ": a glyph is missing");
    return out;
}

std::map<char, glyph> read_captions(const std::string &path) {
    std::map<char, glyph> font;
    auto groups = read_glyph_groups(path);
    for (auto &[c, g] : groups["glyphs"]) font[c] = g;
    if (font.empty()) fail(path + ": no glyphs");
    return font;
}

static void stamp(const glyph &g, int x, int y, int colour, int scale, picture &pic) {
    for (int j = 0; j < g.h; j++)
        for (int i = 0; i < g.w; i++) {
            int v = g.pixels[j * g.w + i];
            // A negative colour keeps the glyph's own values; otherwise each non-zero pixel takes
            // the one colour.
            if (v) fill_rect(pic, x + i * scale, y + j * scale, scale, scale, colour < 0 ? v : colour);
        }
}

void draw_glyph_sheet(const game_glyphs &glyphs, picture &pic) {
    for (int n = 0; n < 26; n++) {
        // Twenty letters fill the first row and six start the second, so letter 23 lands at 48,
        // 16. The mark follows z at 96, and the digits follow the mark.
        int x = n < 20 ? 16 * n : 16 * (n - 20), y = n < 20 ? 0 : 16;
        stamp(glyphs.letters[n], x, y, -1, 1, pic);
    }
    stamp(glyphs.mark, 96, 16, -1, 1, pic);
    for (int d = 0; d < 10; d++) {
        stamp(glyphs.digits[d], 112 + 16 * d, 16, -1, 1, pic);
        stamp(glyphs.small_digits[d], 8 * d, 40, -1, 1, pic);
    }
}

int game_text_width(const game_glyphs &glyphs, const std::string &text) {
    int w = 0;
    for (char c : text) w += (c == ' ' || c == '_') ? 16 : glyphs.letters[c - 'a'].w + 2;
    // Takes off the gap after the last letter: widths 10 and 12 give 12 + 14 - 2 = 24.
    return text.empty() ? 0 : w - 2;
}

void draw_game_text(const game_glyphs &glyphs, const std::string &text, int x, int y, int colour, picture &pic) {
    for (char c : text) {
        if (c == ' ') {
            x += 16;
        } else if (c == '_') {
            stamp(glyphs.mark, x, y, colour, 1, pic);
            x += 16;
        } else if (c >= 'a' && c <= 'z') {
            stamp(glyphs.letters[c - 'a'], x, y, colour, 1, pic);
            x += glyphs.letters[c - 'a'].w + 2;
        } else {
            fail(std::string("game lettering has no '") + c + "'");
        }
    }
}

int caption_width(const std::map<char, glyph> &font, const std::string &text, int scale) {
    int w = 0;
    for (char c : text) {
        auto it = font.find(c);
        // A character the font lacks is measured like a space, though draw_caption ends the build
        // on it.
        w += (c == ' ' || it == font.end()) ? 3 : it->second.w + 1;
    }
    // The last character's gap of one font pixel is dropped before scaling: two glyphs 5 wide at
    // scale 2 give (12 - 1) * 2 = 22.
    return text.empty() ? 0 : (w - 1) * scale;
}

void draw_caption(const std::map<char, glyph> &font, const std::string &text, int x, int y, int colour, int scale,
                  picture &pic) {
    for (char c : text) {
        if (c == ' ') {
            x += 3 * scale;
            continue;
        }
        auto it = font.find(c);
        if (it == font.end()) fail(std::string("captions have no '") + c + "'");
        stamp(it->second, x, y, colour, scale, pic);
        x += (it->second.w + 1) * scale;
    }
}

void draw_caption_shadowed(const std::map<char, glyph> &font, const std::string &text, int x, int y, int colour,
                           int shadow, int scale, picture &pic) {
    // The shadow goes first so that the lettering covers it where they overlap.
    draw_caption(font, text, x + scale, y + scale, shadow, scale, pic);
    draw_caption(font, text, x, y, colour, scale, pic);
}

void draw_caption_centred(const std::map<char, glyph> &font, const std::string &text, int x, int y, int colour,
                          int shadow, int scale, picture &pic) {
    // The shadow is left out of the width, so the lettering itself is centred: 22 wide around 160
    // starts at 149.
    int left = x - caption_width(font, text, scale) / 2;
    if (shadow >= 0)
        draw_caption_shadowed(font, text, left, y, colour, shadow, scale, pic);
    else
        draw_caption(font, text, left, y, colour, scale, pic);
}
