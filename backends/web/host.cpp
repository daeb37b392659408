// Waits, the clock, files and the end of the game.
#include <emscripten.h>

#include <cstdio>

#include "display/platform.h"
#include "web_pc.h"

EM_JS(int, web_advance_clock, (int ms), { return pelmorix.advanceClock(ms); });
EM_ASYNC_JS(void, web_sleep, (int ms), { await pelmorix.sleep(ms); });
EM_JS(uint32_t, web_seconds, (), { return pelmorix.seconds(); });
EM_JS(void, web_note_commit, (int fd), { pelmorix.noteCommit(fd); });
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

// The save reaches the browser's storage here at the latest; the page then
// shows the text screen and offers to start again.
void exit_program(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    for (;;) web_exit(status);
}

// The page keeps the file once the game has renamed it into place.
int commit_file(std::FILE *file) {
    if (std::fflush(file) != 0) return -1;
    web_note_commit(fileno(file));
    return 0;
}

// One game runs in a page and its folder is its own: there is nobody to
// share the save with, and no lock file is left in the page's storage.
int lock_saving(const char *) { return -1; }

void unlock_saving(int) {}

void start_host() { web_start(); }
