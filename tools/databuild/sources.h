// Everything the pictures are made from, read once from data/.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "fonts.h"
#include "shape_table.h"

struct art_sources {
    game_glyphs glyphs;
    std::map<char, glyph> captions;
    std::vector<shape_source> shapes;
};

// The names of the archive's pictures, in archive order.
std::vector<std::string> archive_names();
void make_picture(const std::string &name, const art_sources &src, picture &pic);
