#include "ending/shut_down.h"

#include <cstdio>

#include "ending/exit_text.h"
#include "platform/pc.h"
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

namespace {

// Start-up is over once the first menu comes: a fatal end from then on keeps
// the scores of the session. One during start-up has none to keep.
bool session_begun = false;

void save_at_the_end() {
    std::fflush(stdout);
    if (write_save_file() == save_failed) std::fputs("pelmorix: the scores were not saved\n", stderr);
}

}  // namespace

void shut_down() {
    set_text_mode();
    print_exit_text(exit_text.data(), exit_text_seed);
    save_at_the_end();
    exit_program(0);
}

void start_keeping_scores() { session_begun = true; }

void end_fatally(int status) {
    if (session_begun) save_at_the_end();
    exit_program(status);
}
