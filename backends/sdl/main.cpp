// pelmorix: the game in a desktop window.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <sys/prctl.h>

#include <csignal>
#include <ctime>
#include <thread>

#include "desktop.h"
#include "pc.h"
#include "shell/startup.h"

namespace {

// Ctrl+C, SIGTERM and SIGHUP (the terminal closed) ask the game to end in
// order; a second one ends it now.
std::atomic<int> signals{0};

void on_signal(int sig) {
    if (signals.fetch_add(1) > 0) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    pc_quit();
    wake_game();
}

}  // namespace

// Under the leak checker: the D-Bus library that SDL loads keeps its global
// allocations until the process ends, by design.
extern "C" const char *__lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int main(int argc, char **argv) {
    SDL_SetMainReady();
    pc_config config;
    config.present_frames = true;
    config.clock_at_zero = static_cast<uint32_t>(std::time(nullptr));
    bool fullscreen = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--record" && i + 1 < argc) config.record_path = argv[++i];
        if (arg == "--fullscreen") fullscreen = true;
    }
    if (!open_desktop(fullscreen)) return 1;
    pc_start(config);
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    std::thread([] {
        // Waits end on time to the microsecond, not within the default 50.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        run_game();
    }).detach();
    run_window_thread();
}
