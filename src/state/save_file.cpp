#include "state/save_file.h"

#include <cstdint>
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

// What other games saved that this one has to bring into the file as well:
// the scores of a file its save swapped out that were not in what it read
// (it put its own file in that one's place), and of the files beside the
// save that a run left holding a save (moved aside, or died writing). Kept
// as a table of their own, by the table's rule, and brought in only where
// the file holds an entry fewer times, so nothing is inserted twice. A
// setting or the name that such a file changed from what was read goes
// with them. Once a save has put them in the file they are no longer
// carried: whoever swaps that file out carries them in turn.
score_entry carried_scores[score_entries];
bool carried_setting[setting_count];
int16_t carried_settings[setting_count];
bool carried_name_set = false;
char carried_name[12];

// The files this run made names for that hold a file its save swapped out:
// removed once a later save has put what they hold in the file. Past this
// many they stay, and go as leftovers.
constexpr int kept_capacity = 24;
char kept_files[kept_capacity][path_capacity];
int kept_count = 0;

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

bool same_entry(const score_entry &a, const score_entry &b) {
    return a.value == b.value && std::strncmp(a.name, b.name, 12) == 0;
}

// Brings other's entries into table by the table's rule: each one that the
// group holds fewer times than other holds it up to there, and not the "no
// one" entries of a fresh table. Calls took(group, entry) for each brought.
template <typename Took>
int fold_scores(const score_entry *other, score_entry *table, Took took) {
    score_entry before[score_entries];
    std::memcpy(before, table, sizeof before);
    int taken = 0;
    for (int group = 0; group < score_entries; group += 3)
        for (int i = 0; i < 3; ++i) {
            const score_entry &entry = other[group + i];
            if (is_fresh_entry(entry)) continue;
            int in_other = 0, in_table = 0;
            for (int j = 0; j <= i; ++j) in_other += same_entry(other[group + j], entry);
            for (int j = 0; j < 3; ++j) in_table += same_entry(before[group + j], entry);
            if (in_other <= in_table) continue;
            int place = score_place(group, entry.value, table);
            if (place == 3) continue;
            insert_score(group, place, entry.name, entry.value, table);
            took(group, entry);
            ++taken;
        }
    return taken;
}

int fold_scores(const score_entry *other, score_entry *table) {
    return fold_scores(other, table, [](int, const score_entry &) {});
}

// Empty, the carried table holds entries that nothing ever ranks below.
void forget_carried() {
    for (auto &entry : carried_scores) {
        entry.name[0] = 0;
        entry.value = INT32_MIN;
    }
    for (bool &set : carried_setting) set = false;
    carried_name_set = false;
}

[[maybe_unused]] const bool carried_start_empty = (forget_carried(), true);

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

// The first save_file_size bytes of the regular file at path; 0 when none.
long read_file_at(const char *path, uint8_t *bytes) {
    std::FILE *file = nullptr;
    if (open_regular_file(path, &file) != file_opened) return 0;
    return read_save_bytes(file, bytes);
}

// The scores of what runs left beside the save are carried: a file one of
// them moved aside, or one it was writing, holds nothing that is not some
// game's. More than this many are read at a later save.
constexpr int leftovers_read = 16;

// At a save, and at start-up; when no file stands at target (a run stopped
// while it had the file moved aside), the newest whole one is taken as the
// file, into bytes, and its length is the result.
long carry_leftovers(const char *target, uint8_t *newest = nullptr) {
    char names[leftovers_read][path_capacity];
    int found = find_leftovers_beside(target, names, leftovers_read);
    long taken = 0;
    int64_t newest_ns = INT64_MIN;
    for (int i = 0; i < found; ++i) {
        std::FILE *file = nullptr;
        if (open_regular_file(names[i], &file) != file_opened) continue;
        file_identity identity{};
        identify_open_file(file, &identity);
        uint8_t bytes[save_file_size];
        // Only a save as the game writes one: a file cut short, or not
        // the game's at all, brings nothing.
        if (!is_save_file(bytes, read_save_bytes(file, bytes))) continue;
        score_entry table[score_entries];
        decode_scores(bytes, table);
        fold_scores(table, carried_scores);
        if (newest && identity.modified_ns > newest_ns) {
            newest_ns = identity.modified_ns;
            std::memcpy(newest, bytes, save_file_size);
            taken = save_file_size;
        }
    }
    return taken;
}

