// The speaker: the page turns one square wave on and off at the game's clock.
#include <emscripten.h>

#include "display/platform.h"
#include "web_pc.h"

EM_JS(void, web_tone, (int hz), { pelmorix.tone(hz); });

void tone_on(int hz) {
    if (hz <= 18) return;
    note_work();
    web_tone(hz);
}

void tone_off() {
    note_work();
    web_tone(0);
}
