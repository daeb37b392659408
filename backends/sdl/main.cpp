// pelmorix: the game in a desktop window.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <thread>

#include "command_line.h"
#include "desktop.h"
#include "file_places.h"
#include "host_files.h"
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

int main(int argc, char **argv) {
    command_line command;
    if (parse_command_line(argc, argv, command) != 0) {
        std::fprintf(stderr, "pelmorix: %s (try pelmorix --help)\n", command.error.c_str());
        return 2;
    }
    if (command.help || command.version) {
        std::fputs(command.help ? usage_text() : "pelmorix " PELMORIX_VERSION "\n", stdout);
        return 0;
    }
    file_places places = settle_file_places(command.data_folder.c_str(), PELMORIX_INSTALLED_DATA);
    host_data_folder = places.data_folder;
    host_data_places = places.looked;
    SDL_SetMainReady();
    if (!open_desktop(command.fullscreen)) return 1;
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