// A file the save swapped out (displaced) that is not what it read (base):
// what it holds beyond what the save put in its place (placed) is carried.
// Whether there was anything.
bool carry_displaced(const uint8_t *displaced, long length, const uint8_t *base, long base_length,
                     const uint8_t *placed) {
    if (length < save_file_size) return false;  // no save, nothing of anybody's
    score_entry theirs[score_entries], ours[score_entries];
    decode_scores(displaced, theirs);
    decode_scores(placed, ours);
    bool more = fold_scores(theirs, ours) > 0;
    if (more) fold_scores(theirs, carried_scores);
    int16_t their_values[setting_count], base_values[setting_count], our_values[setting_count];
    decode_settings(displaced, their_values);
    decode_settings(placed, our_values);
    if (base_length >= save_file_size) decode_settings(base, base_values);
    // A setting or the name changed there goes with the scores when they are
    // saved again, but is no reason of its own to save again: two games that
    // each carried the other's would never be done.
    for (int i = 0; i < setting_count; ++i) {
        bool changed = base_length < save_file_size || their_values[i] != base_values[i];
        if (!changed || their_values[i] == our_values[i]) continue;
        carried_setting[i] = true;
        carried_settings[i] = their_values[i];
    }
    bool name_changed =
        base_length < save_file_size || std::memcmp(displaced + name_offset, base + name_offset, 12) != 0;
    if (name_changed && std::memcmp(displaced + name_offset, placed + name_offset, 12) != 0) {
        read_name(carried_name, displaced + name_offset);
        carried_name_set = true;
    }
    return more;
}

void keep_until_saved(const char *name) {
    if (kept_count < kept_capacity) std::memcpy(kept_files[kept_count++], name, std::strlen(name) + 1);
}

