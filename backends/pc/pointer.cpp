#include "pointer.h"

#include <algorithm>

namespace {

// The driver's standard arrow: where the screen mask bit is clear the pixel
// is replaced, by colour 15 where the cursor mask bit is set, else colour 0.
const uint16_t screen_mask[16] = {0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
                                  0x003F, 0x001F, 0x01FF, 0x00FF, 0x30FF, 0xF87F, 0xF87F, 0xFCFF};
const uint16_t cursor_mask[16] = {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
                                  0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000};

}  // namespace

void pointer_box(int x_units, int y, int *x0, int *y0, int *x1, int *y1) {
    int x = x_units / 2;
    *x0 = std::clamp(x, 0, 320);
    *y0 = std::clamp(y, 0, 200);
    *x1 = std::clamp(x + 16, 0, 320);
    *y1 = std::clamp(y + 16, 0, 200);
}

void draw_pointer(int x_units, int y, uint8_t *frame) {
    int x = x_units / 2;
    for (int row = 0; row < 16; ++row) {
        int py = y + row;
        if (py < 0 || py >= 200) continue;
        for (int col = 0; col < 16; ++col) {
            int px = x + col;
            if (px < 0 || px >= 320) continue;
            uint16_t bit = static_cast<uint16_t>(0x8000 >> col);
            if (screen_mask[row] & bit) continue;
            frame[py * 320 + px] = (cursor_mask[row] & bit) ? 15 : 0;
        }
    }
}
