// The scaler as it first was: a pixel at a time, blending wherever the plan
// says. Kept unchanged so that the faster drawing can be held to the same
// output, pixel for pixel.
#pragma once

#include <cstdint>

#include "picture_view.h"

void reference_render_view(const uint8_t *frame, const uint32_t *lookup, const axis_plan &across, const axis_plan &down,
                           int dx0, int dx1, int dy0, int dy1, uint8_t *pixels, int pitch);
