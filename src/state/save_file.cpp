#include "state/save_file.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "state/game_state.h"

namespace {

constexpr const char *save_path = "pelmorix.dat";
constexpr int settings_offset = 2160;
constexpr int name_offset = 2180;
constexpr int setting_count = 5;

int16_t *const settings[setting_count] = {&sounds_on, &difficulty, &spare_setting_1, &spare_setting_2, &name_entered};

// What this session has to bring into the file. A recorded score waits until
// a save has put it there, and is then no longer pending, so a later save
// never inserts it twice. The settings and the name count as changed while
// they differ from what they were when the file was last read or written.
struct recorded_score {
    int16_t group;
    char name[12];
    int32_t value;
};
// Far more than a session records between two saves; when saves keep
// failing, the oldest gives way.
constexpr int pending_capacity = 256;
recorded_score pending_scores[pending_capacity];
int pending_count = 0;
int16_t saved_settings[setting_count];
char saved_name[12];

// The file read at start-up was there but could not be read.
bool withheld = false;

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

void encode_scores(const score_entry *table, uint8_t *bytes) {
    for (int i = 0; i < score_entries; ++i) {
        std::memcpy(bytes + 16 * i, table[i].name, 12);
        put32(bytes + 16 * i + 12, table[i].value);
    }
}

void decode_scores(const uint8_t *bytes, score_entry *table) {
    for (int i = 0; i < score_entries; ++i) {
        read_name(table[i].name, bytes + 16 * i);
        table[i].value = get32(bytes + 16 * i + 12);
    }
}

void encode_settings(const int16_t *values, uint8_t *bytes) {
    for (int i = 0; i < setting_count; ++i) put32(bytes + settings_offset + 4 * i, values[i]);  // sign-extended
}

void decode_settings(const uint8_t *bytes, int16_t *values) {
    for (int i = 0; i < setting_count; ++i) {
        const uint8_t *at = bytes + settings_offset + 4 * i;
        values[i] = static_cast<int16_t>(at[0] | at[1] << 8);  // the low half of the field
    }
    if (values[1] < 0 || values[1] > 2) values[1] = 2;  // the difficulty indexes the table
}

void remember_as_saved() {
    for (int i = 0; i < setting_count; ++i) saved_settings[i] = *settings[i];
    std::memcpy(saved_name, player_name, sizeof saved_name);
}

// Once written, nothing is pending any more. The table in play stays this
// game's own: another game's scores show from the next start on.
void forget_pending() {
    pending_count = 0;
    remember_as_saved();
}

long read_save_bytes(std::FILE *file, uint8_t *bytes) {
    size_t length = std::fread(bytes, 1, save_file_size, file);
    std::fclose(file);
    return static_cast<long>(length);
}

// How often a save reads, merges and tries again when another game replaced
// the file while it merged; each try is a few milliseconds.
constexpr int save_tries = 20;

// What a try did beyond save_written and save_failed.
constexpr int save_overtaken = 2;

// What a try read: the file as it stood, and its bytes.
struct as_read {
    file_identity identity;
    const uint8_t *bytes;
    long length;
};

int rewrite_if_unchanged(const char *target, const uint8_t *bytes, const as_read *read) {
    int done = rewrite_in_place(target, bytes, save_file_size, &read->identity, read->bytes, read->length);
    return done == 0 ? save_written : done > 0 ? save_overtaken : save_failed;
}

// The new file is written beside the old one and renamed over it only once
// its bytes are on the disk, so a crash or a full disk leaves the old whole;
// and only while the old is still the file that was read and merged, so a
// game that saved meanwhile (one that could not wait for the lock, or one
// that held it too long) never loses its scores to this one.
int replace_file(const char *target, const uint8_t *bytes, const as_read *read) {
    char temporary[path_capacity];
    std::FILE *file = create_file_beside(target, temporary);
    // A folder that takes no new file may still hold a file that can be
    // written: the only way left to keep the scores.
    if (!file) return rewrite_if_unchanged(target, bytes, read);
    bool written = std::fwrite(bytes, 1, save_file_size, file) == save_file_size;
    written = commit_file(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    int renamed = written ? replace_if_unchanged(temporary, target, &read->identity, read->bytes, read->length) : -1;
    if (renamed == 0) return save_written;
    std::remove(temporary);
    if (renamed > 0) return save_overtaken;
    if (!written) return save_failed;
    return rewrite_if_unchanged(target, bytes, read);
}

// One try: the file as it stands now, this session's changes on top.
int save_once(const char *target) {
    std::FILE *file = nullptr;
    if (open_regular_file(target, &file) == file_unreadable) return save_failed;
    uint8_t now[save_file_size];
    as_read read{};
    identify_open_file(file, &read.identity);
    read.bytes = now;
    read.length = file ? read_save_bytes(file, now) : 0;
    uint8_t merged[save_file_size];
    merge_save_file(now, read.length, merged);
    return replace_file(target, merged, &read);
}

// Another user's link at the save file is said once, at the first look.
bool link_refused = false;

void refuse_link(const char *path) {
    if (!link_refused)
        std::fprintf(stderr, "pelmorix: %s is another user's link: the scores will not be saved\n", path);
    link_refused = true;
}

}  // namespace

// The name a fresh table's entries hold.
constexpr char fresh_name[] = "no one";

bool is_fresh_entry(const score_entry &entry) { return entry.value == 0 && std::strcmp(entry.name, fresh_name) == 0; }

void reset_records() {
    for (auto &entry : score_table) {
        std::memcpy(entry.name, fresh_name, sizeof fresh_name);
        entry.value = 0;
    }
    difficulty = 2;
    sounds_on = 0;
    spare_setting_2 = 0;
    spare_setting_1 = 0;
    name_entered = 0;
    player_name[0] = 0;
}

void note_recorded_score(int group, const char *name, int32_t value) {
    if (pending_count == pending_capacity) {
        std::memmove(pending_scores, pending_scores + 1, sizeof pending_scores - sizeof pending_scores[0]);
        --pending_count;
    }
    recorded_score &score = pending_scores[pending_count++];
    score.group = static_cast<int16_t>(group);
    std::memset(score.name, 0, sizeof score.name);
    for (size_t i = 0; i < sizeof score.name && name[i]; ++i) score.name[i] = name[i];
    score.value = value;
}

void encode_save_file(uint8_t *bytes) {
    encode_scores(score_table, bytes);
    int16_t values[setting_count];
    for (int i = 0; i < setting_count; ++i) values[i] = *settings[i];
    encode_settings(values, bytes);
    std::memcpy(bytes + name_offset, player_name, 12);
}

// A file too short to hold everything counts as missing.
void decode_save_file(const uint8_t *bytes, long length) {
    if (length < save_file_size) {
        reset_records();
        return;
    }
    decode_scores(bytes, score_table);
    int16_t values[setting_count];
    decode_settings(bytes, values);
    for (int i = 0; i < setting_count; ++i) *settings[i] = values[i];
    read_name(player_name, bytes + name_offset);
}

// A file too short to be a save (gone, or cut short) gives way to what this
// session holds, which is the file last read or written plus its changes.
void merge_save_file(const uint8_t *now, long length, uint8_t *merged) {
    if (length < save_file_size) {
        encode_save_file(merged);
        return;
    }
    score_entry table[score_entries];
    decode_scores(now, table);
    for (int i = 0; i < pending_count; ++i) {
        const recorded_score &score = pending_scores[i];
        int place = score_place(score.group, score.value, table);
        if (place < 3) insert_score(score.group, place, score.name, score.value, table);
    }
    encode_scores(table, merged);
    int16_t values[setting_count];
    decode_settings(now, values);
    for (int i = 0; i < setting_count; ++i)
        if (*settings[i] != saved_settings[i]) values[i] = *settings[i];
    encode_settings(values, merged);
    if (std::strncmp(player_name, saved_name, 12) != 0)
        std::memcpy(merged + name_offset, player_name, 12);
    else
        read_name(reinterpret_cast<char *>(merged + name_offset), now + name_offset);
}

void load_save_file_from(const char *path) {
    pending_count = 0;
    withheld = false;
    link_refused = false;
    char target[path_capacity];
    if (resolve_links(path, target) == link_not_followed) {
        reset_records();
        remember_as_saved();
        refuse_link(path);
        return;
    }
    std::FILE *file = nullptr;
    int found = open_regular_file(path, &file);
    if (found == file_opened) {
        uint8_t bytes[save_file_size];
        long length = read_save_bytes(file, bytes);
        decode_save_file(bytes, length);
    } else {
        reset_records();
    }
    if (found == file_unreadable) {
        // Someone else's scores, or a file the player locked: never replaced.
        withheld = true;
        std::fprintf(stderr, "pelmorix: %s cannot be read: the scores will not be saved\n", path);
    }
    remember_as_saved();
}

// Every run saving to the file takes the lock around reading it, merging and
// replacing it, so two games in one folder never undo each other's scores.
// Without the lock in time the save goes on all the same: each try replaces
// the file only while it is the one the try read.
int write_save_file_to(const char *path) {
    if (withheld) return save_withheld;
    char target[path_capacity];
    int resolved = resolve_links(path, target);
    if (resolved == link_not_followed) {
        refuse_link(path);
        return save_withheld;
    }
    if (link_refused) return save_withheld;
    if (resolved != link_resolved) return save_failed;
    int lock = lock_saving(target);
    remove_leftovers_beside(target);
    int result = save_overtaken;
    for (int tries = 0; tries < save_tries && result == save_overtaken; ++tries) result = save_once(target);
    unlock_saving(lock);
    if (result == save_written) forget_pending();
    if (result != save_overtaken) return result;
    std::fprintf(stderr, "pelmorix: %s kept changing while the scores were saved: they were not saved\n", target);
    return save_given_up;
}

void load_save_file() { load_save_file_from(save_path); }

int write_save_file() { return write_save_file_to(save_path); }

bool is_save_file(const uint8_t *bytes, long length) {
    if (length < save_file_size) return false;
    for (int i = 0; i < score_entries; ++i)
        if (!std::memchr(bytes + 16 * i, 0, 12)) return false;
    if (!std::memchr(bytes + name_offset, 0, 12)) return false;
    int16_t stored_difficulty = static_cast<int16_t>(bytes[settings_offset + 4] | bytes[settings_offset + 5] << 8);
    return stored_difficulty >= 0 && stored_difficulty <= 2;
}

namespace {

bool same_entry(const score_entry &a, const score_entry &b) {
    return a.value == b.value && std::strncmp(a.name, b.name, 12) == 0;
}

}  // namespace

int take_scores_from(const uint8_t *bytes) {
    score_entry other[score_entries];
    decode_scores(bytes, other);
    score_entry before[score_entries];
    std::memcpy(before, score_table, sizeof before);
    int taken = 0;
    for (int group = 0; group < score_entries; group += 3)
        for (int i = 0; i < 3; ++i) {
            const score_entry &entry = other[group + i];
            if (is_fresh_entry(entry)) continue;
            // The same name and value as often in the group already as in
            // the file up to here: that score is in the table.
            int in_file = 0, in_table = 0;
            for (int j = 0; j <= i; ++j) in_file += same_entry(other[group + j], entry);
            for (int j = 0; j < 3; ++j) in_table += same_entry(before[group + j], entry);
            if (in_file <= in_table) continue;
            int place = score_place(group, entry.value, score_table);
            if (place == 3) continue;
            insert_score(group, place, entry.name, entry.value, score_table);
            note_recorded_score(group, entry.name, entry.value);
            ++taken;
        }
    return taken;
}
