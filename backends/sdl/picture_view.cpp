#include "picture_view.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

void mouse_to_window(const view_rect &r, int mouse_x, int mouse_y, int *x, int *y) {
    *x = r.x + static_cast<int>((2 * static_cast<int64_t>(mouse_x) + 1) * r.w / 1280);
    *y = r.y + static_cast<int>((2 * static_cast<int64_t>(mouse_y) + 1) * r.h / 400);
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
    plan.mixes = 0;
    for (int d = 0; d < destination; ++d) {
        plan.mixes_before[d] = static_cast<int16_t>(plan.mixes);
        if (plan.weight[d]) plan.mixed[plan.mixes++] = static_cast<int16_t>(d);
    }
    plan.whole = plan.mixes == 0 && destination % source == 0 ? destination / source : 0;
}

namespace {

inline uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
    uint32_t rb = (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    uint32_t ga = (((a >> 8) & 0xFF00FFu) * (256 - w) + ((b >> 8) & 0xFF00FFu) * w) & 0xFF00FF00u;
    return rb | ga;
}

#if defined(__SSE2__)
// Four pixels of blend(): each byte widened to 16 bits, where a * (256 - w)
// + b * w still fits (at most 255 * 256). The weights come in 16-bit lanes,
// four a pixel: pixels 0 and 1 in the low pair, 2 and 3 in the high.
inline __m128i blend4_each(__m128i a, __m128i b, __m128i keep_low, __m128i take_low, __m128i keep_high,
                           __m128i take_high) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), keep_low),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), take_low));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), keep_high),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), take_high));
    return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
}

inline __m128i blend4(__m128i a, __m128i b, __m128i keep, __m128i take) {
    return blend4_each(a, b, keep, take, keep, take);
}
#endif

// Columns dx0..dx1 - 1 of one source row scaled across, at out[dx0]...;
// a whole multiple may fill up to 11 pixels past dx1.
template <bool wide>
void scale_row(const uint8_t *row, const uint32_t *lookup, const axis_plan &across, int dx0, int dx1, uint32_t *out) {
#if defined(__SSE2__)
    // A whole multiple fills from the start of each source pixel, in front
    // of dx0 too: the rows are as wide as the view.
    if (wide && across.whole) {
        const int k = across.whole;
        for (int s = dx0 / k, d = s * k; d < dx1; ++s, d += k) {
            __m128i v = _mm_set1_epi32(static_cast<int>(lookup[row[s]]));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + d), v);
            for (int i = 4; i < k; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i *>(out + d + i), v);
        }
        return;
    }
#endif
    // Runs here are a pixel or two long: cheaper to give every pixel its
    // source's colour, then mix the few that are mixed.
    uint32_t colours[320];
    int s0 = across.first[dx0], s1 = std::min(across.first[dx1 - 1] + 2, 320);
    for (int s = s0; s < s1; ++s) colours[s] = lookup[row[s]];
    for (int d = dx0; d < dx1; ++d) out[d] = colours[across.first[d]];
    int i = across.mixes_before[dx0];
    const int end = dx1 < across.size ? across.mixes_before[dx1] : across.mixes;
#if defined(__SSE2__)
    if constexpr (wide) {
        // Four mixed pixels at a time, each with its own weight.
        for (; i + 4 <= end; i += 4) {
            const int16_t *d = across.mixed + i;
            int s[4];
            uint16_t w[4];
            for (int j = 0; j < 4; ++j) {
                s[j] = across.first[d[j]];
                w[j] = across.weight[d[j]];
            }
            __m128i a = _mm_setr_epi32(static_cast<int>(colours[s[0]]), static_cast<int>(colours[s[1]]),
                                       static_cast<int>(colours[s[2]]), static_cast<int>(colours[s[3]]));
            __m128i b = _mm_setr_epi32(static_cast<int>(colours[s[0] + 1]), static_cast<int>(colours[s[1] + 1]),
                                       static_cast<int>(colours[s[2] + 1]), static_cast<int>(colours[s[3] + 1]));
            const __m128i take_low =
                _mm_set_epi16(static_cast<int16_t>(w[1]), static_cast<int16_t>(w[1]), static_cast<int16_t>(w[1]),
                              static_cast<int16_t>(w[1]), static_cast<int16_t>(w[0]), static_cast<int16_t>(w[0]),
                              static_cast<int16_t>(w[0]), static_cast<int16_t>(w[0]));
            const __m128i take_high =
                _mm_set_epi16(static_cast<int16_t>(w[3]), static_cast<int16_t>(w[3]), static_cast<int16_t>(w[3]),
                              static_cast<int16_t>(w[3]), static_cast<int16_t>(w[2]), static_cast<int16_t>(w[2]),
                              static_cast<int16_t>(w[2]), static_cast<int16_t>(w[2]));
            const __m128i full = _mm_set1_epi16(256);
            __m128i r =
                blend4_each(a, b, _mm_sub_epi16(full, take_low), take_low, _mm_sub_epi16(full, take_high), take_high);
            for (int j = 0; j < 4; ++j) {
                out[d[j]] = static_cast<uint32_t>(_mm_cvtsi128_si32(r));
                r = _mm_srli_si128(r, 4);
            }
        }
    }
