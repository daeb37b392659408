// The colour entries that lettering and digits are drawn in. The game puts
// them into the palette of every lettered screen; the data builder gives
// every picture the same, so lettering looks alike wherever it is drawn.
#pragma once

#include <cstdint>

struct lettering_colour {
    uint8_t index, red, green, blue;
};

// Entry 0 black, 1 grey, 2 and 15 white.
inline constexpr lettering_colour lettering_colours[4] = {
    {0, 0, 0, 0}, {1, 31, 31, 31}, {2, 63, 63, 63}, {15, 63, 63, 63}};
