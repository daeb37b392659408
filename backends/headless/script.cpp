// The runner's script: one event a line, "#" starts a comment.
#include <cstdlib>
#include <sstream>

#include "virtual_pc.h"

namespace {

// Times and positions; anything beyond a day of milliseconds is refused, so
// that the step to microseconds can never overflow.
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
    while (std::getline(lines, line)) {
        ++number;
        size_t hash = line.find('#');
        std::string body = hash == std::string::npos ? line : line.substr(0, hash);
        std::istringstream in(body);
        std::string word;
        if (!(in >> word)) continue;
        long long ms = 0;
        auto fail = [&](const char *what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        if (word != "at" || !read_int(in, ms) || ms < 0) return fail("expected \"at MS\"");
        if (ms < previous) return fail("times must not go down");
        previous = ms;
        int64_t at = ms * 1000;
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
            std::string number_text;
            int count = 0;
            while (in >> number_text) {
                char *end = nullptr;
                long code = std::strtol(number_text.c_str(), &end, 10);
                if (*end != 0 || code < 0 || code > 255) return fail("key codes are 0-255");
                events.push_back({at, vpc_key, static_cast<int>(code), 0, {}});
                ++count;
            }
            if (!count) return fail("expected key codes");
        } else if (verb == "text") {
            // Leading and trailing blanks (and the CR of a CRLF line) are not typed.
            std::string rest;
            std::getline(in, rest);
            size_t start = rest.find_first_not_of(" \t");
            size_t end = rest.find_last_not_of(" \t\r");
            if (start == std::string::npos) return fail("expected a text");
            for (unsigned char c : rest.substr(start, end - start + 1)) events.push_back({at, vpc_key, c, 0, {}});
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
