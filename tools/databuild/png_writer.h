// A plain PNG writer for the contact sheet and the icons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgb holds w * h * channels bytes: 3 for RGB, 4 for RGB with alpha; false
// when the file cannot be written.
bool write_png(const std::string &path, int w, int h, const std::vector<uint8_t> &rgb, int channels = 3);
