// The game in a web page: the PC of backends/pc on the page's clock, canvas,
// speaker and storage (storage.js and page/), and the program that starts
// it. The page only queues its input events; the game takes them in here,
// between its own steps, so nothing calls into the game while it is
// suspended.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "colour_widening.h"
#include "host_hooks.h"
#include "input/pointer_keys.h"
#include "pad_keys.h"
#include "pc_model.h"
#include "platform/files.h"
#include "pointer.h"
#include "record_script.h"
#include "records/score_exchange.h"
#include "shell/startup.h"
#include "speaker_synth.h"

EM_JS(int, web_commit, (int fd), { return pelmorix.commit(fd); });
EM_ASYNC_JS(void, web_start, (), { await pelmorix.start(); });
EM_JS(double, web_start_clock, (), { return pelmorix.startClock(); });
EM_JS(double, web_clock_ms, (), { return pelmorix.clock(); });
EM_JS(int, web_take_event, (int *a, int *b), { return pelmorix.takeEvent(a, b); });
EM_JS(int, web_overdue, (), { return pelmorix.overdue(); });
EM_ASYNC_JS(void, web_yield, (), { await pelmorix.yieldNow(); });
EM_ASYNC_JS(void, web_wait_until, (double at_ms), { await pelmorix.waitUntil(at_ms); });
EM_ASYNC_JS(void, web_wait_input, (double until_ms), { await pelmorix.waitInput(until_ms); });
EM_JS(void, web_set_arrow, (const uint8_t *arrow), { pelmorix.setArrow(arrow); });
EM_JS(void, web_set_levels, (const uint8_t *levels), { pelmorix.setLevels(levels); });
EM_JS(void, web_present, (const uint8_t *pixels, const uint8_t *colours, int mask, int pointer),
      { pelmorix.present(pixels, colours, mask, pointer); });
EM_JS(void, web_place_arrow, (int x, int y), { pelmorix.placeArrow(x, y); });
EM_JS(void, web_tone, (double at_ms, int hz), { pelmorix.tone(at_ms, hz); });
EM_JS(int, web_sound_ready, (), { return pelmorix.soundReady(); });
EM_JS(void, web_samples, (const int16_t *samples, int count, double at_ms),
      { pelmorix.samples(samples, count, at_ms); });
EM_JS(void, web_settings, (int *volume, int *filtered, int *contrast),
      { pelmorix.settings(volume, filtered, contrast); });
EM_JS(void, web_set_mode, (int graphics), { pelmorix.setMode(graphics); });
EM_ASYNC_JS(void, web_exit, (int status), { await pelmorix.exit(status); });
EM_JS(void, web_scores_taken, (int taken, int saved), { pelmorix.scoresTaken(taken, saved); });
EM_JS(void, web_scores_given, (const uint8_t *bytes, int length), { pelmorix.scoresGiven(bytes, length); });
EM_JS(void, web_keep_for_good, (), { pelmorix.keepForGood(); });
EM_JS(void, web_asked_series, (char *text, int capacity), { stringToUTF8(pelmorix.askedSeries(), text, capacity); });
EM_JS(void, web_series_refused, (const char *code), { pelmorix.seriesRefused(UTF8ToString(code)); });
EM_JS(void, web_series_begun, (const char *code), { pelmorix.seriesBegun(UTF8ToString(code)); });
EM_JS(int, web_watched_count, (), { return pelmorix.watchedCount(); });
EM_JS(double, web_watched_clock, (char *series, int capacity), {
    stringToUTF8(pelmorix.watchedSeries(), series, capacity);
    return pelmorix.watchedClock();
});
EM_JS(double, web_watched_event, (int n, int *fields), { return pelmorix.watchedEvent(n, fields); });
EM_JS(int, web_clock_paused, (), { return pelmorix.clockPaused(); });
EM_JS(void, web_set_screen, (int screen), { pelmorix.setScreen(screen); });

