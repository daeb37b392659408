// Writing pictures as IFF "PBM" files (one byte a pixel, ByteRun1 packed),
// the archive that holds them, and reading both back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

std::vector<uint8_t> pack_byterun1(const uint8_t *row, int length);
std::vector<uint8_t> write_pbm(const picture &pic);

struct archive_entry {
    std::string name;
    std::vector<uint8_t> data;
};
std::vector<uint8_t> write_archive(const std::vector<archive_entry> &entries);

// Reads a PBM written by write_pbm back (palette back in 0-63); false when
// it is not one.
bool read_pbm(const std::vector<uint8_t> &data, picture &pic);
