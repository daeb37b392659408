/*
 * Draws the decorations and board previews of the menu screens into a picture as palette indexes.
 * The pieces share one palette layout, which menu_palette fills: fixed colours below 16, the sky
 * from 16 to 63 and six ramps of 32 from 64 on. Flat and cube previews are plain structs that a
 * start function resets and a draw function renders; a flat one can be pressed in between. Drawing
 * overwrites what is there, so backgrounds must come before panels, and panels before their
 * contents.
 */
#include "art.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "units.h"

void menu_palette(picture &pic) {
    clear_picture(pic);
    // Colour components run from 0 to 63, which the brightness sum in draw_cube_preview relies on.
    set_colour(pic, shadow_colour, {1, 1, 6});
    set_colour(pic, gold_colour, {63, 52, 14});
    set_colour(pic, cyan_colour, {22, 56, 63});
    set_colour(pic, orange_colour, {63, 38, 10});
    set_colour(pic, red_colour, {58, 16, 16});
    set_colour(pic, green_colour, {20, 54, 24});
    set_colour(pic, blue_colour, {16, 28, 58});
    set_colour(pic, pale_colour, {40, 48, 63});
    set_colour(pic, panel_colour, {4, 5, 14});
    set_colour(pic, border_colour, {30, 34, 58});
    set_colour(pic, dim_colour, {34, 36, 48});
    set_colour(pic, well_colour, {9, 10, 24});
    // The night sky, deep blue at the top to violet at the foot.
    set_ramp(pic, sky_first, sky_count / 2, {1, 2, 9}, {6, 4, 18});
    // Starts with the colour the upper half ended on, so no step shows in the middle of the sky.
    set_ramp(pic, sky_first + sky_count / 2, sky_count / 2, {6, 4, 18}, {16, 6, 24});
    set_ramp_hue(pic, 0, {30, 8, 2}, {63, 58, 12});   // fire
    set_ramp_hue(pic, 1, {4, 14, 40}, {20, 63, 56});  // sea
    set_ramp_hue(pic, 2, {24, 4, 34}, {63, 36, 60});  // dusk
    set_ramp_hue(pic, 3, {6, 26, 8}, {50, 63, 18});   // leaf
    set_ramp_hue(pic, 4, {40, 6, 10}, {63, 40, 20});  // ember
    // draw_cube_preview picks ramp 5 by number for unlit cells, so the grey ramp must keep this
    // place.
    set_ramp_hue(pic, 5, {3, 3, 6}, {44, 46, 54});    // the dark look
}

// Valid ramps are 0 to 5; ramp 5 ends at entry 64 + 160 + 31 = 255, the last index a byte can
// hold.
void set_ramp_hue(picture &pic, int ramp, rgb dark, rgb light) {
    set_ramp(pic, ramp_first(ramp), ramp_count, dark, light);
}

void draw_sky(picture &pic, uint32_t seed) {
    fill_vertical_ramp(pic, 0, 0, picture_w, picture_h, sky_first, sky_count);
    for (int n = 0; n < 70; n++) {
        int x = static_cast<int>(next_scatter(seed) % picture_w), y = static_cast<int>(next_scatter(seed) % picture_h);
        // Draws divisible by 4, about one in four, give the brighter star.
        int c = (next_scatter(seed) % 4 == 0) ? pale_colour : dim_colour;
        put_pixel(pic, x, y, c);
    }
}

// Both corners are inclusive. Each x is halved before subtracting so that no column is lost: 11 to
// 20 covers pixels 5 to 10, a width of 6, where halving the difference would give 5.
rect region_rect(int x1, int y1, int x2, int y2) { return {x1 / 2, y1, x2 / 2 - x1 / 2 + 1, y2 - y1 + 1}; }

// The corner pixels are replaced by the ones just above or below the panel, so the background has
// to be drawn first for the rounding to blend in.
void draw_panel(picture &pic, rect r) {
    fill_rect(pic, r.x + 1, r.y + 1, r.w - 2, r.h - 2, panel_colour);
    frame_rect(pic, r.x, r.y, r.w, r.h, border_colour);
    // Round the corners a little.
    for (int dx : {0, r.w - 1})
        for (int dy : {0, r.h - 1})
            put_pixel(pic, r.x + dx, r.y + dy, pixel_at(pic, r.x + dx, r.y + (dy ? dy + 1 : dy - 1)));
}