namespace {

// The page's event kinds (the files of page/ queue them by these numbers).
enum web_event { event_none, event_move, event_button, event_key, event_pad };

// The page's pads as the PC's pad part sees them: what they hold (a bit a
// control, in its order; -1 once no pad is left) and the left stick (x in
// the high half, y in the low), handed over at each change and every frame
// while something is held, when a repeat may fall due.
pad_keys pads;

void type(uint16_t word) {
    if (word) pc_key(word);
}

void take_pads(int held, int stick) {
    if (held < 0) {
        pad_forget(pads);
        return;
    }
    int64_t now = host_now_us();
    for (int control = 0; control < pad_controls; ++control)
        type(pad_press(pads, control, (held >> control & 1) != 0, now));
    type(pad_stick_moved(pads, static_cast<int16_t>(stick >> 16), static_cast<int16_t>(stick & 0xffff), now));
    type(pad_repeat(pads, now));
}

// What the page's buttons and controls ask of the game, queued with the input.
enum web_request {
    request_take_scores = 8,
    request_give_scores = 9,
    request_volume = 10,    // a: 0-100
    request_speaker = 11,   // a: 1 filtered, 0 raw
    request_contrast = 12,  // a: 1 high, from the next board on
};

// The speaker as samples: the PC's stream on the game's clock (stream
// sample 0 at time 0), rendered on the game's thread up to a little behind
// its clock and handed to the page, which places them on its sound's clock.
speaker_stream speaker;
int16_t sound_block[audio_rate / 10];
// Tones are stamped on the waits' timeline, which may stand a little behind
// the clock: the stream keeps that far behind so that none comes too late.
constexpr int64_t render_lag_us = 3000;
// While the speaker sounds, no wait or sleep of the game is longer than this
// without the stream rendering on: the page's lead covers it.
constexpr int64_t sound_slice_us = 8000;

void render_sound() {
    int64_t target = (host_now_us() - render_lag_us) * audio_rate / 1000000;
    if (target <= speaker.voice.next) return;
    bool ready = web_sound_ready() != 0;
    if (!ready) speaker.pending.clear();  // no sound to give them to yet
    if (!ready || !stream_sounding(speaker)) {
        // Silence: nothing to render, the stream moves on to the clock.
        speaker.voice = square_voice{};
        speaker.voice.next = target;
        speaker.filter = fresh_speaker_filter();
        return;
    }
    // A game held up for long is not caught up sample by sample.
    if (target - speaker.voice.next > audio_rate / 2) speaker.voice.next = target - audio_rate / 2;
    while (speaker.voice.next < target) {
        int64_t first = speaker.voice.next;
        int count = static_cast<int>(std::min<int64_t>(target - first, sizeof sound_block / sizeof sound_block[0]));
        render_buffer(speaker, sound_block, count);
        web_samples(sound_block, count, static_cast<double>(first) * 1000.0 / audio_rate);
    }
}

bool sounding() { return stream_sounding(speaker); }

// Where the page puts a file the player chose to bring scores from.
constexpr const char *import_path = "/tmp/pelmorix-import.dat";

// A save brought in, checked and merged by the game: -1 to the page when it
// is not a save. The page's file is removed whatever it held.
void take_scores() {
    bool saved = true;
    int taken = take_score_file(import_path, &saved);
    std::remove(import_path);
    web_scores_taken(taken, taken >= 0 && saved ? 1 : 0);
}

// The save as the next one would write it: the file as it stands now, with
// this game's changes on top.
void give_scores() {
    uint8_t bytes[score_file_size];
    give_score_file("pelmorix.dat", bytes);
    web_scores_given(bytes, score_file_size);
}

// What the screen shown asks of the player, for the page's touch controls:
// 1 a board is played (Q and Esc act), 2 the name entry (letters are typed),
// 0 anything else. The arrows' aim says it, as the game sets it screen by
// screen; the page hears of each change.
int screen_told = -1;
void tell_screen() {
    int screen = key_aim.kind == aim_grid || key_aim.kind == aim_cells ? 1 : key_aim.kind == aim_letters ? 2 : 0;
    if (screen == screen_told) return;
    screen_told = screen;
    web_set_screen(screen);
}

// A record being watched: its events reach the game at their times, and
// the player's mouse, keys and pads do not.
bool watching = false;
script_feed &watched = *new script_feed;  // never destroyed: no work at the end

// Every event the page queued, in order: a button change finds the pointer
// where it happened, since the page queues the move first.
void take_events() {
    int a = 0, b = 0;
    for (;;) {
        int kind = web_take_event(&a, &b);
        if (watching && kind >= event_move && kind <= event_pad) continue;
        switch (kind) {
            case event_none:
                return;
            case event_move:
                pc_move(a, b);
                break;
            case event_button:
                pc_button(a, b != 0);
                break;
            case event_key:
                pc_key(static_cast<uint16_t>(a));
                break;
            case event_pad:
                take_pads(a, b);
                break;
            case request_take_scores:
                take_scores();
                break;
            case request_give_scores:
                give_scores();
                break;
            case request_volume:
                set_speaker_volume(a);
                break;
            case request_speaker:
                set_speaker_filtered(a != 0);
                break;
            case request_contrast:
                choose_contrast(static_cast<int16_t>(a != 0));
                break;
        }
    }
}

// The record's events that fell due; while its clock is paused the game
// waits here for the page.
void take_watched() {
    if (!watching) return;
    while (web_clock_paused()) web_wait_input(web_clock_ms() + 100);
    for (int64_t now = host_now_us(); feed_next_at(watched) <= now;) feed_next(watched);
}

// The series the page's address asks for (#series=CODE or ?series=CODE); a
// text that is no code is said under the picture, and the menus come.
void ask_for_series(pc_config &config) {
    char asked[64];
    web_asked_series(asked, sizeof asked);
    if (!asked[0]) return;
    if (can_ask_for_series(asked))
        config.series = asked;
    else
        web_series_refused(asked);
}

// The record the page was opened to watch: its clock and series, no record
// of its own, and its events for the feed. The page reads the record's text
// (series.js): the script's reader would be a tenth of the page's machine
// code; its events come here as the runner keeps them.
void watch_record(pc_config &config) {
    int count = web_watched_count();
    if (count < 0) return;
    char series[64];
    auto clock = static_cast<uint32_t>(web_watched_clock(series, sizeof series));
    watched.script.entries.resize(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n) {
        int fields[3];
        vpc_script_entry &e = watched.script.entries[static_cast<size_t>(n)];
        e.at_us = static_cast<int64_t>(web_watched_event(n, fields));
        e.type = static_cast<uint8_t>(fields[0]);
        e.a = fields[1];
        e.b = static_cast<int16_t>(fields[2]);
    }
    watching = true;
    config.clock_at_zero = clock;
    config.series.clear();
    if (can_ask_for_series(series)) config.series = series;
    config.record_path.clear();
}

// The page draws the driver's own arrow over the frame when the pointer
// shows, wherever the mouse is then; it gets the arrow's shape once, drawn
// the way the driver draws it, 255 where the frame shows through.
void hand_over_arrow() {
    static uint8_t frame[64000];
    std::memset(frame, 255, sizeof frame);
    draw_pointer(0, 0, frame);
    uint8_t arrow[256];
    for (int row = 0; row < 16; ++row) std::memcpy(arrow + row * 16, frame + row * 320, 16);
    web_set_arrow(arrow);
}

// The 64 brightness levels of a colour component as the page's 8 bits,
// widened as every host widens them.
void hand_over_levels() {
    uint8_t levels[64];
    for (int v = 0; v < 64; ++v) levels[v] = widen_component(static_cast<uint8_t>(v));
    web_set_levels(levels);
}

}  // namespace

