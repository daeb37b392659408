// The icons the builder draws: one at each size, drawn for that size. A
// picture scaled from another size would blur the board's white outline
// and give edges of partial alpha; these have neither.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

SDL_Surface *load_icon(const std::string &name) {
    std::string path = std::string(PELMORIX_DATA_DIR) + "/icons/" + name;
    SDL_Surface *loaded = IMG_Load(path.c_str());
    if (!loaded) return nullptr;
    SDL_Surface *s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return s;
}

// A launcher cuts its own shape out of a maskable icon: every pixel is
// drawn, and the board keeps inside the middle three fifths.
TEST(icons, the_maskable_icon_fills_its_square_and_keeps_the_board_in_the_middle) {
    SDL_Surface *s = load_icon("pelmorix-maskable-512.png");
    ASSERT_NE(s, nullptr) << IMG_GetError();
    ASSERT_EQ(s->w, 512);
    int clear = 0, x0 = 512, x1 = -1;
    for (int y = 0; y < 512; y++)
        for (int x = 0; x < 512; x++) {
            rgba c = pixel(s, x, y);
            clear += c.a != 255;
            if (white(c)) x0 = std::min(x0, x), x1 = std::max(x1, x);
        }
    EXPECT_EQ(clear, 0);
    EXPECT_GE(x0, 512 / 5);
    EXPECT_LE(x1, 512 * 4 / 5);
    EXPECT_GE(x1 - x0 + 1, 512 / 2);
    SDL_FreeSurface(s);
}

// The scalable icon is the 256 px one as squares: painted square by square
// it gives the same pixels, but at the cut corners.
TEST(icons, the_scalable_icon_is_the_same_art) {
    std::ifstream in(std::string(PELMORIX_DATA_DIR) + "/icons/pelmorix.svg");
    std::stringstream text;
    text << in.rdbuf();
    std::string svg = text.str();
    ASSERT_NE(svg.find("viewBox=\"0 0 256 256\""), std::string::npos);
    std::vector<uint32_t> painted(256 * 256, 0);
    int squares = 0;
    // The painted squares; the corners' clip is a rect without a fill.
    for (size_t at = svg.find("<rect "); at != std::string::npos; at = svg.find("<rect ", at + 1)) {
        int x = 0, y = 0, w = 0, h = 0, end = 0;
        unsigned colour = 0;
        int got = std::sscanf(svg.c_str() + at, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%6x\"/>%n",
                              &x, &y, &w, &h, &colour, &end);
        if (got != 5 || end == 0) continue;
        ++squares;
        ASSERT_GE(x, 0);
        ASSERT_GE(y, 0);
        ASSERT_LE(x + w, 256);
        ASSERT_LE(y + h, 256);
        for (int j = y; j < y + h; j++)
            for (int i = x; i < x + w; i++) painted[j * 256 + i] = colour;
    }
    ASSERT_GT(squares, 20);
    SDL_Surface *s = load_icon("pelmorix-256.png");
    ASSERT_NE(s, nullptr) << IMG_GetError();
    int corner = 256 / 8, differ = 0;
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            bool in_corner = (x < corner || x >= 256 - corner) && (y < corner || y >= 256 - corner);
            if (in_corner) continue;
            rgba c = pixel(s, x, y);
            differ += painted[y * 256 + x] != (static_cast<uint32_t>(c.r) << 16 | c.g << 8 | c.b);
        }
    EXPECT_EQ(differ, 0);
    SDL_FreeSurface(s);
}

}  // namespace
