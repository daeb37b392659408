// The game's icon: a small board of the menus' lit and dark cells on the
// night sky, drawn afresh at each size so that every edge falls on a pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// RGBA, size * size * 4 bytes.
std::vector<uint8_t> draw_icon(int size);
// OUT_DIR/pelmorix-SIZE.png for each size; fails on a write error.
void write_icons(const std::string &out_dir, const std::vector<int> &sizes);