int main() {
    web_start();
    pc_config config;
    config.present_frames = true;
    // The calendar second at the PC's time 0: the clock's seconds then count
    // from the start, as on every host.
    config.clock_at_zero = static_cast<uint32_t>(web_start_clock());
    // The session as the game sees it, for the page's "record" download.
    config.record_path = "/tmp/pelmorix-session.txt";
    // It lives in the page's memory: the speaker's comments (some 2 KB a
    // click with the sounds on) stop at a megabyte, the record at eight, some
    // fourteen hours of a click every 300 ms.
    config.record_tones_up_to = 1 << 20;
    config.record_up_to = 8 << 20;
    // Every input event wakes the page's game at once and nothing else can
    // ask it to stop, so an idle loop need not look round ten times a second:
    // each wake-up costs the browser more than the game's own work.
    config.longest_idle_us = 1000000;
    // The page's own settings, kept beside the save, before the first tone
    // and the first board.
    int volume = default_volume, filtered = 1, contrast = 0;
    web_settings(&volume, &filtered, &contrast);
    set_speaker_volume(volume);
    set_speaker_filtered(filtered != 0);
    choose_contrast(static_cast<int16_t>(contrast != 0));
    speaker.clock.anchored = true;
    ask_for_series(config);
    watch_record(config);
    pc_start(config);
    hand_over_arrow();
    hand_over_levels();
    run_game();
}

