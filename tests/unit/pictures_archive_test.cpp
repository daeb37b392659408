#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures/archive.h"
#include "support/bytes.h"
#include "support/test_files.h"

namespace {

std::string entry(const std::string &field12, const std::string &data) {
    return field12 + le32(static_cast<int32_t>(data.size())) + data;
}

std::string name_field(const std::string &name) { return name + std::string(12 - name.size(), '\0'); }

// A CMAP whose colour i is (4i, 4i+1, 4i+2) mod 256, and a BODY of the given packed bytes.
std::string cmap() {
    std::string s = "CMAP" + le32(768);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) s += static_cast<char>((4 * i + c) & 255);
    return s;
}

std::string body(const std::string &packed) { return "BODY" + le32(static_cast<int32_t>(packed.size())) + packed; }

// 64000 pixels of one value, packed as 500 runs of 128.
std::string flat_body(uint8_t value) {
    std::string packed;
    for (int i = 0; i < 500; ++i) packed += std::string{static_cast<char>(129), static_cast<char>(value)};
    return packed;
}

struct decoded {
    int result;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(64000, 0xee);
    std::vector<uint8_t> palette = std::vector<uint8_t>(768, 0xee);
};

decoded read(const std::string &archive, const char *name) {
    std::string path = test_folder() + "/pelmorix.img";
    spit(path, archive);
    decoded d;
    d.result = read_picture(path.c_str(), name, d.pixels.data(), d.palette.data());
    return d;
}

}  // namespace

TEST(Archive, FindsNamedEntriesAndDecodesThem) {
    std::string archive =
        entry(name_field("first.lbm"), "FORM" + cmap() + body(flat_body(1))) +
        entry(std::string("title.lbm\0xy", 12), "FORM" + cmap() + body(flat_body(2))) +  // bytes after the zero
        entry("abcdefghijkl", "FORM" + cmap() + body(flat_body(3))) +                    // no zero: names nothing
        entry(name_field("last.lbm"), "FORM" + cmap() + body(flat_body(4)));
    auto first = read(archive, "first.lbm");
    ASSERT_EQ(first.result, picture_ok);
    EXPECT_EQ(first.pixels[0], 1);
    EXPECT_EQ(first.pixels[63999], 1);
    EXPECT_EQ(first.palette[3 * 10], 10);      // 40 / 4
    EXPECT_EQ(first.palette[3 * 10 + 2], 10);  // 42 / 4 truncated
    EXPECT_EQ(read(archive, "title.lbm").pixels[500], 2);
    EXPECT_EQ(read(archive, "last.lbm").pixels[63999], 4);
    EXPECT_EQ(read(archive, "abcdefghijkl").result, picture_corrupted);
    EXPECT_EQ(read(archive, "Title.lbm").result, picture_corrupted);  // case matters
    EXPECT_EQ(read(archive, "missing.lbm").result, picture_corrupted);
}

TEST(Archive, UnpacksEveryControlByte) {
    // 128 does nothing, 255 repeats twice, 129 repeats 128 times, 0..127 copy literally.
    std::string packed = std::string{'\x80', '\xff', '\x07', '\x81', '\x09', '\x02', 'a', 'b', 'c'};
    std::string rest;
    int n = 2 + 128 + 3;
    while (n < 64000) {
        int run = std::min(128, 64000 - n);
        rest += std::string{static_cast<char>(257 - std::max(run, 2)), '\x05'};
        n += std::max(run, 2);
    }
    auto d = read(entry(name_field("p"), cmap() + body(packed + rest)), "p");
    ASSERT_EQ(d.result, picture_ok);
    EXPECT_EQ(d.pixels[0], 7);
    EXPECT_EQ(d.pixels[1], 7);
    EXPECT_EQ(d.pixels[2], 9);
    EXPECT_EQ(d.pixels[129], 9);
    EXPECT_EQ(d.pixels[130], 'a');
    EXPECT_EQ(d.pixels[132], 'c');
    EXPECT_EQ(d.pixels[133], 5);
}

TEST(Archive, SearchesTagsAcrossEntriesAndRepeatedLetters) {
    // "CCMAP": the second C starts the match. BODY before CMAP: the pixels
    // come from the first BODY after the palette, here in the next entry.
    std::string early = "BODY" + le32(4) + flat_body(6);
    std::string archive =
        entry(name_field("odd"), early + "C" + cmap()) + entry(name_field("next"), "FORM" + body(flat_body(8)));
    auto d = read(archive, "odd");
    ASSERT_EQ(d.result, picture_ok);
    EXPECT_EQ(d.palette[3], 1);
    EXPECT_EQ(d.pixels[100], 8);
    // Without a later BODY the format is not ours.
    EXPECT_EQ(read(entry(name_field("odd"), early + cmap()), "odd").result, picture_nonstandard);
    EXPECT_EQ(read(entry(name_field("x"), "FORM"), "x").result, picture_nonstandard);
}

