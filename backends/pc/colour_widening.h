// The colour table holds six bits a component, as the PC's colour hardware
// did; a screen takes eight. Every host widens them the one way, rounded so
// that 63 is full brightness: the runner's shots, the window and the page.
#pragma once

#include <cstdint>

inline uint8_t widen_component(uint8_t v) { return static_cast<uint8_t>(((v & 63) * 255 + 31) / 63); }