// cols and rows may be at most 16, the size of the arrays.
void start_flat_preview(flat_preview &b, int cols, int rows, int shape, int ramp) {
    b = flat_preview{};
    b.cols = cols, b.rows = rows;
    for (int c = 0; c < cols; c++)
        for (int r = 0; r < rows; r++) b.shape[c][r] = shape, b.ramp[c][r] = ramp, b.lit[c][r] = true;
}

void press_flat_preview(flat_preview &b, const art_sources &src, int col, int row) {
    for (auto o : src.shapes[b.shape[col][row]].offsets) {
        int c = col + o.dx, r = row + o.dy;
        // Offsets that leave the board are dropped, not wrapped. The pressed cell itself toggles
        // only if its shape lists the offset (0, 0).
        if (c >= 0 && r >= 0 && c < b.cols && r < b.rows) b.lit[c][r] = !b.lit[c][r];
    }
}

void draw_flat_preview(picture &pic, const flat_preview &b, int x, int y, int cell, int pressed_col, int pressed_row) {
    frame_rect(pic, x - 1, y - 1, b.cols * cell + 2, b.rows * cell + 2, 15);
    for (int c = 0; c < b.cols; c++)
        for (int r = 0; r < b.rows; r++) {
            // The game spreads its colours over the board from one corner; a
            // darker seam shows where one small cell meets the next.
            double t = (c / double(b.cols) + r / double(b.rows)) / 2.0;
            // t stays below 1, so the index lies 9 to 30 entries into the ramp. On a 4 x 4 board
            // the last cell has t = 0.75 and gets 9 + 16 = 25.
            int light = ramp_first(b.ramp[c][r]) + 9 + static_cast<int>(t * 22);
            int cx = x + c * cell, cy = y + r * cell;
            if (!b.lit[c][r]) {
                fill_rect(pic, cx, cy, cell, cell, 0);
                continue;
            }
            // The darker square shows only as a seam at the right and bottom, where the second one
            // is a pixel short. The 9 added above keeps light - 9 inside the ramp.
            fill_rect(pic, cx, cy, cell, cell, light - 9);
            fill_rect(pic, cx, cy, cell - 1, cell - 1, light);
        }
    // Drawn last, or the neighbouring cells would paint over the frame. Only the column is tested,
    // so a caller that gives it must give the row too.
    if (pressed_col >= 0) frame_rect(pic, x + pressed_col * cell, y + pressed_row * cell, cell, cell, 15);
}

void draw_shape_icon(picture &pic, const art_sources &src, int shape, int x, int y, int ramp) {
    // The shape's cells within two steps of the pressed one, which is framed.
    const int pitch = 4;
    // The icon is 19 pixels wide: five cells at a pitch of 4, less the gap after the last.
    fill_rect(pic, x, y, shape_icon_size, shape_icon_size, well_colour);
    for (int r = 0; r < 5; r++)
        for (int c = 0; c < 5; c++) put_pixel(pic, x + c * pitch + 1, y + r * pitch + 1, panel_colour);
    bool centre = false;
    for (auto o : src.shapes[shape].offsets) {
        if (o.dx == 0 && o.dy == 0) centre = true;
        if (std::abs(o.dx) > 2 || std::abs(o.dy) > 2) continue;
        fill_rect(pic, x + (o.dx + 2) * pitch, y + (o.dy + 2) * pitch, pitch - 1, pitch - 1, ramp_first(ramp) + 26);
    }
    int px = x + 2 * pitch, py = y + 2 * pitch;
    // A solid white centre means the press toggles its own cell; a hollow one means it does not.
    if (centre) {
        fill_rect(pic, px, py, pitch - 1, pitch - 1, 15);
    } else {
        frame_rect(pic, px, py, pitch - 1, pitch - 1, 15);
        put_pixel(pic, px + 1, py + 1, shadow_colour);
    }
}

void draw_pointer(picture &pic, int x, int y) {
    static const char *arrow[] = {"X",       "XX",    "X.X",    "X..X",    "X...X",   "X....X", "X.....X",
                                  "X..XXXX", "X.X.X", "XX.X.X", "X...X.X", "....X.X", ".....X"};
    for (int j = 0; j < 13; j++)
        for (int i = 0; arrow[j][i]; i++) {
            if (arrow[j][i] == 'X') put_pixel(pic, x + i, y + j, 0);
            // In the last two rows the dots in columns 0 to 3 only pad the tail into place, so the
            // background stays visible there.
            if (arrow[j][i] == '.' && !(j >= 11 && i < 4)) put_pixel(pic, x + i, y + j, 15);
        }
}

