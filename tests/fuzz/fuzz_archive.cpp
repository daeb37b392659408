// The picture archive reader against any pelmorix.img: every entry the game
// asks for is looked up and decoded, the outcome must be one of the reader's
// three answers, nothing may be written outside the 64000 pixels or the 768
// palette bytes, and the result must equal a plain model of the file format
// worked out on the bytes themselves.
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "pictures/archive.h"
#include "pictures/archive_test_seam.h"

namespace {

const char *const entry_names[] = {
    "orsid.lbm",  "title.lbm",  "credits.lbm", "time.lbm",   "choose.lbm", "pattern.lbm", "clear.lbm",
    "threed.lbm", "help.lbm",   "option.lbm",  "high.lbm",   "enter.lbm",  "unit4.lbm",   "unit5.lbm",
    "unit6.lbm",  "unit7.lbm",  "unit8.lbm",   "unit9.lbm",  "unit10.lbm", "unit11.lbm",  "unit12.lbm",
    "unit13.lbm", "unit14.lbm", "unit15.lbm",  "unit16.lbm", "unit17.lbm", "misc.lbm",
};
constexpr int name_count = sizeof entry_names / sizeof entry_names[0];

constexpr int pixel_count = 64000;

// The archive read from memory: past the end every byte is the end.
struct bytes_in {
    const uint8_t *data;
    size_t size;
    size_t at;
    FUZZ_UNTRACED int next() { return at < size ? data[at++] : -1; }
    FUZZ_UNTRACED void pass(size_t n) { at = n < size - at ? at + n : size; }
};

FUZZ_UNTRACED bool find_tag(bytes_in &in, const char *tag) {
    int matched = 0;
    for (int b; (b = in.next()) >= 0;) {
        if (b == static_cast<uint8_t>(tag[matched]))
            ++matched;
        else
            matched = b == static_cast<uint8_t>(tag[0]);
        if (matched == 4) return true;
    }
    return false;
}

// The walk: where the named entry's data starts, or why there is none.
FUZZ_UNTRACED int model_find_entry(bytes_in &in, const char *name) {
    for (int entry = 0; entry < archive_entry_limit; ++entry) {
        char field[12];
        for (char &c : field) {
            int b = in.next();
            if (b < 0 || b == 255) return picture_corrupted;
            c = static_cast<char>(b);
        }
        if (std::memchr(field, 0, 12) && std::strcmp(field, name) == 0) {
            in.pass(4);
            return picture_ok;
        }
        if (in.size - in.at < 4) return picture_corrupted;
        const uint8_t *l = in.data + in.at;
        auto length = static_cast<int32_t>(l[0] | l[1] << 8 | l[2] << 16 | static_cast<uint32_t>(l[3]) << 24);
        in.at += 4;
        if (length < 0 || length > archive_byte_limit) return picture_corrupted;
        // A seek may go past the end; the next name then meets it.
        if (in.at + static_cast<size_t>(length) > static_cast<size_t>(archive_byte_limit)) return picture_corrupted;
        in.pass(static_cast<size_t>(length));
    }
    return picture_corrupted;
}

// The palette and the pixels, from just after the CMAP tag.
FUZZ_UNTRACED int model_decode(bytes_in in, uint8_t *pixels, uint8_t *palette) {
    in.pass(4);
    for (int i = 0; i < 768; ++i) {
        int b = in.next();
        palette[i] = static_cast<uint8_t>(b < 0 ? 0 : b / 4);
    }
    if (!find_tag(in, "BODY")) return picture_nonstandard;
    in.pass(4);
    int n = 0;
    while (n < pixel_count) {
        int c = in.next();
        if (c < 0) break;
        if (c < 128) {
            int i = 0;
            for (int b; i <= c && (b = in.next()) >= 0; ++i)
                if (n < pixel_count) pixels[n++] = static_cast<uint8_t>(b);
            if (i <= c) break;
        } else if (c > 128) {
            int b = in.next();
            if (b < 0) break;
            for (int i = 0; i < 257 - c && n < pixel_count; ++i) pixels[n++] = static_cast<uint8_t>(b);
        }
    }
    std::memset(pixels + n, 0, static_cast<size_t>(pixel_count - n));
    return picture_ok;
}

FUZZ_UNTRACED bool same(const uint8_t *a, const uint8_t *b, size_t n) { return std::memcmp(a, b, n) == 0; }

FUZZ_UNTRACED bool palette_in_range(const uint8_t *palette) {
    for (int i = 0; i < 768; ++i)
        if (palette[i] > 63) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *path = input_path(data, size);
    // Exactly sized, so that AddressSanitizer sees a byte written past either.
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[pixel_count]), palette(new uint8_t[768]);
    std::unique_ptr<uint8_t[]> model_pixels(new uint8_t[pixel_count]), model_palette(new uint8_t[768]);
    size_t decoded_from[name_count];
    int decoded = 0;
    for (const char *name : entry_names) {
        // The walk, step by step on the file: the same answer and the same place.
        bytes_in in{data, size, 0};
        int expected = model_find_entry(in, name);
        FILE *file = std::fopen(path, "rb");
        FUZZ_REQUIRE(file);
        int result = find_entry(file, name);
        FUZZ_REQUIRE(result == expected);
        FUZZ_REQUIRE(result != picture_ok || std::ftell(file) == static_cast<long>(in.at));
        std::fclose(file);
        if (result != picture_ok) continue;

        // Names whose searches meet at the same CMAP give the same picture:
        // it is decoded once.
        if (!find_tag(in, "CMAP")) {
            expected = picture_nonstandard;
        } else {
            bool seen = false;
            for (int i = 0; i < decoded; ++i) seen = seen || decoded_from[i] == in.at;
            if (seen) continue;
            decoded_from[decoded++] = in.at;
            expected = model_decode(in, model_pixels.get(), model_palette.get());
        }
        std::memset(pixels.get(), 0xee, pixel_count);
        std::memset(palette.get(), 0xee, 768);
        result = read_picture(path, name, pixels.get(), palette.get());
        FUZZ_REQUIRE(result == expected);
        if (result != picture_ok) continue;
        FUZZ_REQUIRE(palette_in_range(palette.get()));
        FUZZ_REQUIRE(same(palette.get(), model_palette.get(), 768));
        FUZZ_REQUIRE(same(pixels.get(), model_pixels.get(), pixel_count));
    }
    return 0;
}
