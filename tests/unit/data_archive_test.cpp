// The built picture archive: its walk, every picture's form, and what the
// screens need of their pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "data_test_support.h"

namespace {

// Binary mode and stream-buffer iterators keep every byte, white space included. A file that
// cannot be opened comes back empty.
std::vector<uint8_t> read_all(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Chunk lengths inside a picture have their high byte first, unlike the archive's own entry
// lengths: bytes 0, 0, 3, 0 give 768.
uint32_t be32(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Holds its own copy of the bytes, so entries outlive the buffer that walk_archive reads the file
// into.
struct entry_view {
    std::string name;
    std::vector<uint8_t> data;
};

// Each entry is a 12-byte name, a 4-byte length with the low byte first, and then that many bytes
// of picture. Entries are returned in file order with any duplicates kept, so callers can check
// both.
std::vector<entry_view> walk_archive() {
    auto bytes = read_all(data_file("pelmorix.img"));
    std::vector<entry_view> entries;
    size_t at = 0;
    while (at < bytes.size()) {
        // Fewer than 16 bytes cannot hold a header. Stopping here leaves the position short of the
        // end, so the check after the loop fails.
        if (at + 16 > bytes.size()) break;
        const uint8_t *field = &bytes[at];
        entry_view e;
        // The search for the terminator is limited to 12 bytes, because a name that fills the
        // field has none.
        e.name.assign(reinterpret_cast<const char *>(field), strnlen(reinterpret_cast<const char *>(field), 12));
        uint32_t length = field[12] | field[13] << 8 | field[14] << 16 | uint32_t(field[15]) << 24;
        at += 16;
        if (at + length > bytes.size()) break;
        e.data.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + length));
        at += length;
        entries.push_back(e);
    }
    EXPECT_EQ(at, bytes.size()) << "the archive ends inside an entry";
    return entries;
}

// The chunks of one FORM, by tag.
std::map<std::string, std::vector<uint8_t>> chunks_of(const std::vector<uint8_t> &d) {
    // Data that is not a FORM gives an empty map, and the caller's chunk counts then fail. When a
    // tag occurs twice the later chunk replaces the earlier one.
    std::map<std::string, std::vector<uint8_t>> out;
    if (d.size() < 12 || std::memcmp(d.data(), "FORM", 4) != 0) return out;
    // The stored length leaves out the tag and the length field themselves, which are 8 bytes.
    EXPECT_EQ(be32(&d[4]) + 8, d.size());
    EXPECT_EQ(std::string(d.begin() + 8, d.begin() + 12), "PBM ");
    size_t at = 12;
    while (at + 8 <= d.size()) {
        std::string tag(d.begin() + static_cast<long>(at), d.begin() + static_cast<long>(at + 4));
        uint32_t n = be32(&d[at + 4]);
        if (at + 8 + n > d.size()) break;
        out[tag].assign(d.begin() + static_cast<long>(at + 8), d.begin() + static_cast<long>(at + 8 + n));
        // Chunks start at even offsets, so an odd length is followed by a pad byte that it does
        // not count: 5 bytes of data advance the position by 8 + 5 + 1 = 14.
        at += 8 + n + (n & 1);
    }
    EXPECT_EQ(at, d.size()) << "chunks do not fill the FORM";
    return out;
}

TEST(DataArchive, HoldsEveryCatalogueNameOnceInAnEntryOfItsOwn) {
    auto entries = walk_archive();
    std::vector<std::string> names;
    for (auto &e : entries) names.push_back(e.name);
    // Comparing whole vectors catches a missing, extra, repeated or misplaced name at once.
    EXPECT_EQ(names, catalogue_names());
    // Eleven characters leave room for a terminating zero in the 12-byte field.
    for (auto &e : entries) EXPECT_LE(e.name.size(), 11u) << e.name;
}

TEST(DataArchive, EveryEntryIsAStandardChunkyPicture) {
    for (auto &e : walk_archive()) {
        SCOPED_TRACE(e.name);
        auto chunks = chunks_of(e.data);
        ASSERT_EQ(chunks.count("BMHD"), 1u);
        ASSERT_EQ(chunks.count("CMAP"), 1u);
        ASSERT_EQ(chunks.count("BODY"), 1u);
        const auto &h = chunks["BMHD"];
        ASSERT_EQ(h.size(), 20u);
        // The width is stored high byte first: 1 and 64 make 256 + 64 = 320.
        EXPECT_EQ(h[0] << 8 | h[1], 320);
        EXPECT_EQ(h[2] << 8 | h[3], 200);
        EXPECT_EQ(h[8], 8);   // planes
        EXPECT_EQ(h[9], 0);   // no mask
        EXPECT_EQ(h[10], 1);  // ByteRun1
        ASSERT_EQ(chunks["CMAP"].size(), 768u);
        // The game's reader divides components by 4, so only multiples of 4 survive the round
        // trip: 252 becomes 63 and returns as 252, but 255 would also return as 252.
        for (uint8_t c : chunks["CMAP"]) ASSERT_EQ(c % 4, 0) << "a component the game cannot give back exactly";
        // Standard readers unpack row by row: no run may cross a row.
        const auto &body = chunks["BODY"];
        size_t at = 0;
        for (int row = 0; row < 200; row++) {
            int n = 0;
            while (n < 320) {
                ASSERT_LT(at, body.size());
                // A control byte below 128 is followed by that many plus one literal bytes, and
                // one above 128 repeats the next byte 257 - c times: 127 copies 128 bytes, 255
                // repeats one twice. 128 itself produces nothing.
                int c = body[at++];
                if (c < 128)
                    n += c + 1, at += static_cast<size_t>(c + 1);
                else if (c > 128)
                    n += 257 - c, at++;
            }
            // The loop ends at 320 or beyond, so a run that crosses into the next row leaves n too
            // large.
            ASSERT_EQ(n, 320) << "row " << row;
        }
        // Nothing may follow the last row, and its last run may not need bytes beyond the body.
        EXPECT_EQ(at, body.size());
    }
}

TEST(DataArchive, TheGamesReaderGivesEveryEntryWithItsPaletteExactly) {
    for (auto &e : walk_archive()) {
        SCOPED_TRACE(e.name);
        auto p = load_data_picture(e.name);
        ASSERT_EQ(p.result, picture_ok);
        auto chunks = chunks_of(e.data);
        // Multiplying back by 4 must give the stored colour exactly, which relies on the
        // components being multiples of 4.
        for (int i = 0; i < 768; i++) ASSERT_EQ(p.palette[i] * 4, chunks["CMAP"][i]);
        for (int i = 0; i < 768; i++) ASSERT_LE(p.palette[i], 63);
    }
}

TEST(DataArchive, LetteredScreensKeepTheGamesLetteringColours) {
    // The game sets these itself on the lettered screens; the pictures agree,
    // so the screens look the same on the contact sheet as in play.
    for (auto name : {"choose.lbm", "option.lbm", "high.lbm", "enter.lbm", "help.lbm"}) {
        auto p = load_data_picture(name);
        SCOPED_TRACE(name);
        // The components cannot be negative, so a sum of zero means that all three are zero and
        // the colour is black.
        EXPECT_EQ(p.palette[0] + p.palette[1] + p.palette[2], 0);
        for (int i : {2, 15})
            for (int c = 0; c < 3; c++) EXPECT_EQ(p.palette[3 * i + c], 63);
    }
}

// Pixels of a rectangle that are not colour 0.
int lit_pixels(const loaded_picture &p, int x, int y, int w, int h) {
    // The right and bottom edges are left out, so x = 10 with w = 94 covers columns 10 to 103.
    int n = 0;
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++) n += p.at(i, j) != 0;
    return n;
}