// What the PC asks of the page.

int64_t host_now_us() { return static_cast<int64_t>(web_clock_ms() * 1000.0); }

// A loop whose polls all answer at once must still let the page draw and
// queue input: it gets the thread when the game has kept it too long.
void host_poll() {
    tell_screen();
    take_events();
    take_watched();
    if (web_overdue()) {
        web_yield();
        take_events();
        render_sound();
    }
}

// The events that came during the wait go in before the PC ends it, so that
// a click made and let go inside the wait is lost there, as on the PC.
void host_wait_until(int64_t us) {
    while (host_now_us() < us) {
        int64_t until = sounding() ? std::min(us, host_now_us() + sound_slice_us) : us;
        web_wait_until(static_cast<double>(until) / 1000.0);
        take_events();
        take_watched();
        render_sound();
    }
}

void host_sleep_until(int64_t us, uint64_t serial) {
    tell_screen();
    take_events();
    take_watched();
    if (watching) us = std::min(us, feed_next_at(watched));
    render_sound();
    if (pc_input_serial() != serial || pc_quit_asked() || host_now_us() >= us) return;
    // A sleep may end early: while the speaker sounds it ends in time for
    // the next samples.
    if (sounding()) us = std::min(us, host_now_us() + sound_slice_us);
    web_wait_input(static_cast<double>(us) / 1000.0);
    take_events();
    render_sound();
}

void host_present(const uint8_t *pixels, const uint8_t *colours, uint8_t mask, bool pointer_shown) {
    // The game may have put the pointer somewhere itself (the arrow keys).
    int16_t x, y;
    pc_pointer_position(&x, &y);
    web_place_arrow(x, y);
    web_present(pixels, colours, mask, pointer_shown ? 1 : 0);
}

void host_tone(int64_t at_us, int hz) {
    web_tone(static_cast<double>(at_us) / 1000.0, hz);
    tone_change change{at_us, hz};
    queue_tones(speaker, &change, 1);
    render_sound();
}

void host_mode(int graphics) { web_set_mode(graphics); }

// The arrow comes and goes with the frame that shows it.
void host_pointer(bool) {}

void host_series(const char *code) { web_series_begun(code); }

// The save is in the browser's storage already (commit_file); the page shows
// the text screen and offers to start again.
void host_exit(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    for (;;) web_exit(status);
}

// The page's store takes the save's bytes at once, so nothing is pending when
// the tab is closed; a store that refuses them is a save that failed.
int commit_file(std::FILE *file) {
    if (std::fflush(file) != 0) return -1;
    // A table that holds more than the defaults is worth asking the browser
    // to keep through a shortage of space.
    if (holds_a_score()) web_keep_for_good();
    return web_commit(fileno(file));
}

// One game runs in a page and its folder is its own: there is nobody to
// share the save with, and no lock file is left in the page's storage.
int lock_saving(const char *) { return lock_not_had; }

void unlock_saving(int) {}
