// The save-file reader against any pelmorix.dat: whatever it holds, the
// scores and settings read from it must keep the promises the rest of the
// game relies on (every name ends inside its field, difficulty is 0-2), the
// file written back must be a sane 2192-byte file, and reading that file
// again must give the same file once more.
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "state/game_state.h"
#include "state/save_file.h"

namespace {

// The state of a freshly started program, before the file is read.
FUZZ_UNTRACED void start_fresh() {
    std::memset(score_table, 0, sizeof score_table);
    std::memset(player_name, 0, sizeof player_name);
    sounds_on = 0;
    difficulty = 2;
    spare_setting_1 = 0;
    spare_setting_2 = 0;
    name_entered = 0;
}

FUZZ_UNTRACED int32_t le32(const uint8_t *at) {
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | at[1] << 8 | at[2] << 16 |
                                static_cast<uint32_t>(at[3]) << 24);
}

FUZZ_UNTRACED bool terminated(const uint8_t *field) { return std::memchr(field, 0, 12) != nullptr; }

// A name read from the file: as it stands when it ends inside its field,
// else its first 11 characters.
FUZZ_UNTRACED void expect_name(const char *read, const uint8_t *stored) {
    if (terminated(stored)) {
        FUZZ_REQUIRE(std::memcmp(read, stored, 12) == 0);
    } else {
        FUZZ_REQUIRE(std::memcmp(read, stored, 11) == 0);
        FUZZ_REQUIRE(read[11] == 0);
    }
}

// What the game must hold after reading these bytes.
FUZZ_UNTRACED void expect_read_from(const uint8_t *data, size_t size) {
    if (size < static_cast<size_t>(save_file_size)) {
        for (const auto &entry : score_table) {
            FUZZ_REQUIRE(std::memcmp(entry.name, "no one\0\0\0\0\0", 12) == 0);
            FUZZ_REQUIRE(entry.value == 0);
        }
        FUZZ_REQUIRE(sounds_on == 0 && difficulty == 2 && spare_setting_1 == 0 && spare_setting_2 == 0);
        FUZZ_REQUIRE(name_entered == 0 && player_name[0] == 0);
        return;
    }
    for (int i = 0; i < score_entries; ++i) {
        expect_name(score_table[i].name, data + 16 * i);
        FUZZ_REQUIRE(score_table[i].value == le32(data + 16 * i + 12));
    }
    auto word = [&](int offset) { return static_cast<int16_t>(data[offset] | data[offset + 1] << 8); };
    FUZZ_REQUIRE(sounds_on == word(2160));
    int16_t stored_difficulty = word(2164);
    FUZZ_REQUIRE(difficulty == (stored_difficulty >= 0 && stored_difficulty <= 2 ? stored_difficulty : 2));
    FUZZ_REQUIRE(spare_setting_1 == word(2168));
    FUZZ_REQUIRE(spare_setting_2 == word(2172));
    FUZZ_REQUIRE(name_entered == word(2176));
    expect_name(player_name, data + 2180);
}

// A file the game writes: names that end inside their fields, settings
// sign-extended into their four bytes, a difficulty the table can take.
FUZZ_UNTRACED void expect_sane_file(const uint8_t *bytes) {
    for (int i = 0; i < score_entries; ++i) FUZZ_REQUIRE(terminated(bytes + 16 * i));
    for (int offset = 2160; offset < 2180; offset += 4) {
        uint8_t sign = bytes[offset + 1] & 0x80 ? 0xff : 0x00;
        FUZZ_REQUIRE(bytes[offset + 2] == sign && bytes[offset + 3] == sign);
    }
    int32_t stored_difficulty = le32(bytes + 2164);
    FUZZ_REQUIRE(stored_difficulty >= 0 && stored_difficulty <= 2);
    FUZZ_REQUIRE(terminated(bytes + 2180));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    start_fresh();
    decode_save_file(data, static_cast<long>(size));
    expect_read_from(data, size);

    uint8_t written[save_file_size];
    encode_save_file(written);
    expect_sane_file(written);

    // The file read through its path gives the same game state.
    start_fresh();
    load_save_file_from(input_path(data, size));
    uint8_t from_path[save_file_size];
    encode_save_file(from_path);
    FUZZ_REQUIRE(std::memcmp(written, from_path, save_file_size) == 0);

    // A written file reads back as itself.
    start_fresh();
    decode_save_file(written, save_file_size);
    uint8_t again[save_file_size];
    encode_save_file(again);
    FUZZ_REQUIRE(std::memcmp(written, again, save_file_size) == 0);
    return 0;
}