TEST(DataArchive, BlackWhereTheGameClearsAndLetters) {
    struct place {
        const char *picture;
        int x, y, w, h;
    };
    // These rectangles are in screen pixels, given as a corner and a size, unlike the menu regions
    // in the next test, which use mouse units and two corners.
    const place places[] = {
        {"option.lbm", 104, 50, 80, 16},  {"option.lbm", 104, 76, 80, 16}, {"option.lbm", 104, 102, 80, 16},
        {"option.lbm", 10, 50, 94, 16},   {"option.lbm", 10, 76, 94, 16},  {"option.lbm", 10, 102, 94, 16},
        {"option.lbm", 10, 180, 140, 16}, {"enter.lbm", 0, 100, 320, 16},  {"enter.lbm", 20, 40, 260, 16},
        {"enter.lbm", 20, 70, 260, 16},   {"high.lbm", 200, 42, 64, 40},   {"high.lbm", 200, 90, 64, 40},
        {"high.lbm", 200, 138, 64, 40},   {"high.lbm", 10, 30, 60, 16},    {"high.lbm", 60, 42, 130, 136},
    };
    for (const place &pl : places) {
        auto p = load_data_picture(pl.picture);
        EXPECT_EQ(lit_pixels(p, pl.x, pl.y, pl.w, pl.h), 0) << pl.picture << " at " << pl.x << "," << pl.y;
    }
}

