#include "records/score_exchange.h"

#include <cstdio>

#include "state/game_state.h"
#include "state/save_file.h"

static_assert(score_file_size == save_file_size, "a score file is a save file");

int take_score_file(const char *path, bool *saved) {
    uint8_t bytes[save_file_size];
    long length = 0;
    if (std::FILE *file = std::fopen(path, "rb")) {
        length = static_cast<long>(std::fread(bytes, 1, sizeof bytes, file));
        // Bytes after the save are never read, as the game reads its own.
        if (length == save_file_size && std::fgetc(file) != EOF) length = save_file_size + 1;
        std::fclose(file);
    }
    *saved = true;
    if (!is_save_file(bytes, length)) return -1;
    int taken = take_scores_from(bytes);
    if (taken) *saved = write_save_file() == save_written;
    return taken;
}

void give_score_file(const char *path, uint8_t *out) {
    uint8_t now[save_file_size];
    long length = 0;
    if (std::FILE *file = std::fopen(path, "rb")) {
        length = static_cast<long>(std::fread(now, 1, sizeof now, file));
        std::fclose(file);
    }
    merge_save_file(now, length, out);
}

bool holds_a_score() {
    for (const score_entry &entry : score_table)
        if (!is_fresh_entry(entry)) return true;
    return false;
}
