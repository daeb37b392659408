// Screens as the player sees them: the pictures with the game's own
// lettering and counters drawn over them, for the contact sheet only.
#pragma once

#include <memory>
#include <vector>

#include "canvas.h"
#include "sources.h"

// unit0 is the first unit picture, for a cube board with its counters.
std::vector<std::unique_ptr<picture>> make_mockups(const art_sources &src, const picture &unit0);
