#include "flat/shapes.h"

#include <cstdio>

#include "ending/shut_down.h"
#include "platform/pc.h"
#include "state/game_files.h"

int8_t shape_table[shape_count][256];

// The file holds (column delta, row delta) pairs; the record keeps all
// column deltas first. The length is not checked: past the end every byte
// reads as 255, a delta of -1.
int read_shape_file(const char *path) {
    FILE *file = open_game_file(path);
    if (!file) return -1;
    for (auto &record : shape_table) {
        for (int i = 0; i < 128; ++i) {
            record[i] = static_cast<int8_t>(static_cast<uint8_t>(std::fgetc(file)));
            record[128 + i] = static_cast<int8_t>(static_cast<uint8_t>(std::fgetc(file)));
        }
    }
    std::fclose(file);
    return 0;
}

void load_shape_table() {
    if (read_shape_file(data_file_path("pelmorix.pcs").c_str()) == 0) return;
    set_text_mode();
    std::printf("Unable to open pelmorix.pcs\n");
    print_places_looked();
    end_fatally(1);
}