void start_cube_preview(cube_preview &c, int unit, int ramp) {
    c = cube_preview{};
    c.unit = unit;
    c.size = unit_projection[unit].drawn_for;
    for (auto &plane : c.ramp)
        for (auto &line : plane)
            for (int &v : line) v = ramp;
    // lit holds single bytes, so memset sets each element to 1.
    std::memset(c.lit, 1, sizeof c.lit);
}

// Works in two passes: the cube is composed at full size into brightness and ramp arrays, then its
// bounding box is averaged down into r. Ramp numbers must be 0 to 5, since they index the votes.
void draw_cube_preview(picture &pic, const cube_preview &c, rect r) {
    auto unit_pic = std::make_unique<picture>();
    make_unit_picture(c.unit, *unit_pic);
    // Brightness and cell of every pixel, composed as the game composes a board.
    std::vector<float> light(picture_size, -1.0f);
    std::vector<int> ramp(picture_size, 0);
    const unit_record &p = unit_projection[c.unit];
    for (int i = 0; i < c.size; i++)
        for (int j = 0; j < c.size; j++)
            for (int k = 0; k < c.size; k++) {
                // Each cell's sprite sits at the origin plus i, j and k steps of the unit's
                // projection. Later cells overwrite earlier ones, so the loop order decides which
                // cell is in front.
                int x = p.x0 + i * p.ix + j * p.jx + k * p.kx, y = p.y0 + i * p.iy + j * p.jy + k * p.ky;
                // The sprite for a dark cell lies directly right of the lit one in the unit
                // picture.
                int sx = c.lit[i][j][k] ? 0 : sprite_size;
                for (int v = 0; v < sprite_size && y + v < picture_h; v++)
                    for (int u = 0; u < sprite_size; u++) {
                        int s = unit_pic->pixels[v * picture_w + sx + u];
                        // Index 0 is transparent and lets the cells behind show through.
                        if (!s) continue;
                        rgb col = colour_of(*unit_pic, s);
                        size_t at = static_cast<size_t>((y + v) * picture_w + x + u);
                        // 189 is 3 * 63, so full white gives 1.0; the -1 left elsewhere marks
                        // pixels without a sprite.
                        light[at] = static_cast<float>((col.r + col.g + col.b) / 189.0);
                        ramp[at] = c.lit[i][j][k] ? c.ramp[i][j][k] : 5;
                    }
            }
    // The box starts inside out, so the first covered pixel sets all four sides.
    int x0 = picture_w, y0 = picture_h, x1 = 0, y1 = 0;
    for (int y = 0; y < picture_h; y++)
        for (int x = 0; x < picture_w; x++)
            if (light[y * picture_w + x] >= 0)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    // The larger ratio makes both sides fit: a 200 x 100 cube in a 50 x 50 rect has scale 4 and
    // becomes 50 x 25, centred.
    double scale = std::max((x1 - x0 + 1) / double(r.w), (y1 - y0 + 1) / double(r.h));
    int w = static_cast<int>((x1 - x0 + 1) / scale), h = static_cast<int>((y1 - y0 + 1) / scale);
    int ox = r.x + (r.w - w) / 2, oy = r.y + (r.h - h) / 2;
    for (int ty = 0; ty < h; ty++)
        for (int tx = 0; tx < w; tx++) {
            // Average the source pixels under this one; the cell seen most
            // gives the colour.
            int sx0 = x0 + static_cast<int>(tx * scale), sx1 = x0 + static_cast<int>((tx + 1) * scale);
            int sy0 = y0 + static_cast<int>(ty * scale), sy1 = y0 + static_cast<int>((ty + 1) * scale);
            double sum = 0;
            int covered = 0, total = 0, votes[6] = {};
            // The max takes at least one source pixel even when scale is below 1 and both ends
            // round to the same place.
            for (int sy = sy0; sy < std::max(sy1, sy0 + 1); sy++)
                for (int sx = sx0; sx < std::max(sx1, sx0 + 1); sx++) {
                    total++;
                    float l = light[sy * picture_w + sx];
                    if (l < 0) continue;
                    covered++, sum += l, votes[ramp[sy * picture_w + sx]]++;
                }
            // Less than half covered leaves the background as it is. This also keeps covered above
            // 0 for the division below.
            if (covered * 2 < total) continue;
            // On a tie the lowest ramp number wins.
            int best = static_cast<int>(std::max_element(votes, votes + 6) - votes);
            double v = std::min(1.0, sum / covered * 1.15);
            put_pixel(pic, ox + tx, oy + ty, dithered_index(v, ramp_first(best), ramp_count, ox + tx, oy + ty));
        }
}

