#include "state/countdown.h"

#include "platform/pc.h"
#include "state/game_state.h"

int16_t time_limit = 0;
int16_t time_left = 0;
uint32_t countdown_start = 0;

// The countdown starts one second after the set-up reading, so the full
// limit shows for the rest of that second and the whole next one.
void start_countdown() {
    uint32_t t = clock_seconds();
    countdown_start = t + 1;
    int16_t limit = static_cast<int16_t>(base_seconds - 5 * (level / 5));
    if (limit < 10) limit = 10;
    time_limit = limit;
    time_left = time_limit;
}

int16_t update_countdown() {
    if (!timer_on) return 0;
    uint32_t t = clock_seconds();
    // Only the low 16 bits take part, so a wrap of the clock between the
    // two readings still gives the right difference.
    auto elapsed = static_cast<int16_t>(static_cast<uint16_t>(t) - static_cast<uint16_t>(countdown_start));
    if (elapsed < 0) elapsed = 0;
    auto left = static_cast<int16_t>(time_limit - elapsed);
    if (left < 0) left = 0;
    time_left = left;
    return time_left == 0 ? 1 : 0;
}
