// The menus: the first menu, the three family menus, help and the options
// screen.
#pragma once

// Leaves the kind the player chose in current_kind; the quit corner of the
// first menu ends the game.
void choose_kind();
