// The runner's script: one event a line, "#" starts a comment.
#include "record_script.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace {

// The words of a line, as a stream reads them, without a stream's weight in
// the page's machine code: blanks part them.
struct word_reader {
    std::string text;
    size_t at = 0;
    bool ok = true;
    explicit word_reader(std::string line) : text(std::move(line)) {}
    static bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
    word_reader &operator>>(std::string &word) {
        while (at < text.size() && blank(text[at])) ++at;
        size_t from = at;
        while (at < text.size() && !blank(text[at])) ++at;
        ok = at > from;
        if (ok) word = text.substr(from, at - from);
        return *this;
    }
    explicit operator bool() const { return ok; }
    // What follows the last word read, as getline gives it.
    std::string rest() {
        std::string r = text.substr(at);
        at = text.size();
        return r;
    }
};

// A time in milliseconds, to the microsecond at most ("1234.567"), as a
// recorded session writes it; a year of milliseconds at most.
bool read_time(word_reader &in, long long &us) {
    std::string word;
    if (!(in >> word)) return false;
    size_t dot = word.find('.');
    std::string whole = word.substr(0, dot), frac = dot == std::string::npos ? "" : word.substr(dot + 1);
    if (whole.empty() || whole.size() > 11 || frac.size() > 3 || (dot != std::string::npos && frac.empty()))
        return false;
    for (char c : whole + frac)
        if (c < '0' || c > '9') return false;
    while (frac.size() < 3) frac += '0';
    us = std::strtoll(whole.c_str(), nullptr, 10) * 1000 + std::strtoll(frac.c_str(), nullptr, 10);
    return us < 86400000LL * 365 * 1000;
}

// Positions; anything beyond a day of milliseconds is refused.
bool read_int(word_reader &in, long long &value) {
    std::string word;
    if (!(in >> word)) return false;
    char *end = nullptr;
    value = std::strtoll(word.c_str(), &end, 10);
    return end && *end == 0 && value > -86400000LL && value < 86400000LL * 365;
}

bool at_end(word_reader &in) {
    std::string word;
    return !(in >> word);
}

int button_bit(const std::string &word) {
    if (word == "left") return 1;
    if (word == "right") return 2;
    return 0;
}

}  // namespace

namespace {

void add(vpc_script &script, int64_t at, vpc_event_type type, int a = 0, int b = 0) {
    script.entries.push_back({at, a, static_cast<int16_t>(b), static_cast<uint8_t>(type)});
}

// One line of a script: its events go into script; false with the error.
bool parse_line(const std::string &line, int number, long long &previous, vpc_script &script, std::string &error) {
    const size_t max_line = 4096;
    size_t hash = line.find('#');
    std::string body = hash == std::string::npos ? line : line.substr(0, hash);
    word_reader in(body);
    std::string word;
    if (!(in >> word)) return true;
    long long us = 0;
    auto fail = [&](const char *what) {
        char where[24];
        std::snprintf(where, sizeof where, "line %d: ", number);
        error = where;
        error += what;
        return false;
    };
    if (line.size() > max_line) return fail("line too long");
    if (word != "at" || !read_time(in, us)) return fail("expected \"at MS\"");
    if (us < previous) return fail("times must not go down");
    previous = us;
    int64_t at = us;
    std::string verb;
    in >> verb;
    if (verb == "move" || verb == "click") {
        long long x, y;
        if (!read_int(in, x) || !read_int(in, y)) return fail("expected X Y");
        if (!at_end(in)) return fail("unexpected words after the event");
        // The driver's range is 16 bits: a position beyond it is its edge,
        // never a number that wrapped round to the other side.
        add(script, at, verb == "click" ? vpc_click : vpc_move, static_cast<int>(std::clamp(x, -32768LL, 32767LL)),
            static_cast<int>(std::clamp(y, -32768LL, 32767LL)));
    } else if (verb == "down" || verb == "up") {
        std::string which;
        in >> which;
        int bit = button_bit(which);
        if (!bit) return fail("expected left or right");
        if (!at_end(in)) return fail("unexpected words after the event");
        add(script, at, verb == "down" ? vpc_down : vpc_up, bit);
    } else if (verb == "key") {
        // An extended key is two codes, 0 and its scan code; the runner
        // puts the pair into the keyboard buffer as one key.
        std::string number_text;
        int count = 0;
        bool extended = false;
        while (in >> number_text) {
            char *end = nullptr;
            long code = std::strtol(number_text.c_str(), &end, 10);
            if (*end != 0 || code < 0 || code > 255) return fail("key codes are 0-255");
            if (extended) {
                if (code == 0) return fail("an extended key is 0 and a code of 1-255");
                extended = false;
            } else if (code == 0) {
                extended = true;
            }
            add(script, at, vpc_key, static_cast<int>(code));
            ++count;
        }
        if (!count) return fail("expected key codes");
        if (extended) return fail("an extended key is 0 and a code of 1-255");
    } else if (verb == "text") {
        // Leading and trailing blanks (and the CR of a CRLF line) are not typed.
        std::string rest = in.rest();
        size_t start = rest.find_first_not_of(" \t\r");
        size_t end = rest.find_last_not_of(" \t\r");
        if (start == std::string::npos) return fail("expected a text");
        for (unsigned char c : rest.substr(start, end - start + 1))
            if (c) add(script, at, vpc_key, c);
    } else if (verb == "shot") {
        std::string name;
        if (!(in >> name) || name.find('/') != std::string::npos) return fail("expected a shot name");
        if (!at_end(in)) return fail("unexpected words after the event");
        add(script, at, vpc_shot, static_cast<int>(script.shot_names.size()));
        script.shot_names.push_back(name);
    } else {
        return fail("unknown event");
    }
    return true;
}

}  // namespace

