// Bytes of the game's files, built by hand in tests.
#pragma once

#include <cstdint>
#include <string>

// A 32-bit value in the files' byte order, low byte first.
inline std::string le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 255);
    return s;
}

// The signed 32-bit value at a place of a file's bytes.
inline int32_t le32_at(const std::string &bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return static_cast<int32_t>(v);
}
