// pelmorix-databuild SOURCE_DIR OUT_DIR [CONTACT_SHEET.png]
// pelmorix-databuild --show SOURCE_DIR NAME OUT.png
// pelmorix-databuild --icons OUT_DIR SIZE...
// Makes OUT_DIR/pelmorix.img and OUT_DIR/pelmorix.pcs from the readable
// sources, the same bytes on every run; optionally a contact sheet of every
// picture, read back from the archive just written.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fail.h"
#include "icons.h"
#include "iff.h"
#include "mockups.h"
#include "png_writer.h"
#include "sources.h"
#include "units.h"

static void write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) fail(path + ": cannot be written");
}

// Pictures side by side, four a row, as the display shows them.
static void write_sheet(const std::string &path, const std::vector<picture *> &pictures) {
    const int across = 4, gap = 8;
    int down = static_cast<int>((pictures.size() + across - 1) / across);
    int w = across * (picture_w + gap) + gap, h = down * (picture_h + gap) + gap;
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 96);
    for (size_t n = 0; n < pictures.size(); n++) {
        const picture &pic = *pictures[n];
        int ox = gap + static_cast<int>(n % across) * (picture_w + gap);
        int oy = gap + static_cast<int>(n / across) * (picture_h + gap);
        for (int y = 0; y < picture_h; y++)
            for (int x = 0; x < picture_w; x++) {
                const uint8_t *c = &pic.palette[3 * pic.pixels[y * picture_w + x]];
                uint8_t *d = &rgb[(static_cast<size_t>(oy + y) * w + ox + x) * 3];
                for (int k = 0; k < 3; k++) d[k] = static_cast<uint8_t>(c[k] * 255 / 63);
            }
    }
    if (!write_png(path, w, h, rgb)) fail(path + ": cannot be written");
}

// Every picture read back from the archive; then, on a second sheet, every
// unit drawn as a whole board at its size with a hue of its own, a few
// cells dark, to judge the piles by.
static void write_contact_sheets(const std::string &path, const std::vector<archive_entry> &entries,
                                 const art_sources &src) {
    std::vector<std::unique_ptr<picture>> kept;
    std::vector<picture *> sheet;
    picture *units[unit_count] = {};
    for (const auto &e : entries) {
        kept.push_back(std::make_unique<picture>());
        if (!read_pbm(e.data, *kept.back())) fail(e.name + ": cannot be read back");
        sheet.push_back(kept.back().get());
        if (e.name.rfind("unit", 0) == 0) units[std::stoi(e.name.substr(4)) - 4] = kept.back().get();
    }
    write_sheet(path, sheet);
    std::vector<picture *> piles;
    for (int u = 0; u < unit_count; u++) {
        unsigned char lit[6][6][6];
        std::memset(lit, 1, sizeof lit);
        lit[0][1][0] = lit[1][1][1] = lit[2][0][2] = lit[1][2][0] = 0;
        kept.push_back(std::make_unique<picture>());
        compose_cube(*units[u], u, unit_projection[u].drawn_for, lit, *kept.back());
        const int hues[4][3] = {{250, 120, 40}, {60, 200, 255}, {200, 90, 240}, {120, 250, 90}};
        for (int i = lit_first; i < lit_first + lit_count; i++)
            for (int c = 0; c < 3; c++)
                kept.back()->palette[3 * i + c] =
                    static_cast<uint8_t>(kept.back()->palette[3 * i + 1] * hues[u % 4][c] / 256);
        piles.push_back(kept.back().get());
    }
    std::string piles_path = path.substr(0, path.size() - 4) + "-piles.png";
    write_sheet(piles_path, piles);
    auto screens = make_mockups(src, *units[0]);
    std::vector<picture *> shown;
    for (auto &p : screens) shown.push_back(p.get());
    write_sheet(path.substr(0, path.size() - 4) + "-lettered.png", shown);
}

// One picture, three times its size, to look at closely while drawing.
static void write_enlarged(const std::string &path, const picture &pic) {
    const int k = 3;
    std::vector<uint8_t> rgb(static_cast<size_t>(picture_size) * k * k * 3);
    for (int y = 0; y < picture_h * k; y++)
        for (int x = 0; x < picture_w * k; x++) {
            const uint8_t *c = &pic.palette[3 * pic.pixels[(y / k) * picture_w + x / k]];
            for (int n = 0; n < 3; n++)
                rgb[(static_cast<size_t>(y) * picture_w * k + x) * 3 + n] = static_cast<uint8_t>(c[n] * 255 / 63);
        }
    if (!write_png(path, picture_w * k, picture_h * k, rgb)) fail(path + ": cannot be written");
}

static art_sources read_sources(const std::string &dir) {
    art_sources src;
    src.glyphs = read_game_glyphs(dir + "/glyphs.txt");
    src.captions = read_captions(dir + "/captions.txt");
    src.shapes = read_shapes(dir + "/shapes.txt");
    return src;
}

int main(int argc, char **argv) {
    if (argc >= 4 && std::string(argv[1]) == "--icons") {
        std::error_code ignored;
        std::filesystem::create_directories(argv[2], ignored);
        std::vector<int> sizes;
        for (int i = 3; i < argc; i++) sizes.push_back(std::stoi(argv[i]));
        write_icons(argv[2], sizes);
        return 0;
    }
    if (argc == 5 && std::string(argv[1]) == "--show") {  // --show SOURCE_DIR NAME OUT.png
        art_sources src = read_sources(argv[2]);
        auto pic = std::make_unique<picture>();
        std::string name = argv[3];
        if (name.rfind("pile", 0) == 0) {  // pileN: unit N drawn as a board
            int u = std::stoi(name.substr(4));
            auto unit = std::make_unique<picture>();
            make_picture("unit" + std::to_string(u + 4) + ".lbm", src, *unit);
            unsigned char lit[6][6][6];
            std::memset(lit, 1, sizeof lit);
            lit[0][1][0] = lit[1][1][1] = lit[2][0][2] = lit[1][2][0] = 0;
            compose_cube(*unit, u, unit_projection[u].drawn_for, lit, *pic);
            for (int i = lit_first; i < lit_first + lit_count; i++) {
                pic->palette[3 * i] = static_cast<uint8_t>(pic->palette[3 * i + 1] * 240 / 256);
                pic->palette[3 * i + 2] = static_cast<uint8_t>(pic->palette[3 * i + 1] * 60 / 256);
                pic->palette[3 * i + 1] = static_cast<uint8_t>(pic->palette[3 * i + 1] * 150 / 256);
            }
        } else {
            make_picture(name, src, *pic);
        }
        write_enlarged(argv[4], *pic);
        return 0;
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: pelmorix-databuild SOURCE_DIR OUT_DIR [CONTACT_SHEET.png]\n");
        return 2;
    }
    std::string source = argv[1], out = argv[2];
    std::error_code ignored;
    std::filesystem::create_directories(out, ignored);
    art_sources src = read_sources(source);

    std::vector<archive_entry> entries;
    auto pic = std::make_unique<picture>();
    for (const auto &name : archive_names()) {
        make_picture(name, src, *pic);
        entries.push_back({name, write_pbm(*pic)});
    }
    write_file(out + "/pelmorix.img", write_archive(entries));
    write_file(out + "/pelmorix.pcs", pack_shape_file(src.shapes));
    if (argc == 4) write_contact_sheets(argv[3], entries, src);
    return 0;
}
