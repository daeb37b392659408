// The icons the builder draws: one at each size, drawn for that size. A
// picture scaled from another size would blur the board's white outline
// and give edges of partial alpha; these have neither.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <string>

namespace {

struct rgba {
    uint8_t r, g, b, a;
};

rgba pixel(SDL_Surface *s, int x, int y) {
    const uint8_t *p = static_cast<const uint8_t *>(s->pixels) + y * s->pitch + x * 4;
    rgba c;
    SDL_GetRGBA(*reinterpret_cast<const uint32_t *>(p), s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

bool white(rgba c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255; }

TEST(icons, each_size_is_drawn_crisp_for_itself) {
    for (int size : {16, 32, 48, 64, 128, 256, 192, 512}) {
        SCOPED_TRACE(size);
        std::string path = std::string(PELMORIX_DATA_DIR) + "/icons/pelmorix-" + std::to_string(size) + ".png";
        SDL_Surface *loaded = IMG_Load(path.c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        SDL_Surface *s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, size);
        EXPECT_EQ(s->h, size);

        // Every pixel fully drawn or fully clear, and the board's outline
        // a closed frame of pure white round the board.
        int x0 = size, y0 = size, x1 = -1, y1 = -1, partial = 0;
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++) {
                rgba c = pixel(s, x, y);
                if (c.a != 0 && c.a != 255) partial++;
                if (white(c)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        EXPECT_EQ(partial, 0);
        ASSERT_GE(x1, 0) << "no outline";
        EXPECT_EQ(x1 - x0, y1 - y0) << "the board is not square";
        EXPECT_GE(x1 - x0 + 1, size * 3 / 4) << "the board does not fill the icon";
        int broken = 0;
        for (int i = x0; i <= x1; i++) broken += !white(pixel(s, i, y0)) + !white(pixel(s, i, y1));
        for (int j = y0; j <= y1; j++) broken += !white(pixel(s, x0, j)) + !white(pixel(s, x1, j));
        EXPECT_EQ(broken, 0) << "the outline is not a closed white frame";
        SDL_FreeSurface(s);
    }
}

}  // namespace
