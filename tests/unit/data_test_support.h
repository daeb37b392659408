// Reading the built archive back through the game's own reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/archive.h"
#include "pictures/catalogue.h"

inline std::string data_file(const char *name) { return std::string(PELMORIX_DATA_DIR) + "/" + name; }

struct loaded_picture {
    int result = -1;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(64000);
    std::vector<uint8_t> palette = std::vector<uint8_t>(768);
    int at(int x, int y) const { return pixels[y * 320 + x]; }
};

inline loaded_picture load_data_picture(const std::string &name) {
    loaded_picture p;
    p.result = read_picture(data_file("pelmorix.img").c_str(), name.c_str(), p.pixels.data(), p.palette.data());
    return p;
}

inline std::vector<std::string> catalogue_names() { return {std::begin(picture_names), std::end(picture_names)}; }
