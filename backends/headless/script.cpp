// The runner's script: one event a line, "#" starts a comment.
#include <cstdlib>
#include <sstream>

#include "virtual_pc.h"

namespace {

// A time in milliseconds, to the microsecond at most ("1234.567"), as a
// recorded session writes it; a year of milliseconds at most.
bool read_time(std::istringstream &in, long long &us) {
    std::string word;
    if (!(in >> word)) return false;
    size_t dot = word.find('.');
    std::string whole = word.substr(0, dot), frac = dot == std::string::npos ? "" : word.substr(dot + 1);
    if (whole.empty() || whole.size() > 11 || frac.size() > 3 || (dot != std::string::npos && frac.empty()))
        return false;
    for (char c : whole + frac)
        if (c < '0' || c > '9') return false;
    while (frac.size() < 3) frac += '0';
    us = std::stoll(whole) * 1000 + std::stoll(frac);
    return us < 86400000LL * 365 * 1000;
}

// Positions; anything beyond a day of milliseconds is refused.
bool read_int(std::istringstream &in, long long &value) {
    std::string word;
    if (!(in >> word)) return false;
    char *end = nullptr;
    value = std::strtoll(word.c_str(), &end, 10);
    return end && *end == 0 && value > -86400000LL && value < 86400000LL * 365;
}

bool at_end(std::istringstream &in) {
    std::string word;
    return !(in >> word);
}

int button_bit(const std::string &word) {
    if (word == "left") return 1;
    if (word == "right") return 2;
    return 0;
}

}  // namespace

bool vpc_parse_script(const std::string &text, std::vector<vpc_event> &events, std::string &error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    long long previous = 0;
    const size_t max_line = 4096;
    while (std::getline(lines, line)) {
        ++number;
        size_t hash = line.find('#');
        std::string body = hash == std::string::npos ? line : line.substr(0, hash);
        std::istringstream in(body);
        std::string word;
        if (!(in >> word)) continue;
        long long us = 0;
        auto fail = [&](const char *what) {
            error = "line " + std::to_string(number) + ": " + what;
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
            events.push_back({at, vpc_move, static_cast<int>(x), static_cast<int>(y), {}});
            if (verb == "click") {
                events.push_back({at, vpc_down, 1, 0, {}});
                events.push_back({at + 20000, vpc_up, 1, 0, {}});
            }
        } else if (verb == "down" || verb == "up") {
            std::string which;
            in >> which;
            int bit = button_bit(which);
            if (!bit) return fail("expected left or right");
            if (!at_end(in)) return fail("unexpected words after the event");
            events.push_back({at, verb == "down" ? vpc_down : vpc_up, bit, 0, {}});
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
                events.push_back({at, vpc_key, static_cast<int>(code), 0, {}});
                ++count;
            }
            if (!count) return fail("expected key codes");
            if (extended) return fail("an extended key is 0 and a code of 1-255");
        } else if (verb == "text") {
            // Leading and trailing blanks (and the CR of a CRLF line) are not typed.
            std::string rest;
            std::getline(in, rest);
            size_t start = rest.find_first_not_of(" \t");
            size_t end = rest.find_last_not_of(" \t\r");
            if (start == std::string::npos) return fail("expected a text");
            for (unsigned char c : rest.substr(start, end - start + 1))
                if (c) events.push_back({at, vpc_key, c, 0, {}});
        } else if (verb == "shot") {
            std::string name;
            if (!(in >> name) || name.find('/') != std::string::npos) return fail("expected a shot name");
            if (!at_end(in)) return fail("unexpected words after the event");
            events.push_back({at, vpc_shot, 0, 0, name});
        } else {
            return fail("unknown event");
        }
    }
    return true;
}
