// The unit pictures that cube boards are drawn with, and where each unit puts
// the sprite of a cell.
#pragma once

#include <cstdint>

#include "cube/unit_projection.h"

constexpr int16_t sprite_side = 40;  // lit sprite at (0, 0), dark at (40, 0)

void cell_position(const unit_record &unit, int16_t i, int16_t j, int16_t k, int16_t *x, int16_t *y);

// "unit4.lbm" for unit 0 up to "unit17.lbm" for unit 13.
void unit_picture_name(int16_t unit, char *name);
// The unit picture of cube_state.unit into sprite_sheet, then a fresh tint.
void load_unit_picture();
// A random hue for palette entries 16-127, taken from their green level.
void tint_unit_palette(uint8_t *palette);
// High contrast: the lit sprite's colours lifted well clear of the dark
// sprite's, which are dimmed where they are bright.
void raise_unit_contrast(const uint8_t *sheet, uint8_t *palette);
