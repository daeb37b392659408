#include "picture_view.h"

#include <algorithm>
#include <cstddef>

view_rect picture_rect(int window_w, int window_h) {
    view_rect r;
    if (window_w <= 0 || window_h <= 0) return r;
    if (static_cast<int64_t>(window_w) * 3 > static_cast<int64_t>(window_h) * 4) {
        r.h = window_h;
        r.w = std::max(1, static_cast<int>((static_cast<int64_t>(window_h) * 4 + 1) / 3));
    } else {
        r.w = window_w;
        r.h = std::max(1, static_cast<int>((static_cast<int64_t>(window_w) * 3 + 2) / 4));
    }
    r.x = (window_w - r.w) / 2;
    r.y = (window_h - r.h) / 2;
    return r;
}

void first_window_size(int desktop_w, int desktop_h, int *w, int *h) {
    int n = std::min(desktop_w * 4 / 5 / 320, desktop_h * 4 / 5 / 240);
    n = std::max(n, 1);
    *w = 320 * n;
    *h = 240 * n;
}

bool inside_rect(const view_rect &r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

namespace {

// A window pixel counts by its centre, as the scaling does.
int16_t map_axis(int offset, int size, int units) {
    if (size <= 0 || offset < 0) return 0;
    int64_t u = (2 * static_cast<int64_t>(offset) + 1) * units / (2 * static_cast<int64_t>(size));
    return static_cast<int16_t>(std::min<int64_t>(u, units - 1));
}

}  // namespace

void window_to_mouse(const view_rect &r, int x, int y, int16_t *mouse_x, int16_t *mouse_y) {
    *mouse_x = map_axis(x - r.x, r.w, 640);
    *mouse_y = map_axis(y - r.y, r.h, 200);
}

void plan_axis(int source, int destination, axis_plan &plan) {
    destination = std::clamp(destination, 1, max_view_size);
    plan.size = destination;
    int multiple = (destination + source - 1) / source;
    int64_t big = static_cast<int64_t>(source) * multiple;
    for (int d = 0; d < destination; ++d) {
        // The centre of d in the enlarged picture, in 1/256 of its pixels.
        int64_t p = ((2 * d + 1) * big * 256) / (2 * destination) - 128;
        p = std::max<int64_t>(p, 0);
        int64_t i = p >> 8;
        int64_t f = p & 255;
        int64_t next = std::min(i + 1, big - 1);
        plan.first[d] = static_cast<int16_t>(i / multiple);
        plan.weight[d] = next / multiple != i / multiple ? static_cast<uint16_t>(f) : 0;
    }
}

namespace {

inline uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
    uint32_t rb = (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    uint32_t ga = (((a >> 8) & 0xFF00FFu) * (256 - w) + ((b >> 8) & 0xFF00FFu) * w) & 0xFF00FF00u;
    return rb | ga;
}

void scale_row(const uint8_t *row, const uint32_t *lookup, const axis_plan &across, int dx0, int dx1, uint32_t *out) {
    for (int d = dx0; d < dx1; ++d) {
        int s = across.first[d];
        uint32_t c = lookup[row[s]];
        if (across.weight[d]) c = blend(c, lookup[row[s + 1]], across.weight[d]);
        out[d - dx0] = c;
    }
}

}  // namespace

void render_view(const uint8_t *frame, const uint32_t *lookup, const axis_plan &across, const axis_plan &down, int dx0,
                 int dx1, int dy0, int dy1, uint8_t *pixels, int pitch) {
    if (dx1 <= dx0 || dy1 <= dy0) return;
    // Two source rows scaled across, kept while the destination rows use them.
    static uint32_t rows[2][max_view_size];
    int held[2] = {-1, -1};
    auto row = [&](int s) -> const uint32_t * {
        for (int i = 0; i < 2; ++i)
            if (held[i] == s) return rows[i];
        int i = held[0] < held[1] ? 0 : 1;  // the rows only go down: drop the upper
        scale_row(frame + s * 320, lookup, across, dx0, dx1, rows[i]);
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
        for (int i = 0; i < n; ++i) out[i] = blend(upper[i], lower[i], w);
    }
}

void destination_span(const axis_plan &plan, int s0, int s1, int *d0, int *d1) {
    int a = plan.size, b = 0;
    for (int d = 0; d < plan.size; ++d) {
        int s = plan.first[d];
        bool touches = (s >= s0 && s < s1) || (plan.weight[d] && s + 1 >= s0 && s + 1 < s1);
        if (touches) {
            a = std::min(a, d);
            b = d + 1;
        }
    }
    *d0 = a;
    *d1 = std::max(a, b);
}
