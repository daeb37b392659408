/*
 * Packs pictures as IFF chunks, joins named files into an archive and unpacks pictures again. A
 * chunk's length stands before its data, so write_pbm builds the header and body apart, then
 * gathers the chunks and wraps them in FORM last. IFF numbers are stored high byte first, archive
 * lengths low byte first. Rows are packed one by one, so no run crosses a row's end, while
 * read_pbm unpacks them as one stream of pixels.
 */
#include "iff.h"

#include <cstring>

static void put_be32(std::vector<uint8_t> &out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
static void put_be16(std::vector<uint8_t> &out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
// Byte by byte, as the numbers above: a range insert into a vector that may
// still be empty is what GCC's overflow check misreads once inlined here.
static void put_tag(std::vector<uint8_t> &out, const char *tag) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(tag[i]));
}

std::vector<uint8_t> pack_byterun1(const uint8_t *row, int length) {
    std::vector<uint8_t> out;
    int i = 0;
    while (i < length) {
        int run = 1;
        while (i + run < length && run < 128 && row[i + run] == row[i]) run++;
        if (run >= 2) {
            // A run of n is stored as 257 - n, so 2 to 128 become 255 to 129 and 128 itself is not
            // produced. The bytes 7 7 7 1 2 pack to 254 7, then 1 1 2.
            out.push_back(static_cast<uint8_t>(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        // A literal stretch ends where a run of two or more begins.
        int start = i, count = 0;
        while (i < length && count < 128) {
            // Cannot stop the stretch at its first byte, because the run test above has just found
            // no pair there; count is therefore at least 1.
            if (i + 1 < length && row[i + 1] == row[i]) break;
            i++, count++;
        }
        out.push_back(static_cast<uint8_t>(count - 1));
        out.insert(out.end(), row + start, row + start + count);
    }
    return out;
}

std::vector<uint8_t> write_pbm(const picture &pic) {
    std::vector<uint8_t> bmhd;
    put_be16(bmhd, picture_w);
    put_be16(bmhd, picture_h);
    put_be16(bmhd, 0);  // x, y origin
    put_be16(bmhd, 0);
    bmhd.push_back(8);  // planes
    bmhd.push_back(0);  // no mask
    bmhd.push_back(1);  // ByteRun1
    bmhd.push_back(0);  // pad
    put_be16(bmhd, 0);  // transparent colour
    bmhd.push_back(5);  // pixel aspect 5:6, as on the 320 x 200 screen
    bmhd.push_back(6);
    put_be16(bmhd, picture_w);
    put_be16(bmhd, picture_h);

    std::vector<uint8_t> body;
    for (int y = 0; y < picture_h; y++) {
        auto row = pack_byterun1(pic.pixels + y * picture_w, picture_w);
        body.insert(body.end(), row.begin(), row.end());
    }

    std::vector<uint8_t> inner;
    put_tag(inner, "PBM ");
    put_tag(inner, "BMHD");
    put_be32(inner, static_cast<uint32_t>(bmhd.size()));
    inner.insert(inner.end(), bmhd.begin(), bmhd.end());
    put_tag(inner, "CMAP");
    put_be32(inner, 768);
    // Four times the display's value, so that dividing by four gives it back.
    for (int i = 0; i < 768; i++) inner.push_back(static_cast<uint8_t>(pic.palette[i] * 4));
    put_tag(inner, "BODY");
    // The length leaves out the padding byte added below, but the FORM length counts it.
    put_be32(inner, static_cast<uint32_t>(body.size()));
    inner.insert(inner.end(), body.begin(), body.end());
    if (body.size() & 1) inner.push_back(0);  // chunks are padded to even length

    std::vector<uint8_t> out;
    put_tag(out, "FORM");
    put_be32(out, static_cast<uint32_t>(inner.size()));
    out.insert(out.end(), inner.begin(), inner.end());
    return out;
}

std::vector<uint8_t> write_archive(const std::vector<archive_entry> &entries) {
    std::vector<uint8_t> out;
    for (const auto &e : entries) {
        uint8_t name[12] = {};
        // Copies at most 11 characters, so the 12-byte field ends in a zero; longer names are cut.
        std::memcpy(name, e.name.data(), e.name.size() < 12 ? e.name.size() : 11);
        out.insert(out.end(), name, name + 12);
        uint32_t n = static_cast<uint32_t>(e.data.size());
        // Low byte first: 300 is stored as 44, 1, 0, 0.
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(n >> shift));
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    return out;
}

static size_t find_tag(const std::vector<uint8_t> &d, const char *tag, size_t from) {
    for (size_t i = from; i + 4 <= d.size(); i++)
        if (std::memcmp(&d[i], tag, 4) == 0) return i + 4;
    return 0;
}

bool read_pbm(const std::vector<uint8_t> &data, picture &pic) {
    size_t c = find_tag(data, "CMAP", 0);
    if (!c || c + 4 + 768 > data.size()) return false;
    for (int i = 0; i < 768; i++) pic.palette[i] = data[c + 4 + i] / 4;
    // Starts past the colours, so that palette bytes which happen to spell the tag are not taken
    // for it. The 4 skips the chunk's length.
    size_t b = find_tag(data, "BODY", c + 4 + 768);
    if (!b) return false;
    size_t p = b + 4;
    int n = 0;
    while (n < picture_size) {
        // Data that ends early gives false, by which time the palette and some pixels are already
        // overwritten.
        if (p >= data.size()) return false;
        int ctl = data[p++];
        // Below 128, ctl + 1 bytes are copied; above it, one byte is repeated 257 - ctl times, so
        // 252 means 5. The value 128 is skipped. Both loops stop at the picture's end.
        if (ctl < 128) {
            for (int k = 0; k <= ctl && n < picture_size && p < data.size(); k++) pic.pixels[n++] = data[p++];
        } else if (ctl > 128) {
            if (p >= data.size()) return false;
            uint8_t v = data[p++];
            for (int k = 0; k < 257 - ctl && n < picture_size; k++) pic.pixels[n++] = v;
        }
    }
    return true;
}
