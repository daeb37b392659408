#include "icons.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>

#include "art.h"
#include "fail.h"
#include "png_writer.h"

namespace {

// The icon's picture, as pixels or, for the scalable icon, as SVG squares
// at the same places.
struct icon {
    int size;
    std::vector<uint8_t> rgba;  // empty when drawing SVG
    std::string svg;
    void put(int x, int y, rgb c) {
        uint8_t *p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
        p[0] = static_cast<uint8_t>(c.r * 255 / 63);
        p[1] = static_cast<uint8_t>(c.g * 255 / 63);
        p[2] = static_cast<uint8_t>(c.b * 255 / 63);
        p[3] = 255;
    }
    void fill(int x, int y, int w, int h, rgb c) {
        if (rgba.empty()) {
            char rect[160];
            std::snprintf(rect, sizeof rect,
                          "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%02x%02x%02x\"/>\n", x, y, w, h,
                          c.r * 255 / 63, c.g * 255 / 63, c.b * 255 / 63);
            svg += rect;
            return;
        }
        for (int j = y; j < y + h; j++)
            for (int i = x; i < x + w; i++) put(i, j, c);
    }
};

// A cross of lit cells, the corners dark: one press away from solved.
constexpr bool icon_lit[3][3] = {{false, true, false}, {true, true, true}, {false, true, true}};
constexpr int icon_ramp[3][3] = {{0, 1, 0}, {3, 0, 2}, {0, 4, 1}};

// The sky behind, its corners cut round at the larger sizes; a maskable icon
// fills its square, since the launcher cuts its own shape.
void draw_sky(const picture &pic, bool maskable, icon &out) {
    int size = out.size;
    int corner = maskable ? 0 : size / 8;
    if (out.rgba.empty()) {
        out.svg += "<clipPath id=\"corners\"><rect width=\"" + std::to_string(size) + "\" height=\"" +
                   std::to_string(size) + "\" rx=\"" + std::to_string(corner) +
                   "\"/></clipPath>\n<g clip-path=\"url(#corners)\">\n";
        for (int y = 0; y < size;) {
            int band = sky_first + y * sky_count / size, end = y;
            while (end < size && sky_first + end * sky_count / size == band) end++;
            out.fill(0, y, size, end - y, colour_of(pic, band));
            y = end;
        }
        out.svg += "</g>\n";
        return;
    }
    for (int y = 0; y < size; y++) {
        rgb sky = colour_of(pic, sky_first + y * sky_count / size);
        for (int x = 0; x < size; x++) {
            int dx = std::max(0, std::max(corner - x, x - (size - 1 - corner)));
            int dy = std::max(0, std::max(corner - y, y - (size - 1 - corner)));
            if (dx * dx + dy * dy <= corner * corner) out.put(x, y, sky);
        }
    }
}

// The icon at out.size: a maskable one keeps the board inside the middle
// three fifths, which every launcher's shape leaves whole.
void draw_into(bool maskable, icon &out) {
    auto pic = std::make_unique<picture>();
    menu_palette(*pic);
    int size = out.size;
    int room = maskable ? size * 3 / 5 : size;

    // Whole pixels for every part: the outline, the gaps and three cells.
    int line = std::max(1, room / 32);
    int gap = std::max(1, room / 24);
    int border = room >= 32 && !maskable ? std::max(1, room / 16) : 0;  // sky round the board
    int cell = (room - 2 * border - 2 * line - 4 * gap) / 3;
    int board = 3 * cell + 4 * gap + 2 * line;
    int x0 = (size - board) / 2, y0 = (size - board) / 2;

    draw_sky(*pic, maskable, out);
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
            // Each row of a lit cell one step of its ramp, light at the top;
            // rows of one step are one square.
            int first = ramp_first(icon_ramp[r][c]);
            auto step_of = [&](int j) { return ramp_count - 1 - j * (ramp_count / 2) / std::max(1, cell - 1); };
            for (int j = 0; j < cell;) {
                int end = j;
                while (end < cell && step_of(end) == step_of(j)) end++;
                out.fill(x, y + j, cell, end - j, colour_of(*pic, first + step_of(j)));
                j = end;
            }
            if (cell >= 12) {  // a glint where the light falls
                int g = cell / 6;
                out.fill(x + g, y + g, g, g, white);
            }
        }
}

}  // namespace

std::vector<uint8_t> draw_icon(int size, bool maskable) {
    icon out{size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, 0), {}};
    draw_into(maskable, out);
    return out.rgba;
}

std::string draw_scalable_icon() {
    constexpr int size = 256;
    icon out{size, {}, {}};
    out.svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" "
        "height=\"256\" viewBox=\"0 0 256 256\" shape-rendering=\"crispEdges\">\n";
    draw_into(false, out);
    out.svg += "</svg>\n";
    return out.svg;
}

void write_icons(const std::string &out_dir, const std::vector<int> &sizes) {
    for (int size : sizes) {
        std::string path = out_dir + "/pelmorix-" + std::to_string(size) + ".png";
        if (!write_png(path, size, size, draw_icon(size, false), 4)) fail(path + ": cannot be written");
    }
    std::string maskable = out_dir + "/pelmorix-maskable-512.png";
    if (!write_png(maskable, 512, 512, draw_icon(512, true), 4)) fail(maskable + ": cannot be written");
    std::string svg_path = out_dir + "/pelmorix.svg";
    std::ofstream svg(svg_path, std::ios::binary);
    svg << draw_scalable_icon();
    if (!svg) fail(svg_path + ": cannot be written");
}