void draw_ball(picture &pic, double cx, double cy, double radius, int ramp) {
    shade_ball(pic, cx, cy, radius, ramp_first(ramp), ramp_count);
}

// The text goes into a mask first, because outline and shadow must know every letter pixel before
// any is coloured.
void draw_heading(picture &pic, const art_sources &src, const std::string &text, int cx, int y, int scale, int ramp) {
    auto mask = std::make_unique<picture>();
    std::memset(mask->pixels, 0, sizeof mask->pixels);
    int x = cx - caption_width(src.captions, text, scale) / 2;
    draw_caption(src.captions, text, x, y, 1, scale, *mask);
    const int h = 7 * scale;
    // Reaches past the text on all sides, since outline and shadow lie outside the letters.
    for (int j = -2; j < 9 * scale + 3; j++)
        for (int i = -2; i < picture_w + 2; i++) {
            int px = i, py = y + j;
            if (px < 0 || py < 0 || px >= picture_w || py >= picture_h) continue;
            if (mask->pixels[py * picture_w + px]) continue;
            // Outline round every letter pixel, the shadow below and right.
            bool near = false, below = false;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) near |= pixel_at(*mask, px + dx, py + dy) != 0;
            // Looks up and left along the diagonal, so the shadow falls down and right and grows
            // with scale.
            for (int d = 1; d <= scale; d++) below |= pixel_at(*mask, px - d, py - d) != 0;
            if (near || below) put_pixel(pic, px, py, shadow_colour);
        }
    for (int py = y; py < y + 9 * scale && py < picture_h; py++)
        for (int px = 0; px < picture_w; px++)
            if (mask->pixels[py * picture_w + px]) {
                // Brightness falls from 1 at the top to 0.25 at row 7 * scale, and the clamp holds
                // it there for the rows below. At scale 2, row 7 has t = 0.5 and brightness 0.625.
                double t = std::clamp((py - y) / double(h), 0.0, 1.0);
                put_pixel(pic, px, py, dithered_index(1.0 - 0.75 * t, ramp_first(ramp), ramp_count, px, py));
            }
}

void draw_cell_floor(picture &pic, int top, int bottom, int ramp, uint32_t seed) {
    // Eight columns of cells seen from above at a slant: rows shrink towards
    // the horizon and the columns close in on a point above it.
    const int cols = 9, rows = 5;
    // The spreads are half the floor's width in pixels at the near and far edge: x at vanish_x
    // plus or minus spread gives u = cols or 0.
    const double vanish_x = picture_w / 2.0, spread_near = 400, spread_far = 150;
    double depth[rows + 1];
    // The edges fall 1, 0.645, 0.476 and so on to 0.267, so each row is thinner than the one in
    // front of it.
    for (int r = 0; r <= rows; r++) depth[r] = 1.0 / (1.0 + r * 0.55);  // near row 0 = 1
    bool lit[rows][cols];
    // Chosen before the pixel loop so that all pixels of a cell agree; about two cells in three
    // are lit.
    for (auto &row : lit)
        for (bool &c : row) c = next_scatter(seed) % 3 != 0;
    for (int y = top; y <= bottom; y++) {
        // Depth of this row of pixels: 1 at the bottom, the far edge at the top.
        double t = (y - top) / double(bottom - top);
        double z = depth[rows] + (1.0 - depth[rows]) * t;
        double spread = spread_far + (spread_near - spread_far) * (z - depth[rows]) / (1.0 - depth[rows]);
        // Finds the row whose edges enclose z: 0.5 lies between 0.645 and 0.476, so r becomes 1.
        int r = 0;
        while (r < rows - 1 && z < depth[r + 1]) r++;
        for (int x = 0; x < picture_w; x++) {
            double u = (x - vanish_x) / spread * cols / 2.0 + cols / 2.0;
            if (u < 0 || u >= cols) continue;
            int c = static_cast<int>(u);
            double fu = u - c, fz = (z - depth[r + 1]) / (depth[r] - depth[r + 1]);
            // The seam is a fraction of the cell, so it narrows with distance as the cells do.
            bool seam = fu < 0.06 || fu > 0.94 || fz < 0.05 || fz > 0.95;
            if (seam) {
                put_pixel(pic, x, y, shadow_colour);
                continue;
            }
            // Lit cells fade with distance, from 0.95 at the near edge to about 0.51 at the far
            // one.
            double glow = lit[r][c] ? 0.35 + 0.6 * z : 0.0;
            put_pixel(pic, x, y, lit[r][c] ? dithered_index(glow, ramp_first(ramp), ramp_count, x, y) : panel_colour);
        }
    }
}
