#include "ending/shut_down.h"

#include <cstdio>

#include "display/platform.h"
#include "ending/exit_text.h"
#include "state/random.h"
#include "state/save_file.h"

void print_exit_text(const uint16_t *table, uint16_t seed) {
    int16_t n = static_cast<int16_t>(table[0]);
    seed_random(seed);
    for (int16_t i = 1; i < n - 132; ++i) {
        int16_t r = static_cast<int16_t>(next_random() & 255);
        std::printf("%c", static_cast<unsigned char>((table[i] ^ r) & 255));
    }
}

void shut_down() {
    set_text_mode();
    print_exit_text(exit_text.data(), exit_text_seed);
    std::fflush(stdout);
    if (write_save_file() != 0) std::fputs("pelmorix: the scores were not saved\n", stderr);
    exit_program(0);
}