bool vpc_read_script(const std::string &text, vpc_script &script, std::string &error) {
    std::string_view rest = text;
    int number = 0;
    long long previous = 0;
    // Room for a line's event each at once: a long session's script is kept
    // without a copy to spare (a text line may hold more, and grows it).
    size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    script.entries.reserve(std::min(script.entries.size() + lines, vpc_max_script_events));
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string line(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!parse_line(line, ++number, previous, script, error)) return false;
        if (script.entries.size() > vpc_max_script_events) {
            error = "line " + std::to_string(number) + ": more than " + std::to_string(vpc_max_script_events) +
                    " events in the scripts";
            return false;
        }
    }
    return true;
}

std::vector<vpc_event> vpc_script_events(const vpc_script &script) {
    std::vector<vpc_event> events;
    for (const vpc_script_entry &e : script.entries) {
        auto type = static_cast<vpc_event_type>(e.type);
        if (type == vpc_click) {
            events.push_back({e.at_us, vpc_move, e.a, e.b, {}});
            events.push_back({e.at_us, vpc_down, 1, 0, {}});
            events.push_back({e.at_us + click_us, vpc_up, 1, 0, {}});
        } else if (type == vpc_shot) {
            events.push_back({e.at_us, vpc_shot, 0, 0, script.shot_names[e.a]});
        } else {
            events.push_back({e.at_us, type, e.a, e.b, {}});
        }
    }
    return events;
}

bool vpc_parse_script(const std::string &text, std::vector<vpc_event> &events, std::string &error) {
    vpc_script script;
    bool parsed = vpc_read_script(text, script, error);
    std::vector<vpc_event> more = vpc_script_events(script);
    events.insert(events.end(), more.begin(), more.end());
    return parsed;
}

bool record_start(const std::string &text, uint32_t *clock, std::string *series) {
    word_reader in(text.substr(0, text.find('\n')));
    std::string word;
    bool named = false;
    series->clear();
    if (!(in >> word) || word != "#" || !(in >> word) || word != "pelmorix-headless") return false;
    while (in >> word) {
        std::string value;
        if (!(in >> value)) break;
        if (word == "--clock") {
            char *end = nullptr;
            unsigned long long v = std::strtoull(value.c_str(), &end, 10);
            if (*end || value[0] == '-' || v > 0xffffffffULL) return false;
            *clock = static_cast<uint32_t>(v);
            named = true;
        } else if (word == "--series") {
            *series = value;
        }
    }
    return named;
}
