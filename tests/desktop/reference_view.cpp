/*
 * Scales a 320-pixel-wide palette frame to 32-bit pixels, first across and then down, by plans
 * giving each output position a source index and a blend weight.
 */
#include "reference_view.h"

#include <algorithm>
#include <cstddef>

namespace {

// Two channels share each word: 255 * 256 is 0xFF00, so with w from 0 to 256 no sum spills into
// its neighbour.
inline uint32_t reference_blend(uint32_t a, uint32_t b, uint32_t w) {
    uint32_t rb = (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    uint32_t ga = (((a >> 8) & 0xFF00FFu) * (256 - w) + ((b >> 8) & 0xFF00FFu) * w) & 0xFF00FF00u;
    return rb | ga;
}

void reference_scale_row(const uint8_t *row, const uint32_t *lookup, const axis_plan &across, int dx0, int dx1,
                         uint32_t *out) {
    for (int d = dx0; d < dx1; ++d) {
        int s = across.first[d];
        uint32_t c = lookup[row[s]];
        // At weight 0 row[s + 1] stays unread, so s may be the row's last pixel.
        if (across.weight[d]) c = reference_blend(c, lookup[row[s + 1]], across.weight[d]);
        out[d - dx0] = c;
    }
}

}  // namespace

void reference_render_view(const uint8_t *frame, const uint32_t *lookup, const axis_plan &across, const axis_plan &down,
                           int dx0, int dx1, int dy0, int dy1, uint8_t *pixels, int pitch) {
    if (dx1 <= dx0 || dy1 <= dy0) return;
    static uint32_t rows[2][max_view_size];
    int held[2] = {-1, -1};
    auto row = [&](int s) -> const uint32_t * {
        for (int i = 0; i < 2; ++i)
            if (held[i] == s) return rows[i];
        // The lower-numbered row gives way. As down.first does not step back, row(s + 1) then
        // never overwrites the row s that upper points to.
        int i = held[0] < held[1] ? 0 : 1;
        reference_scale_row(frame + s * 320, lookup, across, dx0, dx1, rows[i]);
        held[i] = s;
        return rows[i];
    };
    const int n = dx1 - dx0;
    for (int d = dy0; d < dy1; ++d) {
        int s = down.first[d];
        auto *out = reinterpret_cast<uint32_t *>(pixels + static_cast<std::ptrdiff_t>(d) * pitch) + dx0;
        uint32_t w = down.weight[d];
        const uint32_t *upper = row(s);
        if (!w) {
            std::copy(upper, upper + n, out);
            continue;
        }
        const uint32_t *lower = row(s + 1);
        for (int i = 0; i < n; ++i) out[i] = reference_blend(upper[i], lower[i], w);
    }
}