// Everything this run held is in the file now.
void placed_everything() {
    forget_pending();
    forget_carried();
    for (int i = 0; i < kept_count; ++i) std::remove(kept_files[i]);
    kept_count = 0;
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

bool said_rewrite_locked = false;

int rewrite_if_unchanged(const char *target, const uint8_t *bytes, const as_read *read) {
    int done = rewrite_in_place(target, bytes, save_file_size, &read->identity, read->bytes, read->length);
    if (done == 2 && !said_rewrite_locked)
        std::fprintf(stderr, "pelmorix: another program holds a lock on %s: the scores were not saved\n", target);
    said_rewrite_locked = said_rewrite_locked || done == 2;
    if (done == 0) placed_everything();
    return done == 0 ? save_written : done == 1 ? save_overtaken : save_failed;
}

// The new file is written beside the old one and put in its place only once
// its bytes are on the disk, so a crash or a full disk leaves the old whole.
// It is put there by a swap, so the old file is never gone before this game
// has read it: when it is not the file this save read and merged (another
// game saved meanwhile, however long ago this one looked), what it holds is
// carried into the next try.
int replace_file(const char *target, const uint8_t *bytes, const as_read *read) {
    char temporary[path_capacity];
    std::FILE *file = create_file_beside(target, temporary);
    // A folder that takes no new file may still hold a file that can be
    // written: the only way left to keep the scores.
    if (!file) return rewrite_if_unchanged(target, bytes, read);
    bool written = std::fwrite(bytes, 1, save_file_size, file) == save_file_size;
    written = commit_file(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (written && !still_as_read(target, &read->identity, read->bytes, read->length)) {
        std::remove(temporary);
        return save_overtaken;
    }
    char kept[path_capacity];
    int put = written ? put_in_place(temporary, target, kept) : put_failed;
    if (put != put_placed) std::remove(temporary);
    if (put == put_failed) return written ? rewrite_if_unchanged(target, bytes, read) : save_failed;
    if (put == put_placed) placed_everything();
    if (!kept[0]) return put == put_placed ? save_written : save_overtaken;
    uint8_t displaced[save_file_size];
    long length = read_file_at(kept, displaced);
    if (carry_displaced(displaced, length, read->bytes, read->length, bytes) || put == put_again) {
        keep_until_saved(kept);
        return save_overtaken;
    }
    forget_carried();
    std::remove(kept);
    return save_written;
}

// One try: the file as it stands now, this session's changes and what it
// carries on top.
int save_once(const char *target) {
    carry_leftovers(target);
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

// A save made without the lock, because another program held it, is said once.
bool said_unlocked = false;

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
    score_entry table[score_entries];
    int16_t values[setting_count];
    if (length < save_file_size) {
        encode_save_file(merged);
        std::memcpy(table, score_table, sizeof table);
        for (int i = 0; i < setting_count; ++i) values[i] = *settings[i];
    } else {
        decode_scores(now, table);
        for (int i = 0; i < pending_count; ++i) {
            const recorded_score &score = pending_scores[i];
            int place = score_place(score.group, score.value, table);
            if (place < 3) insert_score(score.group, place, score.name, score.value, table);
        }
        decode_settings(now, values);
        for (int i = 0; i < setting_count; ++i)
            if (*settings[i] != saved_settings[i]) values[i] = *settings[i];
        if (std::strncmp(player_name, saved_name, 12) != 0)
            std::memcpy(merged + name_offset, player_name, 12);
        else
            read_name(reinterpret_cast<char *>(merged + name_offset), now + name_offset);
    }
    fold_scores(carried_scores, table);
    encode_scores(table, merged);
    for (int i = 0; i < setting_count; ++i)
        if (carried_setting[i]) values[i] = carried_settings[i];
    encode_settings(values, merged);
    if (carried_name_set) std::memcpy(merged + name_offset, carried_name, 12);
}

void load_save_file_from(const char *path) {
    pending_count = 0;
    forget_carried();
    kept_count = 0;
    withheld = false;
    link_refused = false;
    said_unlocked = false;
    char target[path_capacity];
    int resolved = resolve_links(path, target);
    if (resolved == link_not_followed) {
        reset_records();
        remember_as_saved();
        refuse_link(path);
        return;
    }
    std::FILE *file = nullptr;
    int found = open_regular_file(path, &file);
    uint8_t bytes[save_file_size];
    long length = found == file_opened ? read_save_bytes(file, bytes) : 0;
    // A run stopped or killed while its save had the file moved aside, or
    // swapped out, left it beside: those scores show now, and are saved
    // with the next save.
    if (found != file_unreadable && resolved == link_resolved) {
        long beside = carry_leftovers(target, found == file_missing ? bytes : nullptr);
        if (found == file_missing) length = beside;
    }
    decode_save_file(bytes, length);
    if (found == file_unreadable) {
        // Someone else's scores, or a file the player locked: never replaced.
        withheld = true;
        std::fprintf(stderr, "pelmorix: %s cannot be read: the scores will not be saved\n", path);
    }
    remember_as_saved();
    fold_scores(carried_scores, score_table);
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
    if (lock == lock_held_by_another && !said_unlocked)
        std::fprintf(stderr, "pelmorix: another program holds %s.lock: the scores are saved without it\n", target);
    said_unlocked = said_unlocked || lock == lock_held_by_another;
    int result = save_overtaken;
    for (int tries = 0; tries < save_tries && result == save_overtaken; ++tries) result = save_once(target);
    unlock_saving(lock);
    if (result == save_written) remove_leftovers_beside(target);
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

int take_scores_from(const uint8_t *bytes) {
    score_entry other[score_entries];
    decode_scores(bytes, other);
    return fold_scores(other, score_table, [](int group, const score_entry &entry) {
        note_recorded_score(group, entry.name, entry.value);
    });
}
