#include "kept_settings.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "desktop.h"
#include "present.h"
#include "shell/startup.h"
#include "speaker_synth.h"

namespace {

constexpr int64_t title_shows_us = 2000000;
// A resize comes as many events while the player drags: written once it rests.
constexpr int64_t write_after_us = 500000;
// A file of junk is named a few lines at most.
constexpr size_t complaints_said = 8;

struct keeper {
    std::string path;
    std::string text_read;     // the file as read ("" when missing)
    bool keep_away = false;    // the file could not be read, or not written: left alone this run
    desktop_settings file;     // what the file is to hold
    desktop_settings effect;   // what this run uses
    int64_t title_until = -1;  // the volume shows in the title until then
    int64_t write_at = -1;
};
keeper kept;

void apply_speaker() {
    set_speaker_volume(kept.effect.volume);
    set_speaker_filtered(kept.effect.filtered);
}

void write_now() {
    kept.write_at = -1;
    if (kept.keep_away || kept.path.empty()) return;
    std::string text = settings_text(kept.file);
    if (text == kept.text_read) return;
    std::string why;
    if (save_settings_file(kept.path, kept.file, &why) != 0) {
        std::fprintf(stderr, "pelmorix: cannot keep the settings in %s (%s)\n", kept.path.c_str(), why.c_str());
        kept.keep_away = true;  // said once
        return;
    }
    kept.text_read = text;
}

void write_soon() { kept.write_at = now_us() + write_after_us; }

}  // namespace

void start_settings(const std::string &path, const command_line &command) {
    kept.path = path;
    if (!path.empty()) {
        std::vector<std::string> complaints;
        std::string why;
        desktop_settings read;
        int found = load_settings_file(path, read, complaints, &why);
        if (found == settings_unreadable) {
            std::fprintf(stderr,
                         "pelmorix: cannot read the settings in %s (%s); the defaults are used and the file "
                         "is left as it is\n",
                         path.c_str(), why.c_str());
            kept.keep_away = true;
        } else {
            kept.file = read;
            // A file that needs no change is not written again, so one with
            // lines it could not take keeps them until a setting changes.
            if (found == settings_read) kept.text_read = settings_text(read);
        }
        for (size_t i = 0; i < complaints.size() && i < complaints_said; ++i)
            std::fprintf(stderr, "pelmorix: %s: %s\n", path.c_str(), complaints[i].c_str());
        if (complaints.size() > complaints_said)
            std::fprintf(stderr, "pelmorix: %s: %zu more lines ignored\n", path.c_str(),
                         complaints.size() - complaints_said);
    }
    kept.effect = kept.file;
    if (command.volume >= 0) kept.effect.volume = command.volume;
    if (command.filtered >= 0) kept.effect.filtered = command.filtered == 1;
    if (command.high_contrast >= 0) kept.effect.high_contrast = command.high_contrast == 1;
    if (command.fullscreen_given) kept.effect.fullscreen = command.fullscreen;
    apply_speaker();
    choose_contrast(kept.effect.high_contrast ? 1 : 0);
}

const desktop_settings &settings_in_effect() { return kept.effect; }

void step_volume(int step) {
    int volume = std::clamp(kept.effect.volume + step, 0, 100);
    kept.effect.volume = kept.file.volume = volume;
    apply_speaker();
    if (ps->window) {
        char title[48];
        std::snprintf(title, sizeof title, "Pelmorix - volume %d", volume);
        SDL_SetWindowTitle(ps->window, title);
    }
    kept.title_until = now_us() + title_shows_us;
    write_soon();
}

void note_fullscreen(bool on) {
    kept.effect.fullscreen = kept.file.fullscreen = on;
    write_soon();
}

void note_window_size(int w, int h) {
    if (w < 320 || h < 240 || (w == kept.file.window_w && h == kept.file.window_h)) return;
    kept.effect.window_w = kept.file.window_w = w;
    kept.effect.window_h = kept.file.window_h = h;
    write_soon();
}

int settings_wait_ms(int64_t now) {
    int64_t next = -1;
    for (int64_t at : {kept.title_until, kept.write_at})
        if (at >= 0 && (next < 0 || at < next)) next = at;
    if (next < 0) return -1;
    return next <= now ? 0 : static_cast<int>((next - now + 999) / 1000);
}

void keep_settings_up(int64_t now) {
    if (kept.title_until >= 0 && now >= kept.title_until) {
        kept.title_until = -1;
        if (ps->window) SDL_SetWindowTitle(ps->window, "Pelmorix");
    }
    if (kept.write_at >= 0 && now >= kept.write_at) write_now();
}

void write_settings_at_end() { write_now(); }
