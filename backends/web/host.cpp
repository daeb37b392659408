// Waits, the clock, files and the end of the game.
#include <emscripten.h>

#include <cstdio>

#include "display/platform.h"
#include "web_pc.h"

EM_JS(int, web_advance_clock, (int ms), { return pelmorix.advanceClock(ms); });
EM_ASYNC_JS(void, web_sleep, (int ms), { await pelmorix.sleep(ms); });
EM_JS(uint32_t, web_seconds, (), { return pelmorix.seconds(); });
EM_JS(int, web_commit, (int fd), { return pelmorix.commit(fd); });
EM_ASYNC_JS(void, web_start, (), { await pelmorix.start(); });
EM_ASYNC_JS(void, web_exit, (int status), { await pelmorix.exit(status); });

namespace {

uint32_t last_seconds = 0;

}  // namespace

// Short waits run ahead of the page's clock and are slept off together, so
// a sweep of 2 ms steps keeps its length although a timer rarely fires in
// less than 4 ms.
void wait_ms(int ms) {
    note_work();
    if (ms <= 0) return;
    int sleep = web_advance_clock(ms);
    if (sleep > 0)
        web_sleep(sleep);
    else
        keep_responsive();
}

uint32_t clock_seconds() {
    uint32_t now = web_seconds();
    if (now == last_seconds) {
        idle_poll(poll_clock);
        now = web_seconds();
    }
    if (now != last_seconds) note_work();
    last_seconds = now;
    return now;
}

// A page has no window to close: the game ends through its own quit.
int quit_requested() { return 0; }

// The save is in the browser's storage already (commit_file); the page shows
// the text screen and offers to start again.
void exit_program(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    for (;;) web_exit(status);
}

// The page's store takes the save's bytes at once, so nothing is pending when
// the tab is closed; a store that refuses them is a save that failed.
int commit_file(std::FILE *file) {
    if (std::fflush(file) != 0) return -1;
    return web_commit(fileno(file));
}

void start_host() { web_start(); }
