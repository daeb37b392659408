#include "display/contrast.h"

#include <cmath>

int16_t high_contrast = 0;

namespace {

double linear(uint8_t v) {
    double c = ((v & 63) * 255 + 31) / 63 / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint8_t component(double v) { return static_cast<uint8_t>(std::lround(v < 0 ? 0 : v > 63 ? 63 : v)); }

// The colour moved a share t of the way from c to the target (0 or 63).
void move_toward(const uint8_t *c, double t, double target, uint8_t *out) {
    for (int k = 0; k < 3; ++k) out[k] = component(c[k] + t * (target - c[k]));
}

// The smallest share (in 1/64 steps) that brings the colour to the wanted
// side of the luminance: up for a lit colour, down for a dark one.
void move_until(uint8_t *c, bool up, double luminance) {
    const uint8_t from[3] = {c[0], c[1], c[2]};
    for (int step = 0; step <= 64; ++step) {
        move_toward(from, step / 64.0, up ? 63 : 0, c);
        double l = relative_luminance(c);
        if (up ? l >= luminance : l <= luminance) return;
    }
}

}  // namespace

double relative_luminance(const uint8_t *colour) {
    return 0.2126 * linear(colour[0]) + 0.7152 * linear(colour[1]) + 0.0722 * linear(colour[2]);
}

double contrast_ratio(double a, double b) { return a > b ? (a + 0.05) / (b + 0.05) : (b + 0.05) / (a + 0.05); }

void raise_contrast(uint8_t *palette, const bool *lit, const bool *dark) {
    double darkest_ceiling = 0;
    for (int i = 0; i < 256; ++i) {
        if (!dark[i]) continue;
        uint8_t *c = palette + 3 * i;
        if (relative_luminance(c) > brightest_dark) move_until(c, false, brightest_dark);
        double l = relative_luminance(c);
        if (l > darkest_ceiling) darkest_ceiling = l;
    }
    const double wanted = lit_to_dark_ratio * (darkest_ceiling + 0.05) - 0.05;
    for (int i = 0; i < 256; ++i) {
        if (!lit[i] || dark[i]) continue;
        uint8_t *c = palette + 3 * i;
        if (relative_luminance(c) < wanted) move_until(c, true, wanted);
    }
}
