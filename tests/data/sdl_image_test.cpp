// Every picture of the archive opened by a standard IFF reader (SDL_image)
// agrees with the game's own reader, pixel for pixel and colour for colour.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pictures/archive.h"

namespace {

const std::string archive = std::string(PELMORIX_DATA_DIR) + "/pelmorix.img";

struct entry {
    std::string name;
    std::vector<uint8_t> data;
};

std::vector<entry> entries() {
    std::ifstream f(archive, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    std::vector<entry> out;
    for (size_t at = 0; at + 16 <= bytes.size();) {
        entry e;
        e.name.assign(reinterpret_cast<const char *>(&bytes[at]),
                      strnlen(reinterpret_cast<const char *>(&bytes[at]), 12));
        uint32_t n = bytes[at + 12] | bytes[at + 13] << 8 | bytes[at + 14] << 16 | uint32_t(bytes[at + 15]) << 24;
        at += 16;
        if (at + n > bytes.size()) break;
        e.data.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n));
        at += n;
        out.push_back(e);
    }
    return out;
}

TEST(DataSdlImage, EveryEntryDecodesAsTheGameReadsIt) {
    auto all = entries();
    ASSERT_EQ(all.size(), 27u);
    for (const entry &e : all) {
        SCOPED_TRACE(e.name);
        SDL_RWops *rw = SDL_RWFromConstMem(e.data.data(), static_cast<int>(e.data.size()));
        ASSERT_NE(rw, nullptr);
        ASSERT_TRUE(IMG_isLBM(rw));
        SDL_Surface *s = IMG_LoadTyped_RW(rw, 1, "LBM");
        ASSERT_NE(s, nullptr) << IMG_GetError();
        ASSERT_EQ(s->w, 320);
        ASSERT_EQ(s->h, 200);
        ASSERT_EQ(s->format->BitsPerPixel, 8);
        ASSERT_NE(s->format->palette, nullptr);
        ASSERT_EQ(s->format->palette->ncolors, 256);

        std::vector<uint8_t> pixels(64000), palette(768);
        ASSERT_EQ(read_picture(archive.c_str(), e.name.c_str(), pixels.data(), palette.data()), picture_ok);
        int differ = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                differ += static_cast<const uint8_t *>(s->pixels)[y * s->pitch + x] != pixels[y * 320 + x];
        EXPECT_EQ(differ, 0);
        for (int i = 0; i < 256; i++) {
            const SDL_Color &c = s->format->palette->colors[i];
            ASSERT_EQ(c.r, palette[3 * i] * 4) << "entry " << i;
            ASSERT_EQ(c.g, palette[3 * i + 1] * 4) << "entry " << i;
            ASSERT_EQ(c.b, palette[3 * i + 2] * 4) << "entry " << i;
        }
        SDL_FreeSurface(s);
    }
}

}  // namespace
