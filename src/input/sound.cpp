#include "input/sound.h"

#include "platform/pc.h"
#include "state/game_state.h"
#include "state/random.h"

void play_press_sweep() {
    if (!sounds_on) return;
    for (int f = 200; f < 500; f += 4) {
        tone_on(f);
        wait_ms(2);
    }
    tone_off();
}

void play_solved_jingle() {
    if (!sounds_on) return;
    int16_t base = static_cast<int16_t>(100 + 10 * random_below(20));
    int16_t step = static_cast<int16_t>(5 * (random_below(20) + 5));
    int16_t note = static_cast<int16_t>(100 + random_below(100));
    const int16_t steps[5] = {0, 1, 2, 1, 3};
    for (int16_t s : steps) {
        tone_on(base + s * step);
        wait_ms(note * (random_below(2) + 1));  // drawn after the note has started
    }
    tone_off();
}

void play_lost_tones() {
    if (!sounds_on) return;
    for (int n = 300; n > 0; n -= 30) {
        tone_on(n / 2 + 40);
        wait_ms(n / 3);
        tone_off();
        wait_ms(n / 6);
    }
}

void play_option_beep() {
    if (!sounds_on) return;
    tone_on(200);
    wait_ms(200);
    tone_off();
}
