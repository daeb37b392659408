// Reading one named picture out of the picture archive pelmorix.img.
#pragma once

#include <cstdint>

enum picture_result : int {
    picture_ok = 0,
    picture_unopenable = 1,   // the archive cannot be opened
    picture_corrupted = 2,    // a name field hit the end of the file or a 255
    picture_nonstandard = 3,  // no CMAP or BODY before the end of the file
};

// Far beyond what the game's archive holds (some thirty pictures, under half
// a megabyte): a walk past either is a damaged or a never-ending file.
constexpr int archive_entry_limit = 4096;
constexpr long archive_byte_limit = 64L << 20;

// Reads the named entry into 64000 pixels and a 768-byte palette; ends the
// program with the archive's message when that fails.
void load_picture(const char *name, uint8_t *pixels, uint8_t *palette);

// The same reading from any archive file, reporting instead of ending.
int read_picture(const char *path, const char *name, uint8_t *pixels, uint8_t *palette);
