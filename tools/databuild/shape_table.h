// The shape table drawn in shapes.txt, and the file pelmorix.pcs made of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int shape_ids = 200;
constexpr int shape_entries = 128;
constexpr int pcs_size = shape_ids * shape_entries * 2;

struct shape_offset {
    int dx, dy;
};

struct shape_source {
    bool present = false;
    std::string idea;
    std::vector<shape_offset> offsets;  // in the order a press toggles them
};

std::vector<shape_source> read_shapes(const std::string &path);
// 200 shapes of 128 (column delta, row delta) pairs; 127 ends a list.
std::vector<uint8_t> pack_shape_file(const std::vector<shape_source> &shapes);