#endif
    for (; i < end; ++i) {
        int d = across.mixed[i], s = across.first[d];
        out[d] = blend(colours[s], colours[s + 1], across.weight[d]);
    }
}

#if defined(__SSE2__)
// A frame larger than the cache is written around it: the stores then need
// not read each line in first. Below that it depends on the machine: into
// pixels that another core reads after every frame (the scaler benchmark's
// "shared" runs) streaming halves the cost at every size, but in the game
// under Xvfb a whole 1280 x 960 frame streamed was 90 us cheaper on a quiet
// machine and 130 us dearer while neighbours kept the memory busy, so
// ordinary stores stay below about 12 MiB (on a machine with 32 MiB of
// last-level cache).
constexpr size_t stream_bytes = 12 << 20;

template <bool stream>
inline void put4(uint32_t *out, __m128i v) {
    if constexpr (stream)
        _mm_stream_si128(reinterpret_cast<__m128i *>(out), v);
    else
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), v);
}

// The pixels before the first 16-byte boundary, for the streaming stores.
template <bool stream>
inline int unaligned_head(const uint32_t *out, int n) {
    if constexpr (!stream) return 0;
    int i = 0;
    while (i < n && (reinterpret_cast<uintptr_t>(out + i) & 15)) ++i;
    return i;
}

template <bool stream>
void copy_row(const uint32_t *from, int n, uint32_t *out) {
    if constexpr (!stream) {
        std::memcpy(out, from, static_cast<size_t>(n) * 4);
    } else {
        int i = unaligned_head<stream>(out, n);
        std::copy(from, from + i, out);
        for (; i + 4 <= n; i += 4) put4<stream>(out + i, _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i)));
        std::copy(from + i, from + n, out + i);
    }
}
#endif

template <bool wide, bool stream>
void blend_rows(const uint32_t *upper, const uint32_t *lower, int n, uint32_t w, uint32_t *out) {
    int i = 0;
#if defined(__SSE2__)
    if constexpr (wide) {
        for (int head = unaligned_head<stream>(out, n); i < head; ++i) out[i] = blend(upper[i], lower[i], w);
        const __m128i keep = _mm_set1_epi16(static_cast<int16_t>(256 - w));
        const __m128i take = _mm_set1_epi16(static_cast<int16_t>(w));
        for (; i + 4 <= n; i += 4) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(upper + i));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lower + i));
            put4<stream>(out + i, blend4(a, b, keep, take));
        }
    }
#endif
    for (; i < n; ++i) out[i] = blend(upper[i], lower[i], w);
}

template <bool wide, bool stream>
void render(const uint8_t *frame, const uint32_t *lookup, const axis_plan &across, const axis_plan &down, int dx0,
            int dx1, int dy0, int dy1, uint8_t *pixels, int pitch) {
    // Two source rows scaled across, kept while the destination rows use
    // them, with room for fills that run past the end (up to 11 pixels at
    // a whole multiple of 12).
    alignas(16) static uint32_t rows[2][max_view_size + 16];
    int held[2] = {-1, -1};
    auto row = [&](int s) -> const uint32_t * {
        for (int i = 0; i < 2; ++i)
            if (held[i] == s) return rows[i] + dx0;
        int i = held[0] < held[1] ? 0 : 1;  // the rows only go down: drop the upper
        scale_row<wide>(frame + s * 320, lookup, across, dx0, dx1, rows[i]);
        held[i] = s;
        return rows[i] + dx0;
    };
    const int n = dx1 - dx0;
    for (int d = dy0; d < dy1; ++d) {
        int s = down.first[d];
        auto *out = reinterpret_cast<uint32_t *>(pixels + static_cast<std::ptrdiff_t>(d) * pitch) + dx0;
        uint32_t w = down.weight[d];
        const uint32_t *upper = row(s);
        if (w) {
            blend_rows<wide, stream>(upper, row(s + 1), n, w, out);
        } else {
#if defined(__SSE2__)
            copy_row<stream>(upper, n, out);
#else
            std::memcpy(out, upper, static_cast<size_t>(n) * 4);
#endif
        }
    }
}

}  // namespace

void render_view(const uint8_t *frame, const uint32_t *lookup, const axis_plan &across, const axis_plan &down, int dx0,
                 int dx1, int dy0, int dy1, uint8_t *pixels, int pitch) {
    if (dx1 <= dx0 || dy1 <= dy0) return;
#if defined(__SSE2__)
    if (static_cast<size_t>(dx1 - dx0) * (dy1 - dy0) * 4 > stream_bytes) {
        render<true, true>(frame, lookup, across, down, dx0, dx1, dy0, dy1, pixels, pitch);
        _mm_sfence();  // the streamed pixels are in memory before SDL hands them on
        return;
    }
#endif
    render<true, false>(frame, lookup, across, down, dx0, dx1, dy0, dy1, pixels, pitch);
}

void render_view_plain(const uint8_t *frame, const uint32_t *lookup, const axis_plan &across, const axis_plan &down,
                       int dx0, int dx1, int dy0, int dy1, uint8_t *pixels, int pitch) {
    if (dx1 <= dx0 || dy1 <= dy0) return;
    render<false, false>(frame, lookup, across, down, dx0, dx1, dy0, dy1, pixels, pitch);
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
