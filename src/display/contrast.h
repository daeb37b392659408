// The high-contrast picture: the same boards in colours that every player
// can tell apart. Only palettes change; nothing here draws a random number.
#pragma once

#include <cstdint>

// Set by the host before the game starts; 0 keeps every colour as drawn.
extern int16_t high_contrast;

// The light of each level 0-63 of a component (WCAG 2's sRGB curve).
extern const float level_light[64];
// The relative luminance (WCAG 2) of a palette entry of 0-63 components, as
// every host shows it in eight bits.
double relative_luminance(const uint8_t *colour);
double contrast_ratio(double luminance_a, double luminance_b);

// The ratio every lit colour keeps against every dark one, with room for the
// six-bit steps.
constexpr double lit_to_dark_ratio = 3.2;
// How bright a dark colour may stay: dim enough that the lit colours can
// stand well above it under every tint.
constexpr double brightest_dark = 0.05;

// Dims every entry marked dark that is brighter than brightest_dark toward
// black, then lifts every entry marked lit (and not dark) toward white until
// it stands lit_to_dark_ratio above the brightest dark entry (black counts
// as dark whether or not it is marked).
void raise_contrast(uint8_t *palette, const bool *lit, const bool *dark);
