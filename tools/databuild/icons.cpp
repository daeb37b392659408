#include "icons.h"

#include <algorithm>
#include <memory>

#include "art.h"
#include "fail.h"
#include "png.h"

namespace {

struct icon {
    int size;
    std::vector<uint8_t> rgba;
    void put(int x, int y, rgb c) {
        uint8_t *p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
        p[0] = static_cast<uint8_t>(c.r * 255 / 63);
        p[1] = static_cast<uint8_t>(c.g * 255 / 63);
        p[2] = static_cast<uint8_t>(c.b * 255 / 63);
        p[3] = 255;
    }
    void fill(int x, int y, int w, int h, rgb c) {
        for (int j = y; j < y + h; j++)
            for (int i = x; i < x + w; i++) put(i, j, c);
    }
};

// A cross of lit cells, the corners dark: one press away from solved.
constexpr bool icon_lit[3][3] = {{false, true, false}, {true, true, true}, {false, true, true}};
constexpr int icon_ramp[3][3] = {{0, 1, 0}, {3, 0, 2}, {0, 4, 1}};

}  // namespace

std::vector<uint8_t> draw_icon(int size) {
    auto pic = std::make_unique<picture>();
    menu_palette(*pic);
    icon out{size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, 0)};

    // Whole pixels for every part: the outline, the gaps and three cells.
    int line = std::max(1, size / 32);
    int gap = std::max(1, size / 24);
    int border = size >= 32 ? std::max(1, size / 16) : 0;  // sky round the board
    int cell = (size - 2 * border - 2 * line - 4 * gap) / 3;
    int board = 3 * cell + 4 * gap + 2 * line;
    int x0 = (size - board) / 2, y0 = (size - board) / 2;

    // The sky behind, a corner cut off in steps at the larger sizes.
    int corner = size / 8;
    for (int y = 0; y < size; y++) {
        rgb sky = colour_of(*pic, sky_first + y * sky_count / size);
        for (int x = 0; x < size; x++) {
            int dx = std::max(0, std::max(corner - x, x - (size - 1 - corner)));
            int dy = std::max(0, std::max(corner - y, y - (size - 1 - corner)));
            if (dx * dx + dy * dy <= corner * corner) out.put(x, y, sky);
        }
    }
    rgb white = {63, 63, 63};
    out.fill(x0, y0, board, board, white);
    out.fill(x0 + line, y0 + line, board - 2 * line, board - 2 * line, colour_of(*pic, panel_colour));
    for (int c = 0; c < 3; c++)
        for (int r = 0; r < 3; r++) {
            int x = x0 + line + gap + c * (cell + gap), y = y0 + line + gap + r * (cell + gap);
            if (!icon_lit[r][c]) {
                out.fill(x, y, cell, cell, colour_of(*pic, well_colour));
                continue;
            }
            // Each row of a lit cell one step of its ramp, light at the top.
            int first = ramp_first(icon_ramp[r][c]);
            for (int j = 0; j < cell; j++) {
                int step = ramp_count - 1 - j * (ramp_count / 2) / std::max(1, cell - 1);
                out.fill(x, y + j, cell, 1, colour_of(*pic, first + step));
            }
            if (cell >= 12) {  // a glint where the light falls
                int g = cell / 6;
                out.fill(x + g, y + g, g, g, white);
            }
        }
    return out.rgba;
}

void write_icons(const std::string &out_dir, const std::vector<int> &sizes) {
    for (int size : sizes) {
        std::string path = out_dir + "/pelmorix-" + std::to_string(size) + ".png";
        if (!write_png(path, size, size, draw_icon(size), 4)) fail(path + ": cannot be written");
    }
}
