// The runner's script language, which a record is written in: one event a
// line at its time on the game's clock. The runner plays a script on its
// virtual clock; the desktop and the page play a record in real time. All of
// them give the PC its events through a feed, in one order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A script's click (vpc_click) is a move, the left button down, and up
// click_us later; it comes only in a vpc_script.
enum vpc_event_type { vpc_move, vpc_down, vpc_up, vpc_key, vpc_shot, vpc_click };
constexpr int64_t click_us = 20000;

struct vpc_event {
    int64_t at_us;
    vpc_event_type type;
    int a = 0, b = 0;  // move: x, y; down/up: button bit; key: code
    std::string name;  // shot: file name without .png
};

// A script as the runner keeps it for a long session: 16 bytes a line's
// event (a click is one), in the order of the lines.
struct vpc_script_entry {
    int64_t at_us;
    int32_t a;     // as in vpc_event; a shot's index in shot_names
    int16_t b;     // y, clamped to 16 bits
    uint8_t type;  // a vpc_event_type
};
// The scripts of a run hold this many events at most (a day of pointer moves
// at 48 a second): each is 16 bytes, and a line of text is thousands of them,
// so a script of some megabytes never takes gigabytes.
constexpr size_t vpc_max_script_events = 1 << 22;
struct vpc_script {
    std::vector<vpc_script_entry> entries;
    std::vector<std::string> shot_names;
};

// Parses a script; on error returns false with a message naming the line.
// vpc_read_script adds its lines to a script, vpc_parse_script its events.
bool vpc_read_script(const std::string &text, vpc_script &script, std::string &error);
bool vpc_parse_script(const std::string &text, std::vector<vpc_event> &events, std::string &error);
// A script's events one by one, a click as its three.
std::vector<vpc_event> vpc_script_events(const vpc_script &script);

// A script being played: what comes next, and the ups of clicks under way.
struct script_feed {
    vpc_script script;
    size_t next_entry = 0;
    std::vector<int64_t> ups_due;  // the left button's up of each click under way, a few at most
    bool extended = false;         // a 0 came: the next code is an extended key's
};

// When the next event falls due, or INT64_MAX.
int64_t feed_next_at(const script_feed &feed);
// Gives the PC the next event (due at feed_next_at); a click's up goes
// before what the lines after the click hold for the same time. A shot is
// not the PC's: its index in shot_names is returned, else -1.
int feed_next(script_feed &feed);
// The clock a record's first line names ("# pelmorix-headless --clock N"),
// and the series (--series CODE) when it names one; false when it names no
// clock.
bool record_start(const std::string &text, uint32_t *clock, std::string *series);
