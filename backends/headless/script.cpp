// The runner's script: one event a line, "#" starts a comment.
#include <cstdlib>
#include <sstream>

#include "virtual_pc.h"

namespace {

bool read_int(std::istringstream &in, long long &value) {
    std::string word;
    if (!(in >> word)) return false;
    char *end = nullptr;
    value = std::strtoll(word.c_str(), &end, 10);
    return end && *end == 0;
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
            events.push_back({at, verb == "down" ? vpc_down : vpc_up, bit, 0, {}});
        } else if (verb == "key") {
            long long code;
            int count = 0;
            while (read_int(in, code)) {
                if (code < 0 || code > 255) return fail("key codes are 0-255");
                events.push_back({at, vpc_key, static_cast<int>(code), 0, {}});
                ++count;
            }
            if (!count) return fail("expected key codes");
        } else if (verb == "text") {
            std::string rest;
            std::getline(in, rest);
            size_t start = rest.find_first_not_of(' ');
            if (start == std::string::npos) return fail("expected a text");
            for (unsigned char c : rest.substr(start)) events.push_back({at, vpc_key, c, 0, {}});
        } else if (verb == "shot") {
            std::string name;
            if (!(in >> name) || name.find('/') != std::string::npos) return fail("expected a shot name");
            events.push_back({at, vpc_shot, 0, 0, name});
        } else {
            return fail("unknown event");
        }
    }
    return true;
}
