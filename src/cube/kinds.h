// The five threed kinds: what the cells of a new board carry.
#pragma once

// Size, unit and patterns of a new board of current_kind, every cell lit.
void set_up_cube_kind();
