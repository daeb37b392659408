// The game's icon: a small board of the menus' lit and dark cells on the
// night sky, drawn afresh at each size so that every edge falls on a pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// RGBA, size * size * 4 bytes. A maskable icon fills its square and keeps
// the board in the middle, for launchers that cut their own shape.
std::vector<uint8_t> draw_icon(int size, bool maskable = false);
// The same art as SVG, drawn at 256 units: the squares of the 256 px icon.
std::string draw_scalable_icon();
// OUT_DIR/pelmorix-SIZE.png for each size, pelmorix-maskable-512.png and
// pelmorix.svg; fails on a write error.
void write_icons(const std::string &out_dir, const std::vector<int> &sizes);
