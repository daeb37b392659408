// The text printed when the game ends, stored scrambled as the game stores
// every fixed text of its own: word 0 the count N, then N - 133 characters,
// each exclusive-ored with a draw of the generator seeded by exit_text_seed.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

constexpr uint16_t exit_text_seed = 0x5e1f;

namespace exit_text_detail {

constexpr std::string_view plain =
    "\n"
    "Thank you for playing Pelmorix.\n"
    "\n"
    "Every board can be solved: each was scrambled by presses, and every\n"
    "press can be undone. Your best series are kept in pelmorix.dat.\n"
    "\n"
    "Made by the Pelmorix team.\n";

// The same steps as print_exit_text, run over the plain codes.
constexpr std::array<uint16_t, plain.size() + 1> scramble() {
    std::array<uint16_t, plain.size() + 1> words{};
    words[0] = static_cast<uint16_t>(plain.size() + 133);
    uint32_t state = exit_text_seed;
    for (size_t i = 0; i < plain.size(); ++i) {
        state = state * 22695477u + 1u;
        uint16_t r = static_cast<uint16_t>((state >> 16) & 0x7fff) & 255;
        words[i + 1] = static_cast<uint16_t>(static_cast<unsigned char>(plain[i]) ^ r);
    }
    return words;
}

}  // namespace exit_text_detail

inline constexpr auto exit_text = exit_text_detail::scramble();
