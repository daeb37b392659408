#include "display/contrast.h"

#include <cmath>

int16_t high_contrast = 0;

// The light of each of the 64 levels of a component on the screen: the
// level widened to eight bits as every host does, through the sRGB curve
// (WCAG 2's relative luminance), written out so the page carries no pow.
const float level_light[64] = {
    0.0f,          0.00121410793f, 0.00242821587f, 0.00367650732f, 0.0051815167f, 0.00699541019f, 0.0091340587f,
    0.0116122452f, 0.0144438436f,  0.0176419545f,  0.0212190104f,  0.0262412219f, 0.0307134437f,  0.0356013149f,
    0.0409151969f, 0.0466650863f,  0.052860647f,   0.0595112382f,  0.0666259386f, 0.0742135684f,  0.0822827071f,
    0.0908417112f, 0.0998987282f,  0.109461711f,   0.119538428f,   0.130136477f,  0.141263291f,   0.152926152f,
    0.165132195f,  0.177888416f,   0.191201683f,   0.205078736f,   0.223227957f,  0.238397574f,   0.254152094f,
    0.270497791f,  0.287440838f,   0.304987314f,   0.323143209f,   0.341914425f,  0.36130678f,    0.381326011f,
    0.40197778f,   0.42326767f,    0.445201195f,   0.467783796f,   0.49102085f,   0.514917665f,   0.539479489f,
    0.564711506f,  0.590618841f,   0.617206562f,   0.644479682f,   0.67954247f,   0.70837578f,    0.737910409f,
    0.768151147f,  0.799102738f,   0.830769877f,   0.863157213f,   0.896269353f,  0.930110858f,   0.964686248f,
    1.0f,
};

namespace {

double linear(uint8_t v) { return level_light[v & 63]; }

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
