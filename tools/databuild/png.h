// A plain PNG writer (stored, uncompressed) for the contact sheet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgb holds w * h * 3 bytes; false when the file cannot be written.
bool write_png(const std::string &path, int w, int h, const std::vector<uint8_t> &rgb);
