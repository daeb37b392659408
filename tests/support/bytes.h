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
