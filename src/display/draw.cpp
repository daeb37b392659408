#include "display/draw.h"

#include <cstring>

#include "display/buffers.h"

namespace {

inline int at(int x, int y) { return y * screen_width + x; }

}  // namespace

void draw_hline(int16_t x, int16_t y, int16_t length, uint8_t colour) {
    for (int i = 0; i < length; ++i) work_picture[at(x + i, y)] = colour;
}

void draw_vline(int16_t x, int16_t y, int16_t length, uint8_t colour) {
    for (int i = 0; i < length; ++i) work_picture[at(x, y + i)] = colour;
}

void draw_frame(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t colour) {
    draw_vline(x, y, static_cast<int16_t>(h + 1), colour);
    draw_vline(static_cast<int16_t>(x + w), y, static_cast<int16_t>(h + 1), colour);
    draw_hline(x, y, static_cast<int16_t>(w + 1), colour);
    draw_hline(x, static_cast<int16_t>(y + h), static_cast<int16_t>(w + 1), colour);
}

void fill_block(uint8_t *buffer, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t value) {
    if (w <= 0) return;
    for (int row = 0; row < h; ++row) std::memset(buffer + at(x, y + row), value, static_cast<size_t>(w));
}

void copy_block(int16_t x, int16_t y, int16_t w, int16_t h, const uint8_t *source, uint8_t *destination) {
    if (w <= 0) return;
    for (int row = 0; row < h; ++row)
        std::memcpy(destination + at(x, y + row), source + at(x, y + row), static_cast<size_t>(w));
}

void copy_lit_block(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t *destination) {
    copy_block(x, y, w, h, lit_image, destination);
}

void copy_unlit_block(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t *destination) {
    copy_block(x, y, w, h, unlit_image, destination);
}

namespace {

// High bit of every byte that is not 0, eight bytes at a time.
inline uint64_t nonzero_bytes(uint64_t v) {
    constexpr uint64_t low7 = 0x7f7f7f7f7f7f7f7fULL, high = 0x8080808080808080ULL;
    return (((v & low7) + low7) | v) & high;
}

template <bool stamp>
void masked_rows(uint8_t value, int16_t dx, int16_t dy, int16_t w, int16_t h, int16_t sx, int16_t sy,
                 const uint8_t *source, uint8_t *destination) {
    const uint64_t fill = 0x0101010101010101ULL * value;
    for (int row = 0; row < h; ++row) {
        const uint8_t *from = source + at(sx, sy + row);
        uint8_t *to = destination + at(dx, dy + row);
        int i = 0;
        for (; i + 8 <= w; i += 8) {
            uint64_t s, d;
            std::memcpy(&s, from + i, 8);
            std::memcpy(&d, to + i, 8);
            uint64_t m = (nonzero_bytes(s) >> 7) * 0xff;
            d = (d & ~m) | ((stamp ? fill : s) & m);
            std::memcpy(to + i, &d, 8);
        }
        for (; i < w; ++i)
            if (from[i]) to[i] = stamp ? value : from[i];
    }
}

}  // namespace

void blit_masked(int16_t dx, int16_t dy, int16_t w, int16_t h, int16_t sx, int16_t sy, const uint8_t *source,
                 uint8_t *destination) {
    masked_rows<false>(0, dx, dy, w, h, sx, sy, source, destination);
}

void stamp_mask(uint8_t value, int16_t dx, int16_t dy, int16_t w, int16_t h, int16_t sx, int16_t sy,
                const uint8_t *source, uint8_t *destination) {
    masked_rows<true>(value, dx, dy, w, h, sx, sy, source, destination);
}
