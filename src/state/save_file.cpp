#include "state/save_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "display/platform.h"
#include "state/game_files.h"
#include "state/game_state.h"

namespace {

constexpr const char *save_path = "pelmorix.dat";
constexpr int settings_offset = 2160;
constexpr int name_offset = 2180;

int16_t *const settings[5] = {&sounds_on, &difficulty, &spare_setting_1, &spare_setting_2, &name_entered};

void put32(uint8_t *at, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t get32(const uint8_t *at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<int32_t>(v);
}

// The rest of the game relies on every name ending inside its field.
void read_name(char *field, const uint8_t *at) {
    std::memcpy(field, at, 12);
    if (!std::memchr(field, 0, 12)) field[11] = 0;
}

}  // namespace

void reset_records() {
    for (auto &entry : score_table) {
        std::memcpy(entry.name, "no one", 7);
        entry.value = 0;
    }
    difficulty = 2;
    sounds_on = 0;
    spare_setting_2 = 0;
    spare_setting_1 = 0;
    name_entered = 0;
    player_name[0] = 0;
}

void encode_save_file(uint8_t *bytes) {
    for (int i = 0; i < score_entries; ++i) {
        std::memcpy(bytes + 16 * i, score_table[i].name, 12);
        put32(bytes + 16 * i + 12, score_table[i].value);
    }
    for (int i = 0; i < 5; ++i) put32(bytes + settings_offset + 4 * i, *settings[i]);  // sign-extended
    std::memcpy(bytes + name_offset, player_name, 12);
}

// A file too short to hold everything counts as missing.
void decode_save_file(const uint8_t *bytes, long length) {
    if (length < save_file_size) {
        reset_records();
        return;
    }
    for (int i = 0; i < score_entries; ++i) {
        read_name(score_table[i].name, bytes + 16 * i);
        score_table[i].value = get32(bytes + 16 * i + 12);
    }
    for (int i = 0; i < 5; ++i) {
        const uint8_t *at = bytes + settings_offset + 4 * i;
        *settings[i] = static_cast<int16_t>(at[0] | at[1] << 8);  // the low half of the field
    }
    if (difficulty < 0 || difficulty > 2) difficulty = 2;
    read_name(player_name, bytes + name_offset);
}

void load_save_file_from(const char *path) {
    FILE *file = open_game_file(path);
    if (!file) {
        reset_records();
        return;
    }
    uint8_t bytes[save_file_size];
    size_t length = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    decode_save_file(bytes, static_cast<long>(length));
}

// The new file is written beside the old one and renamed over it only once
// its bytes are on the disk, so a crash or a full disk leaves the old whole.
int write_save_file_to(const char *path) {
    uint8_t bytes[save_file_size];
    encode_save_file(bytes);
    std::string temporary = std::string(path) + ".new";
    // Whatever stands at the temporary name goes first: a file left by a
    // crash, or a link that would lead the bytes elsewhere, even into the old
    // file itself. The new file is then created afresh ("x"), never opened
    // through a link.
    std::remove(temporary.c_str());
    FILE *file = std::fopen(temporary.c_str(), "wbx");
    if (!file) return -1;
    bool written = std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
    written = commit_file(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path) != 0) {
        std::remove(temporary.c_str());
        return -1;
    }
    return 0;
}

void load_save_file() { load_save_file_from(save_path); }

int write_save_file() { return write_save_file_to(save_path); }
