// The desktop game from its command line to the window thread's loop.
#include "start.h"

#include <SDL.h>

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>

#include "command_line.h"
#include "desktop.h"
#include "file_places.h"
#include "host_files.h"
#include "kept_settings.h"
#include "pc_model.h"
#include "replay.h"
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
    // Only the atomic flag and a write to the window thread's wake-up here:
    // that thread wakes the game, however it sleeps.
    pc_quit();
    wake_window_from_signal();
}

}  // namespace

// Under the leak checker: the D-Bus library that SDL loads keeps its global
// allocations until the process ends, by design.
extern "C" const char *__lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int run_desktop(int argc, char **argv) {
    command_line command;
    if (parse_command_line(argc, argv, command) != 0) {
        std::fprintf(stderr, "pelmorix: %s (try pelmorix --help)\n", command.error.c_str());
        return 2;
    }
    if (command.help || command.version) {
        std::fputs(command.help ? usage_text() : "pelmorix " PELMORIX_VERSION "\n", stdout);
        return 0;
    }
    // Before any output is opened: a signal from now on ends the game in order.
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // A record into a pipe whose reader left is a write that fails, not an end.
    std::signal(SIGPIPE, SIG_IGN);
    pc_config config;
    config.present_frames = true;
    config.series = command.series;
    config.clock_at_zero = command.clock_given ? command.clock : static_cast<uint32_t>(std::time(nullptr));
    // The record goes where it was asked for, before the game moves into
    // its save folder.
    if (!command.record_path.empty()) {
        std::error_code error;
        config.record_path = std::filesystem::absolute(command.record_path, error).string();
    }
    // So are a replay's record and save.
    replay_request request{command.replay_path, command.save_path, command.clock_given, command.clock, command.series};
    for (std::string *path : {&request.record_path, &request.save_path}) {
        std::error_code error;
        if (!path->empty()) *path = std::filesystem::absolute(*path, error).string();
    }
    file_places places = settle_file_places(command.data_folder.c_str(), PELMORIX_INSTALLED_DATA);
    if (!request.record_path.empty()) {
        std::string error;
        if (!prepare_replay(request, config, places.data_folder, error)) {
            std::fprintf(stderr, "pelmorix: %s\n", error.c_str());
            return 2;
        }
        enter_replay_folder();
    }
    host_data_folder = places.data_folder;
    host_data_places = places.looked;
    start_settings(places.settings, command);
    SDL_SetMainReady();
    if (!open_desktop(settings_in_effect())) return 1;
    // An idle game sleeps until input or the clock's next second; a signal
    // wakes it through the window thread. Where it cannot, the game looks
    // for the end a few times a second.
    config.longest_idle_us = window_wakes_on_signal() ? 1000000 : 100000;
    pc_start(config);
    if (signals.load() > 0) pc_quit();  // one that came before the PC started
    std::thread([] {
        // Waits end on time to the microsecond, not within the default 50.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        run_game();
    }).detach();
    run_window_thread();
}
