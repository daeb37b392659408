// pelmorix: the game in a desktop window.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <sys/prctl.h>

#include <csignal>
#include <thread>

#include "desktop.h"
#include "shell/startup.h"

namespace {

// Ctrl+C and SIGTERM ask the game to end in order; a second one ends it now.
void on_signal(int sig) {
    if (quit_flag.exchange(true)) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
}

}  // namespace

// Under the leak checker: the D-Bus library that SDL loads keeps its global
// allocations until the process ends, by design.
extern "C" const char *__lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int main() {
    SDL_SetMainReady();
    if (!open_desktop()) return 1;
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::thread([] {
        // Waits end on time to the microsecond, not within the default 50.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        run_game();
    }).detach();
    run_window_thread();
}
