#include "units.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

const char *const unit_look_names[unit_count] = {
    "ball",    "block",  "gem",     "ring", "bead",   "die",     "drum",
    "pyramid", "planet", "cushion", "star", "bubble", "crystal", "jewel",
};

namespace {

struct vec {
    double x, y, z;
};
vec operator+(vec a, vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec operator-(vec a, vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec operator*(vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(vec a, vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(vec a) { return std::sqrt(dot(a, a)); }
vec normalise(vec a) { return a * (1.0 / length(a)); }
vec absolute(vec a) { return {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)}; }
vec max0(vec a) { return {std::max(a.x, 0.0), std::max(a.y, 0.0), std::max(a.z, 0.0)}; }

// The viewer stands where the game's piles are seen from: k runs to the
// lower right, i to the lower left, j straight up (world x = k, y = j, z = i).
const double azimuth = 0.84, elevation = 0.464;
const vec right = {std::cos(azimuth), 0, -std::sin(azimuth)};
const vec up = {-std::sin(azimuth) * std::sin(elevation), std::cos(elevation),
                -std::cos(azimuth) * std::sin(elevation)};
const vec back = {std::sin(azimuth) * std::cos(elevation), std::sin(elevation),
                  std::cos(azimuth) * std::cos(elevation)};
const vec light = normalise(right * -0.55 + up * 0.75 + back * 0.65);

double rounded_box(vec p, vec half, double r) {
    vec q = absolute(p) - (half - vec{r, r, r});
    return length(max0(q)) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0) - r;
}
double sphere(vec p, double r) { return length(p) - r; }
double octahedron(vec p, double s) { return (std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) - s) * 0.57735; }
double torus(vec p, double big, double small) {  // round the y axis
    double q = std::sqrt(p.x * p.x + p.z * p.z) - big;
    return std::sqrt(q * q + p.y * p.y) - small;
}
// p in the frame of the viewer: x right, y up, z towards the eye.
vec to_view(vec p) { return {dot(p, right), dot(p, up), dot(p, back)}; }
vec tilt_x(vec p, double a) {
    return {p.x, p.y * std::cos(a) - p.z * std::sin(a), p.y * std::sin(a) + p.z * std::cos(a)};
}

double look_distance(int look, vec p) {
    switch (look) {
        case 0:  // ball
        case 4:  // bead
            return sphere(p, 1.0);
        case 1:  // block
            return rounded_box(p, {0.78, 0.78, 0.78}, 0.1);
        case 2:   // gem
        case 13:  // jewel
        {
            vec q = {p.x, p.y * 0.8, p.z};
            return octahedron(q, 1.15) * 0.9;
        }
        case 3:  // ring, standing and facing the viewer at a slant
            return torus(tilt_x(to_view(p), 1.2), 0.68, 0.3);
        case 5: {  // die: one deep pip in each face in view
            double d = rounded_box(p, {0.8, 0.8, 0.8}, 0.22);
            const vec pips[] = {{0, 0.95, 0}, {0, 0, 0.95}, {0.95, 0, 0}};
            for (vec pip : pips) d = std::max(d, -sphere(p - pip, 0.42));
            return d;
        }
        case 6: {  // drum
            double r = std::sqrt(p.x * p.x + p.z * p.z) - 0.78, h = std::fabs(p.y) - 0.55;
            return std::min(std::max(r, h), 0.0) +
                   std::sqrt(std::max(r, 0.0) * std::max(r, 0.0) + std::max(h, 0.0) * std::max(h, 0.0)) - 0.12;
        }
        case 7: {  // pyramid on a square base
            double d = -p.y - 0.7;
            d = std::max(d, (std::fabs(p.x) * 1.5 + p.y * 0.75 - 0.65) / 1.68);
            d = std::max(d, (std::fabs(p.z) * 1.5 + p.y * 0.75 - 0.65) / 1.68);
            return d;
        }
        case 8: {  // planet with a flat ring
            double ball = sphere(p, 0.62);
            vec q = tilt_x(to_view(p), 1.25);
            double r = std::sqrt(q.x * q.x + q.z * q.z);
            double band = std::max(std::fabs(q.y) - 0.035, std::max(0.8 - r, r - 1.05));
            return std::min(ball, band);
        }
        case 9:  // cushion
            return rounded_box(p, {0.92, 0.42, 0.92}, 0.36);
        case 10: {  // star, a thick five-pointed plate facing the viewer
            vec q = to_view(p);
            q = tilt_x(q, -0.35);
            double a = std::atan2(q.x, q.y), rr = std::sqrt(q.x * q.x + q.y * q.y);
            double seg = 2 * std::numbers::pi / 5, t = std::fmod(a + 10 * std::numbers::pi + seg / 2, seg) - seg / 2;
            double edge = 0.45 + 0.6 * std::pow(std::fabs(std::cos(t * 2.5)), 3.0);  // points and valleys
            double flat = (rr - edge) * 0.55;
            double thick = std::fabs(q.z) - 0.22 + 0.15 * rr;
            return std::max(flat, thick);
        }
        case 11:  // bubble
            return sphere(p, 1.0);
        case 12: {  // crystal: a six-sided column with pointed ends
            double hx = std::fabs(p.x), hz = std::fabs(p.z);
            double hex = std::max(hz * 0.866 + hx * 0.5, hx) - 0.55;
            double tip = std::fabs(p.y) + std::max(hz * 0.866 + hx * 0.5, hx) * 0.9 - 1.05;
            return std::max(hex, tip) * 0.8;
        }
    }
    return 1.0;
}

vec look_normal(int look, vec p) {
    const double e = 1e-4;
    return normalise({look_distance(look, p + vec{e, 0, 0}) - look_distance(look, p - vec{e, 0, 0}),
                      look_distance(look, p + vec{0, e, 0}) - look_distance(look, p - vec{0, e, 0}),
                      look_distance(look, p + vec{0, 0, e}) - look_distance(look, p - vec{0, 0, e})});
}

// Brightness 0-1 where the ray through (sx, sy) of the view plane meets the
// look, or -1 when it misses.
double trace(int look, double sx, double sy) {
    vec origin = right * sx + up * sy + back * 3.0, dir = back * -1.0;
    double t = 0;
    for (int step = 0; step < 160 && t < 6.0; step++) {
        vec p = origin + dir * t;
        double d = look_distance(look, p);
        if (d < 1e-3) {
            vec n = look_normal(look, p);
            double diffuse = std::max(0.0, dot(n, light));
            vec reflected = n * (2 * dot(n, light)) - light;
            double shine = std::pow(std::max(0.0, dot(reflected, back)), 22.0);
            if (look == 11) {  // glass: dark inside, bright rim and a sharp highlight
                double facing = std::max(0.0, dot(n, back));
                return std::clamp(0.08 + 0.8 * std::pow(1 - facing, 2.0) + 0.25 * diffuse + 0.9 * shine, 0.0, 1.0);
            }
            double v = 0.1 + 0.72 * diffuse + 0.55 * shine;
            return std::clamp(v, 0.0, 1.0);
        }
        t += d * 0.7;
    }
    return -1;
}

struct look_place {
    double radius;  // pixels a world unit
    double cx, cy;  // centre in the 40 x 40 box
};

look_place place_of(int unit) {
    switch (unit_projection[unit].drawn_for) {
        case 3:
            return {unit == 3 ? 15.0 : 16.0, 20, 19};
        case 4:
            return {10.5, 20, 14};
        default:
            return {unit == 5 ? 5.0 : 5.4, 20, 9};
    }
}

}  // namespace

// The tint scales the lit colours by their green level, and a board can
// come out as dark as half-strength blue; the dark colours stay as drawn.
// So the lit look keeps to the upper greens, edges included, and the dark
// look is a dim grey with only a trace of the shading: every lit cell, and
// every sliver of one at the back of a pile, stays well brighter than a
// dark one under any hue. The dark look's outline alone takes the tint, at
// a fixed share of the lit pixel's green: it reads as the board's colour
// turned down, so a dark cell shows on the black under every hue, and stays
// as far below the lit cell as the grey does.
constexpr double lit_floor = 0.68;  // the lit look's darkest green, of 63
constexpr rgb dark_low = {2, 2, 3}, dark_high = {7, 7, 8};
constexpr int rim_part = 16;  // the outline's green, in tenths of the lit green's

int lit_green(int entry) { return static_cast<int>(std::lround((entry - lit_first) * 63.0 / (lit_count - 1))); }

// The tinted entry whose green is the largest not above g.
uint8_t lit_entry_at_most(int g) {
    int i = g * (lit_count - 1) / 63;
    while (i > 0 && lit_green(lit_first + i) > g) --i;
    return static_cast<uint8_t>(lit_first + i);
}

void make_unit_picture(int unit, picture &pic) {
    clear_picture(pic);
    set_colour(pic, 1, {46, 46, 46});  // the counters stay light on the board
    for (int i = 0; i < lit_count; i++) {
        int g = lit_green(lit_first + i);
        set_colour(pic, lit_first + i, {g, g, g});
    }
    set_ramp(pic, dark_first, dark_count, dark_low, dark_high);

    look_place at = place_of(unit);
    const int samples = 4;
    double shade[sprite_size][sprite_size];
    for (int y = 0; y < sprite_size; y++)
        for (int x = 0; x < sprite_size; x++) {
            int hits = 0;
            double sum = 0;
            for (int sy = 0; sy < samples; sy++)
                for (int sx = 0; sx < samples; sx++) {
                    double px = x + (sx + 0.5) / samples - at.cx, py = y + (sy + 0.5) / samples - at.cy;
                    double v = trace(unit, px / at.radius, -py / at.radius);
                    if (v >= 0) hits++, sum += v;
                }
            shade[y][x] = hits * 2 < samples * samples ? -1 : sum / hits;
        }
    auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < sprite_size && y < sprite_size && shade[y][x] >= 0;
    };
    for (int y = 0; y < sprite_size; y++)
        for (int x = 0; x < sprite_size; x++) {
            double v = shade[y][x];
            if (v < 0) continue;
            double lit = lit_floor + (1 - lit_floor) * v;
            auto lit_entry = static_cast<uint8_t>(lit_first + std::lround(lit * (lit_count - 1)));
            pic.pixels[y * picture_w + x] = lit_entry;
            bool rim = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            double dark = 0.2 + 0.8 * v;
            pic.pixels[y * picture_w + x + sprite_size] =
                rim ? lit_entry_at_most(lit_green(lit_entry) * 10 / rim_part)
                    : static_cast<uint8_t>(dark_first + std::lround(dark * (dark_count - 1)));
        }
}

void compose_cube(const picture &unit_pic, int unit, int size, const unsigned char lit[6][6][6], picture &out) {
    std::memset(out.pixels, 0, sizeof out.pixels);
    std::memcpy(out.palette, unit_pic.palette, sizeof out.palette);
    const unit_record &p = unit_projection[unit];
    for (int i = 0; i < size; i++)
        for (int j = 0; j < size; j++)
            for (int k = 0; k < size; k++) {
                int x = p.x0 + i * p.ix + j * p.jx + k * p.kx, y = p.y0 + i * p.iy + j * p.jy + k * p.ky;
                int sx = lit[i][j][k] ? 0 : sprite_size;
                for (int v = 0; v < sprite_size && y + v < picture_h; v++)
                    for (int u = 0; u < sprite_size; u++) {
                        uint8_t c = unit_pic.pixels[v * picture_w + sx + u];
                        if (c) out.pixels[(y + v) * picture_w + x + u] = c;
                    }
            }
}
