#include "session_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/runner.h"

using namespace std::chrono_literals;

namespace {

const std::string clock_lead = "# pelmorix-headless --clock ";

std::string clock_of(const std::string &text) {
    if (text.rfind(clock_lead, 0) != 0) return "1000000";
    return text.substr(clock_lead.size(), text.find('\n') - clock_lead.size());
}

expected_picture picture_of(const ::shot &s) {
    expected_picture p;
    if (s.pixels.size() != p.pixels.size() || s.palette.size() != 768) return p;
    p.pixels = s.pixels;
    for (int i = 0; i < 256; ++i)
        p.colours[i] = static_cast<uint32_t>(s.palette[3 * i]) << 16 |
                       static_cast<uint32_t>(s.palette[3 * i + 1]) << 8 | s.palette[3 * i + 2];
    return p;
}

}  // namespace

uint32_t recorded_clock(const std::string &record) {
    std::string text = file_text(record);
    if (text.rfind(clock_lead, 0) != 0) return 0;
    return static_cast<uint32_t>(std::stoul(clock_of(text)));
}

std::string time_of_last(const std::string &record, const std::string &event) {
    std::istringstream in(file_text(record));
    std::string last;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("at ", 0) != 0) continue;
        size_t time_end = line.find(' ', 3);
        if (time_end == std::string::npos) continue;
        std::string rest = line.substr(time_end + 1);
        if (rest == event || rest.rfind(event + " ", 0) == 0) last = line.substr(3, time_end - 3);
    }
    return last;
}

int presses_seen(const std::string &record) {
    std::istringstream in(file_text(record));
    int count = 0;
    for (std::string line; std::getline(in, line);)
        count += line.rfind("at ", 0) == 0 && line.find(" down ") != std::string::npos;
    return count;
}

bool click_seen(const std::string &window, const window_shot &shot, int px, int py, const std::string &record,
                std::chrono::seconds limit) {
    int before = presses_seen(record);
    auto give_up = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < give_up) {
        click_picture(window, shot, px, py);
        // A game in its click wait answers within a frame or two.
        for (int i = 0; i < 50; ++i) {
            if (presses_seen(record) > before) return true;
            std::this_thread::sleep_for(10ms);
        }
    }
    return false;
}

bool open_first_board(const std::string &window, const std::string &dir, window_shot &shot, const std::string &record) {
    // The pattern family, its first kind (its score table), past the table.
    const int clicks[][2] = {{67, 47}, {72, 34}, {160, 100}};
    for (const auto &c : clicks)
        if (!click_seen(window, shot, c[0], c[1], record, 30s)) return false;
    return wait_for_picture(window, dir, replayed_screen(record, 1500), 0, 30s, shot) < 300;
}

double last_event_ms(const std::string &record) {
    std::istringstream in(file_text(record));
    double last = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("at ", 0) == 0) last = std::stod(line.substr(3));
    return last;
}

expected_picture replayed_screen(const std::string &record, int after_ms) {
    std::string text = file_text(record);
    auto at = static_cast<long long>(last_event_ms(record)) + after_ms;
    static int runs = 0;
    std::string dir = fresh_run_dir("screen" + std::to_string(++runs));
    std::string script = text + "at " + std::to_string(at) + " shot screen\n";
    run_in(dir, script, {.args = {"--clock", clock_of(text), "--limit", std::to_string(at + 1)}});
    ::shot replayed;
    EXPECT_TRUE(read_shot(dir + "/shots/screen.png", replayed)) << "the runner made no shot";
    return picture_of(replayed);
}

replayed_session replay_session(const std::string &record, const std::string &at_ms) {
    std::string text = file_text(record);
    std::string dir = fresh_run_dir("replay");
    run_result run = run_in(dir, text + "at " + at_ms + " shot last\n", {.args = {"--clock", clock_of(text)}});
    replayed_session replayed{run.status, run.err, read_file_bytes(dir + "/pelmorix.dat"), {}};
    ::shot last;
    EXPECT_TRUE(read_shot(dir + "/shots/last.png", last)) << "the runner made no shot";
    replayed.screen = picture_of(last);
    return replayed;
}

pid_t start_timed_game(const std::string &dir, const std::vector<std::string> &args) {
    setenv("PELMORIX_TIMING", "1", 1);
    pid_t pid = start_game(dir, true, args);
    unsetenv("PELMORIX_TIMING");
    return pid;
}

bool wait_for_game_time(const std::string &stderr_path, double ms) {
    std::istringstream in(file_text(stderr_path));
    for (std::string line; std::getline(in, line);) {
        long long epoch_us = 0, after_us = 0;
        if (std::sscanf(line.c_str(), "pelmorix: first frame at %lld us since the epoch, %lld us after start",
                        &epoch_us, &after_us) != 2)
            continue;
        auto zero = std::chrono::system_clock::time_point(std::chrono::microseconds(epoch_us - after_us));
        std::this_thread::sleep_until(zero + std::chrono::microseconds(static_cast<long long>(ms * 1000)));
        return true;
    }
    return false;
}

bool wait_for_change(const std::string &window, const std::string &dir, const window_shot &from,
                     std::chrono::seconds limit) {
    auto give_up = std::chrono::steady_clock::now() + limit;
    window_shot now;
    while (std::chrono::steady_clock::now() < give_up) {
        if (take_shot(window, dir + "/change.xwd", now)) {
            if (from.rgb.empty() ? std::any_of(now.rgb.begin(), now.rgb.end(), [](uint32_t c) { return c != 0; })
                                 : now.w != from.w || now.h != from.h || now.rgb != from.rgb)
                return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}
