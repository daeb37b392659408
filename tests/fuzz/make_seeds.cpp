// Writes the hand-made seeds of corpus/: small files that each take one path
// through a reader, for the fuzzer to start from. Build and run it by hand
// when a seed is to be added:
//   c++ -std=c++20 -Isrc tests/fuzz/make_seeds.cpp -o make_seeds && ./make_seeds tests/fuzz/corpus
// Of the game it takes only the names of the pictures; the formats are
// written out here.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pictures/catalogue.h"

namespace {

std::string out_dir;

void put(const std::string &name, const std::string &bytes) {
    std::ofstream out(out_dir + "/" + name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string le32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 255);
    return s;
}

std::string field(const std::string &name) { return name + std::string(12 - name.size(), '\0'); }

std::string entry(const std::string &name12, const std::string &data) {
    return name12 + le32(static_cast<int32_t>(data.size())) + data;
}

// The chunks a picture starts with, as a paint program writes them.
std::string header() {
    return "FORM" + le32(0) + "PBM BMHD" + le32(20) + std::string("\x01\x40\x00\xc8", 4) + std::string(16, '\0');
}

std::string cmap() {
    std::string s = "CMAP" + le32(768);
    for (int i = 0; i < 768; ++i) s += static_cast<char>((i * 7) & 255);
    return s;
}

std::string body(const std::string &packed) { return "BODY" + le32(static_cast<int32_t>(packed.size())) + packed; }

// A few rows of runs and literals; the rest of the picture is missing.
std::string some_pixels() {
    std::string p;
    for (int i = 0; i < 20; ++i) p += std::string{static_cast<char>(129 + i), static_cast<char>(i + 1)};
    p += std::string{'\x03', 'a', 'b', 'c', 'd', '\x80', '\xff', '\x11'};
    return p;
}

void archive_seeds() {
    std::string picture = header() + cmap() + body(some_pixels());
    put("one-picture", entry(field("title.lbm"), picture));
    // Every name the game asks for, each an empty entry: the tag searches
    // run on into the picture at the end.
    std::string all;
    for (const char *n : picture_names) all += entry(field(n), "");
    put("every-name", all + "CMAP" + le32(768) + std::string(768, '\x40') + body(some_pixels()));
    // A run of 128 that would pass the last pixel, after 499 full runs.
    std::string full;
    for (int i = 0; i < 499; ++i) full += std::string{'\x81', static_cast<char>(i & 63)};
    put("run-past-the-end", entry(field("misc.lbm"), cmap() + body(full + "\x9d\x05\x7f" + std::string(128, 'z'))));
    put("negative-length", field("stray.lbm") + le32(-16) + entry(field("title.lbm"), picture));
    put("name-with-255", entry(std::string("\xff") + std::string(11, 'a'), picture));
    put("unterminated-name", entry("unit4.lbmxxx", picture) + entry(std::string("unit4.lbm\0zz", 12), picture));
    put("body-before-cmap", entry(field("help.lbm"), "BODY" + le32(2) + "\x81\x01C" + cmap()) +
                                entry(field("high.lbm"), "BBODY" + le32(2) + some_pixels()));
    put("colours-without-pixels", entry(field("credits.lbm"), header() + cmap()));
    put("cut-in-the-length", field("orsid.lbm") + std::string("\x10\x00", 2));
    put("length-past-the-end", entry(field("a"), "") + field("b") + le32(1 << 30) + picture);
}

std::string save_file(bool damaged) {
    std::string s;
    for (int i = 0; i < 135; ++i) {
        std::string name = damaged && i % 2 ? std::string(12, 'q') : field(i % 9 ? "no one" : "harriet");
        s += name + le32(damaged ? -i * 1000 : 135 - i);
    }
    int32_t settings[5] = {1, damaged ? 7 : 1, -1, 300, 1};
    for (int32_t v : settings) s += le32(v);
    s += damaged ? std::string(12, 'x') : field("harriet");
    return s;
}

void save_file_seeds() {
    put("played", save_file(false));
    put("no-terminators-difficulty-7", save_file(true));
    put("cut-short", save_file(false).substr(0, 700));
    put("with-tail", save_file(false) + "tail");
}

void shape_seeds() {
    // Shapes 0-3: a plus, a full list of 128 with no end, the widest deltas,
    // and an empty list; the file ends there and the rest reads as -1.
    std::string s;
    auto pair = [&](int dc, int dr) { s += std::string{static_cast<char>(dc), static_cast<char>(dr)}; };
    pair(0, 0), pair(1, 0), pair(-1, 0), pair(0, 1), pair(0, -1), pair(127, 0);
    s += std::string(256 - s.size(), '\0');
    for (int i = 0; i < 128; ++i) pair(i % 3 - 1, i % 5 - 2);
    for (int i = 0; i < 128; ++i) pair(i % 2 ? -128 : 126, i % 2 ? 127 : -128);
    pair(127, 127);
    s += std::string(1024 - s.size(), '\0');
    put("four-shapes", s);
    put("cut-at-1000", s.substr(0, 1000));
}

// Runner scripts: one of every event as a recorded session writes them,
// and a few mistakes, each on a line of its own after good ones.
void script_seeds() {
    put("every-event",
        "# pelmorix-headless --clock 1000000\n"
        "at 0 move 320 100\n"
        "at 12.5 down left\n"
        "at 12.507 up left\n"
        "at 40 click 639 199   # a click\n"
        "at 41 down right\n"
        "at 42 up right\n"
        "at 50 key 0 72 13 0 80\n"
        "at 60 text  Ann 9\n"
        "at 70 shot menu\n");
    put("crlf", "at 1 move 10 20\r\nat 2 text ab c\r\nat 3 text \r\nat 4 key 27\r\n");
    put("far", "at 1 move 3000000000 -80000000\nat 31535999999.999 click 1 1\n");
    put("backwards", "at 5 key 97\nat 4.999 key 98\n");
    put("half-extended", "at 5 key 13\nat 6 key 72 0\n");
    put("long-line", "at 1 text a\nat 2 text " + std::string(4100, 'z') + "\n");
    put("bad-words", "at 1 shot a/b\nat 2 down middle\nat 3 wiggle\nat x key 1\nat 5. up left\n");
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds CORPUS_DIR\n");
        return 2;
    }
    std::string root = argv[1];
    out_dir = root + "/archive";
    archive_seeds();
    out_dir = root + "/save_file";
    save_file_seeds();
    out_dir = root + "/shapes";
    shape_seeds();
    out_dir = root + "/script";
    script_seeds();
    return 0;
}
