#include "replay.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <SDL.h>

#include "desktop.h"
#include "record_script.h"
#include "shell/startup.h"

namespace {

namespace fs = std::filesystem;

struct replay_state {
    bool on = false;
    script_feed feed;
    std::string folder;
    // The window thread asks, the game thread answers at its next poll.
    std::atomic<bool> paused{false};
    std::atomic<int64_t> step_until{-1};  // a step under way: the game's time it pauses at
};

replay_state *const replay = new replay_state;

// A record is text of a modest size, as the runner reads scripts.
constexpr uintmax_t max_record_bytes = 64 << 20;

bool read_record(const std::string &path, std::string &text, std::string &error) {
    std::error_code code;
    if (!fs::is_regular_file(path, code) || fs::file_size(path, code) > max_record_bytes) {
        error = path + ": not a record that can be read";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    return true;
}

void remove_folder() {
    std::error_code code;
    if (!replay->folder.empty()) fs::remove_all(replay->folder, code);
}

}  // namespace

bool prepare_replay(const replay_request &request, pc_config &config, std::string &data_folder, std::string &error) {
    std::string text;
    if (!read_record(request.record_path, text, error)) return false;
    uint32_t clock = 0;
    std::string series;
    bool named = record_start(text, &clock, &series);
    if (!request.clock_given && !named) {
        error = request.record_path + ": its first line names no clock; give one with --clock";
        return false;
    }
    if (!request.series.empty()) series = request.series;
    if (!series.empty() && !can_ask_for_series(series.c_str())) {
        error = request.record_path + ": \"" + series + "\" is not a series code";
        return false;
    }
    std::string parse_error;
    if (!vpc_read_script(text, replay->feed.script, parse_error)) {
        error = request.record_path + ": " + parse_error;
        return false;
    }
    char folder[] = "/tmp/pelmorix-replay-XXXXXX";
    if (!mkdtemp(folder)) {
        error = "no folder for the replay in /tmp";
        return false;
    }
    replay->folder = folder;
    std::atexit(remove_folder);
    std::error_code code;
    if (!request.save_path.empty() && !fs::copy_file(request.save_path, replay->folder + "/pelmorix.dat",
                                                     fs::copy_options::overwrite_existing, code)) {
        error = request.save_path + ": the save cannot be copied";
        return false;
    }
    if (data_folder.empty() || data_folder[0] != '/') {
        fs::path absolute = fs::absolute(data_folder.empty() ? fs::path(".") : fs::path(data_folder), code);
        data_folder = absolute.lexically_normal().string();
        if (data_folder.back() != '/') data_folder += '/';
    }
    config.clock_at_zero = request.clock_given ? request.clock : clock;
    config.series = series;
    config.record_path.clear();
    replay->on = true;
    return true;
}

void enter_replay_folder() {
    if (replay->on && chdir(replay->folder.c_str()) != 0) std::perror("pelmorix: the replay's folder");
}

bool replaying() { return replay->on; }

void replay_poll() {
    if (!replay->on) return;
    // A step ends at its second: the clock stops right there.
    int64_t step = replay->step_until.load();
    if (step >= 0 && now_us() >= step) {
        replay->step_until = -1;
        pause_clock_at(now_us());
        replay->paused = true;
    }
    while (replay->paused.load() && replay->step_until.load() < 0 && !pc_quit_asked()) {
        std::unique_lock<std::mutex> hold(pc_host->lock);
        pc_host->game_wake.wait_for(hold, std::chrono::milliseconds(100));
    }
    bool moved = false;
    for (int64_t now = now_us(); feed_next_at(replay->feed) <= now;) {
        int16_t x0, y0, x1, y1;
        pc_pointer_position(&x0, &y0);
        feed_next(replay->feed);  // a shot is the runner's alone
        pc_pointer_position(&x1, &y1);
        moved = moved || x0 != x1 || y0 != y1;
    }
    if (moved) {
        pc_host->replay_pointer_moved = true;
        wake_window();
    }
}

int64_t replay_next_us() {
    if (!replay->on) return INT64_MAX;
    if (replay->paused.load()) return now_us();
    int64_t step = replay->step_until.load();
    int64_t next = feed_next_at(replay->feed);
    return step >= 0 && step < next ? step : next;
}

void replay_key(int sym) {
    if (sym == SDLK_ESCAPE) {
        pc_quit();
    } else if (sym == SDLK_SPACE) {
        bool pause = !replay->paused.load();
        replay->step_until = -1;
        if (pause)
            pause_clock_at(now_us());
        else
            resume_clock();
        replay->paused = pause;
    } else if (sym == SDLK_PERIOD && replay->paused.load() && replay->step_until.load() < 0) {
        replay->step_until = now_us() + 1000000;
        resume_clock();
    }
    wake_game();
}
