#include "pictures/archive.h"

#include <cstdio>
#include <cstring>

#include "ending/shut_down.h"
#include "pictures/archive_test_seam.h"
#include "platform/pc.h"
#include "state/game_files.h"

namespace {

constexpr int pixel_count = 64000;

int read_length(FILE *file, int32_t &length) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        int b = std::fgetc(file);
        if (b == EOF) return picture_corrupted;
        value |= static_cast<uint32_t>(b) << (8 * i);
    }
    length = static_cast<int32_t>(value);
    return picture_ok;
}

void skip(FILE *file, int count) {
    for (int i = 0; i < count; ++i) std::fgetc(file);
}

}  // namespace

// The walk ends by itself in any file: an archive past either limit, or a
// file whose bytes never end, is reported as corrupted.
int find_entry(FILE *file, const char *name) {
    for (int entry = 0; entry < archive_entry_limit; ++entry) {
        char field[12];
        for (char &c : field) {
            int b = std::fgetc(file);
            if (b == EOF || b == 255) return picture_corrupted;
            c = static_cast<char>(b);
        }
        // A field without a zero byte names nothing.
        bool match = std::memchr(field, 0, sizeof field) && std::strcmp(field, name) == 0;
        int32_t length = 0;
        bool have_length = read_length(file, length) == picture_ok;
        // The wanted entry's length is never used: a file cut inside it ends
        // in the search for CMAP instead.
        if (match) return picture_ok;
        // A negative length would walk backwards, possibly for ever.
        if (!have_length || length < 0) return picture_corrupted;
        if (length > archive_byte_limit || std::fseek(file, length, SEEK_CUR) != 0) return picture_corrupted;
        long at = std::ftell(file);
        if (at < 0 || at > archive_byte_limit) return picture_corrupted;
    }
    return picture_corrupted;
}

namespace {

// Past the archive's limit the search stops as it would at the end of the file.
int find_chunk(FILE *file, const char *tag) {
    int matched = 0;
    for (long searched = 0;; ++searched) {
        int b = searched < archive_byte_limit ? std::fgetc(file) : EOF;
        if (b == EOF) return picture_nonstandard;
        if (b == static_cast<unsigned char>(tag[matched])) {
            if (++matched == 4) return picture_ok;
        } else {
            matched = b == static_cast<unsigned char>(tag[0]) ? 1 : 0;
        }
    }
}

int read_cmap(FILE *file, uint8_t *palette) {
    int result = find_chunk(file, "CMAP");
    if (result != picture_ok) return result;
    skip(file, 4);
    for (int i = 0; i < 768; ++i) {
        int b = std::fgetc(file);
        palette[i] = static_cast<uint8_t>(b == EOF ? 0 : b / 4);
    }
    return picture_ok;
}

// ByteRun1. A run is cut at the last pixel, and pixels the file ends before
// are left black: a damaged picture shows what it holds and nothing else.
int read_body(FILE *file, uint8_t *pixels) {
    int result = find_chunk(file, "BODY");
    if (result != picture_ok) return result;
    skip(file, 4);
    int n = 0;
    bool more = true;
    // Control bytes of 128 write nothing: a file that never ends could
    // supply them for ever.
    for (long controls = 0; more && n < pixel_count && controls < archive_byte_limit; ++controls) {
        int c = std::fgetc(file);
        if (c == EOF) break;
        if (c < 128) {
            for (int i = 0; i <= c; ++i) {
                int b = std::fgetc(file);
                if (b == EOF) {
                    more = false;
                    break;
                }
                if (n < pixel_count) pixels[n++] = static_cast<uint8_t>(b);
            }
        } else if (c > 128) {
            int b = std::fgetc(file);
            if (b == EOF) break;
            for (int i = 0; i < 257 - c && n < pixel_count; ++i) pixels[n++] = static_cast<uint8_t>(b);
        }
    }
    if (n < pixel_count) std::memset(pixels + n, 0, static_cast<size_t>(pixel_count - n));
    return picture_ok;
}

}  // namespace

int read_picture(const char *path, const char *name, uint8_t *pixels, uint8_t *palette) {
    FILE *file = open_game_file(path);
    if (!file) return picture_unopenable;
    int result = find_entry(file, name);
    if (result == picture_ok) result = read_cmap(file, palette);
    if (result == picture_ok) result = read_body(file, pixels);
    std::fclose(file);
    return result;
}

void load_picture(const char *name, uint8_t *pixels, uint8_t *palette) {
    switch (read_picture(data_file_path("pelmorix.img").c_str(), name, pixels, palette)) {
        case picture_ok:
            return;
        case picture_unopenable:
            set_text_mode();
            std::printf("Unable to open file pelmorix.img\n");
            print_places_looked();
            end_fatally(1);
        case picture_corrupted:
            set_text_mode();
            std::printf("Corrupted pelmorix.img file\n");
            end_fatally(1);
        default:
            // This one message is printed over the picture screen.
            std::printf("Nonstandard format\n");
            end_fatally(1);
    }
}