TEST(Archive, DamagedFilesEndSafely) {
    // A negative length is a corrupted archive, not a walk backwards.
    EXPECT_EQ(read(name_field("a") + le32(-16) + name_field("b"), "b").result, picture_corrupted);
    // A 255 in a name field, or the file ending inside one.
    EXPECT_EQ(read(std::string("\xff") + std::string(11, 'a'), "a").result, picture_corrupted);
    EXPECT_EQ(read("short", "short").result, picture_corrupted);
    // A length beyond the end of the file.
    EXPECT_EQ(read(name_field("a") + le32(1 << 30), "b").result, picture_corrupted);

    // Pixels that stop at the end of the file: what was unpacked stays, the rest is black.
    auto cut = read(entry(name_field("c"), cmap() + "BODY" + le32(0) + std::string{'\x02', '\x04', '\x04'}), "c");
    ASSERT_EQ(cut.result, picture_ok);
    EXPECT_EQ(cut.pixels[0], 4);
    EXPECT_EQ(cut.pixels[1], 4);
    EXPECT_EQ(cut.pixels[2], 0);
    EXPECT_EQ(cut.pixels[63999], 0);

    // A run past the last pixel writes nothing beyond it (ASan watches the vector).
    std::string over = flat_body(3).substr(0, 998) + std::string{'\x9d', '\x03', '\x7f'} + std::string(128, '\x09');
    auto d = read(entry(name_field("o"), cmap() + body(over)), "o");
    ASSERT_EQ(d.result, picture_ok);
    EXPECT_EQ(d.pixels[63971], 3);
    EXPECT_EQ(d.pixels[63972], 9);
    EXPECT_EQ(d.pixels[63999], 9);

    // Colours cut short read as 0.
    auto few = read(entry(name_field("f"), "CMAP" + le32(6) + std::string("\x40\x40", 2)), "f");
    EXPECT_EQ(few.result, picture_nonstandard);
}

TEST(Archive, CannotOpenIsReported) {
    std::vector<uint8_t> pixels(64000), palette(768);
    EXPECT_EQ(read_picture("/nonexistent/pelmorix.img", "a", pixels.data(), palette.data()), picture_unopenable);
}

// The walk is bounded by what an archive can be: files far past the real
// one's size, or whose bytes never end, are rejected at once.
TEST(Archive, WalksPastTheLimitsAreCorrupted) {
    std::string picture = "FORM" + cmap() + body(flat_body(4));
    std::string empty_entry = entry(name_field("x"), "");
    std::string many;
    for (int i = 0; i < archive_entry_limit; ++i) many += empty_entry;
    std::string huge_entry = name_field("big") + le32(static_cast<int32_t>(archive_byte_limit));
    std::string past_bytes = huge_entry + std::string(16, 'y') + entry(name_field("want"), picture);
    // Past the limit, a search for a tag stops as at the end of the file.
    std::string endless_tag_search = entry(name_field("want"), "") + std::string(16, 'z');

    struct {
        const char *what;
        std::string archive;
        long sparse_size;  // made that long with zeros that take no disk
        int expected;
    } cases[] = {
        {"the last entry within the entry limit", many.substr(16) + entry(name_field("want"), picture), 0, picture_ok},
        {"one entry too many", many + entry(name_field("want"), picture), 0, picture_corrupted},
        {"an entry longer than the archive may be", past_bytes, 0, picture_corrupted},
        {"a gigabyte of empty entries", "", 1L << 30, picture_corrupted},
        {"tags sought past the byte limit", endless_tag_search, archive_byte_limit + 4096, picture_nonstandard},
    };
    for (const auto &c : cases) {
        std::string path = test_folder() + "/pelmorix.img";
        spit(path, c.archive);
        if (c.sparse_size) std::filesystem::resize_file(path, static_cast<uintmax_t>(c.sparse_size));
        std::vector<uint8_t> pixels(64000), palette(768);
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(read_picture(path.c_str(), "want", pixels.data(), palette.data()), c.expected) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << c.what;
    }

    // A regular file whose bytes never end: zeros, page after page.
    if (std::filesystem::exists("/proc/self/pagemap")) {
        std::string path = test_folder() + "/pelmorix.img";
        std::filesystem::create_symlink("/proc/self/pagemap", path);
        std::vector<uint8_t> pixels(64000), palette(768);
        EXPECT_EQ(read_picture(path.c_str(), "want", pixels.data(), palette.data()), picture_corrupted);
    }
}
