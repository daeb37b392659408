// Lines of a runner script, for the tests that drive pelmorix-headless.
#pragma once

#include <cstdint>
#include <string>

// The opening screens take about 13.1 s: the first menu is up by then.
constexpr int menu_ms = 14000;

// "at MS EVENT\n".
inline std::string at(int64_t ms, const std::string &event) { return "at " + std::to_string(ms) + " " + event + "\n"; }

// A click at (x, y) in mouse units: down at ms, up 20 ms later.
inline std::string click(int64_t ms, int x, int y) {
    return at(ms, "click " + std::to_string(x) + " " + std::to_string(y));
}
