// Practice with the countdown off: H puts the pointer on a cell of a
// shortest solution of the board as it stands.
#pragma once

// Nothing at all while the countdown runs: a scored series has no hints.
void give_flat_hint();
