// The runner's script reader against any text: whatever the text holds, a
// script it takes must keep what the runner relies on (times in order and
// within a year, known events, keys 0-255 with an extended key whole, buttons
// left or right, positions in the driver's 16 bits, shot names that stay in
// their folder), must read back as itself once written out, and must read
// the same with CRLF line ends; a script it refuses must name the line, and
// the lines before that line must read.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "virtual_pc.h"

namespace {

FUZZ_UNTRACED bool same(const vpc_script &a, const vpc_script &b) {
    if (a.entries.size() != b.entries.size() || a.shot_names != b.shot_names) return false;
    for (size_t i = 0; i < a.entries.size(); ++i) {
        const vpc_script_entry &x = a.entries[i], &y = b.entries[i];
        if (x.at_us != y.at_us || x.a != y.a || x.b != y.b || x.type != y.type) return false;
    }
    return true;
}

FUZZ_UNTRACED void expect_sane(const vpc_script &script) {
    int64_t previous = 0;
    size_t shots = 0;
    for (size_t i = 0; i < script.entries.size(); ++i) {
        const vpc_script_entry &e = script.entries[i];
        FUZZ_REQUIRE(e.at_us >= previous && e.at_us < 86400000LL * 365 * 1000);
        previous = e.at_us;
        switch (e.type) {
            case vpc_move:
            case vpc_click:
                FUZZ_REQUIRE(e.a >= -32768 && e.a <= 32767);
                break;
            case vpc_down:
            case vpc_up:
                FUZZ_REQUIRE(e.a == 1 || e.a == 2);
                break;
            case vpc_key:
                FUZZ_REQUIRE(e.a >= 0 && e.a <= 255);
                // An extended key is 0 and its code, at one time.
                if (e.a == 0) {
                    FUZZ_REQUIRE(i + 1 < script.entries.size());
                    const vpc_script_entry &code = script.entries[i + 1];
                    FUZZ_REQUIRE(code.type == vpc_key && code.a > 0 && code.at_us == e.at_us);
                    ++i;
                }
                break;
            case vpc_shot: {
                FUZZ_REQUIRE(e.a == static_cast<int32_t>(shots));
                const std::string &name = script.shot_names[shots++];
                FUZZ_REQUIRE(!name.empty() && name.find_first_of("/# \t\r\n") == std::string::npos);
                break;
            }
            default:
                FUZZ_REQUIRE(false);
        }
    }
    FUZZ_REQUIRE(shots == script.shot_names.size());
}

// The script written out again, one event a line.
FUZZ_UNTRACED std::string written(const vpc_script &script) {
    std::string text;
    char line[96];
    for (size_t i = 0; i < script.entries.size(); ++i) {
        const vpc_script_entry &e = script.entries[i];
        int n = std::snprintf(line, sizeof line, "at %lld.%03lld ", static_cast<long long>(e.at_us / 1000),
                              static_cast<long long>(e.at_us % 1000));
        std::string out(line, static_cast<size_t>(n));
        const char *button = e.a == 1 ? "left" : "right";
        switch (e.type) {
            case vpc_move:
            case vpc_click:
                std::snprintf(line, sizeof line, "%s %d %d", e.type == vpc_move ? "move" : "click", e.a, e.b);
                out += line;
                break;
            case vpc_down:
            case vpc_up:
                out += std::string(e.type == vpc_down ? "down " : "up ") + button;
                break;
            case vpc_key:
                if (e.a == 0)
                    std::snprintf(line, sizeof line, "key 0 %d", script.entries[++i].a);
                else
                    std::snprintf(line, sizeof line, "key %d", e.a);
                out += line;
                break;
            default:
                out += "shot " + script.shot_names[static_cast<size_t>(e.a)];
        }
        text += out + "\n";
    }
    return text;
}

FUZZ_UNTRACED size_t longest_line(const std::string &text) {
    size_t longest = 0, start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        longest = std::max(longest, end - start);
    return std::max(longest, text.size() - start);
}

FUZZ_UNTRACED std::string with_crlf(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    vpc_script script;
    std::string error;
    bool read = vpc_read_script(text, script, error);

    // A line with a CR at its end reads as without (short of the longest line).
    if (longest_line(text) < 4000) {
        vpc_script crlf;
        std::string crlf_error;
        bool crlf_read = vpc_read_script(with_crlf(text), crlf, crlf_error);
        FUZZ_REQUIRE(crlf_read == read && crlf_error == error);
        if (read) FUZZ_REQUIRE(same(crlf, script));
    }

    if (!read) {
        // "line N: what", N a line of the text; the lines before it read.
        unsigned long number = 0;
        int used = 0;
        FUZZ_REQUIRE(std::sscanf(error.c_str(), "line %lu: %n", &number, &used) == 1 && used > 0);
        FUZZ_REQUIRE(error.size() > static_cast<size_t>(used) && error.find('\n') == std::string::npos);
        FUZZ_REQUIRE(number >= 1);
        size_t start = 0;
        for (unsigned long line = 1; line < number; ++line) {
            start = text.find('\n', start);
            FUZZ_REQUIRE(start != std::string::npos);
            ++start;
        }
        vpc_script before;
        std::string before_error;
        FUZZ_REQUIRE(vpc_read_script(text.substr(0, start), before, before_error));
        // And that line after them fails as the whole text did.
        size_t end = text.find('\n', start);
        vpc_script upto;
        std::string upto_error;
        FUZZ_REQUIRE(!vpc_read_script(text.substr(0, end), upto, upto_error) && upto_error == error);
        return 0;
    }
    expect_sane(script);

    vpc_script again;
    FUZZ_REQUIRE(vpc_read_script(written(script), again, error));
    FUZZ_REQUIRE(same(again, script));

    // The events: a click is three, the rest one each, shots by name.
    std::vector<vpc_event> events = vpc_script_events(script);
    size_t clicks = 0, shots = 0;
    for (const vpc_script_entry &e : script.entries) clicks += e.type == vpc_click;
    FUZZ_REQUIRE(events.size() == script.entries.size() + 2 * clicks);
    for (const vpc_event &e : events)
        if (e.type == vpc_shot) FUZZ_REQUIRE(e.name == script.shot_names[shots++]);
    return 0;
}