TEST(DataArchive, EveryMenuChoiceIsDrawnInsideItsRegion) {
    struct region {
        const char *picture;
        int x1, y1, x2, y2;  // mouse units across, rows down
    };
    const region regions[] = {
        {"choose.lbm", 24, 13, 246, 82},    {"choose.lbm", 350, 10, 522, 82},    {"choose.lbm", 230, 90, 432, 169},
        {"choose.lbm", 544, 185, 640, 200}, {"choose.lbm", 0, 0, 68, 12},        {"choose.lbm", 0, 186, 110, 200},
        {"pattern.lbm", 104, 8, 184, 60},   {"pattern.lbm", 398, 9, 550, 60},    {"pattern.lbm", 222, 74, 438, 125},
        {"pattern.lbm", 58, 135, 250, 187}, {"pattern.lbm", 390, 137, 560, 189}, {"clear.lbm", 104, 8, 184, 60},
        {"clear.lbm", 398, 9, 550, 60},     {"clear.lbm", 222, 74, 438, 125},    {"clear.lbm", 58, 135, 250, 187},
        {"clear.lbm", 390, 137, 560, 189},  {"threed.lbm", 156, 0, 238, 62},     {"threed.lbm", 336, 34, 404, 77},
        {"threed.lbm", 250, 74, 366, 118},  {"threed.lbm", 112, 136, 284, 199},  {"threed.lbm", 338, 124, 408, 160},
    };
    for (const region &r : regions) {
        SCOPED_TRACE(std::string(r.picture) + " " + std::to_string(r.x1) + "," + std::to_string(r.y1));
        auto p = load_data_picture(r.picture);
        // A choice shows something of its own: several colours, and ink that
        // is neither the sky nor the panel behind it.
        std::map<int, int> colours;
        // Halving turns mouse units into pixels, and the border is left out so that only the
        // inside counts. The region from 24 to 246 covers columns 13 to 122, and one that ends at
        // 640 stops at column 319.
        for (int y = r.y1 + 1; y < r.y2; y++)
            for (int x = r.x1 / 2 + 1; x < (r.x2 + 1) / 2; x++) colours[p.at(x, y)]++;
        EXPECT_GE(colours.size(), 3u);
        // Colour 11 and colours 16 to 63 add nothing to this count, so a region filled with those
        // alone fails however many of them it uses.
        int inked = 0;
        for (auto [c, n] : colours)
            if (c < 16 && c != 11)
                inked += n;  // lettering, boards and frames
            else if (c >= 64)
                inked += n;  // shaded cells
        EXPECT_GE(inked, 20);
    }
}

TEST(DataArchive, TheLogoIsDrawnInByTheFadeFromLeftToRight) {
    auto p = load_data_picture("orsid.lbm");
    ASSERT_EQ(p.result, picture_ok);
    // Entries above 184 never reach full white before the fade ends.
    long sum[3] = {}, count[3] = {};
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            int v = p.at(x, y);
            ASSERT_LE(v, 184) << x << "," << y;
            // Columns 0 to 106 fall in the first third, 107 to 213 in the second and the rest in
            // the last. Colour 0 is skipped so that the background does not pull the averages
            // down, and rows from 110 down are only held to the limit of 184.
            if (v && y < 110) sum[x * 3 / 320] += v, count[x * 3 / 320]++;
        }
    // This must stop the test rather than just report, because the counts are divisors below.
    for (int third = 0; third < 3; third++) ASSERT_GT(count[third], 100);
    // The mean colour number has to rise from one third to the next, so the lower entries lie
    // towards the left. The division drops fractions, so means that share a whole number do not
    // pass.
    EXPECT_LT(sum[0] / count[0], sum[1] / count[1]);
    EXPECT_LT(sum[1] / count[1], sum[2] / count[2]);
}

}  // namespace
