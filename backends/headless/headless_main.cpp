// pelmorix-headless: the game against a virtual PC, driven by a script.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host_files.h"
#include "shell/startup.h"
#include "virtual_pc.h"

namespace {

const char usage[] =
    "usage: pelmorix-headless [--script FILE] [--clock SECONDS] [--shots DIR] [--trace FILE]\n"
    "                         [--limit MS] [--no-mouse] [--record FILE] [--series CODE]\n"
    "                         [--step] [--contrast normal|high] [--version]\n"
    "\n"
    "Runs the game in the current directory against a virtual PC.\n"
    "\n"
    "  --script FILE    input events, one a line, times in ascending order:\n"
    "                   MS may have up to three decimals (microseconds)\n"
    "                     at MS move X Y          pointer to mouse units X 0-639, Y 0-199\n"
    "                     at MS down left|right   a button goes down\n"
    "                     at MS up left|right     a button goes up\n"
    "                     at MS click X Y         move, left down at MS, up at MS + 20\n"
    "                     at MS key CODE [CODE]   key codes (an extended key is 0 CODE)\n"
    "                     at MS text STRING       the characters of STRING, one key each\n"
    "                     at MS shot NAME         DIR/NAME.png: the screen, never the pointer\n"
    "                   '#' starts a comment; blanks around a text are not typed.\n"
    "  --clock SECONDS  the calendar clock at virtual time 0 (default 1000000)\n"
    "  --shots DIR      where shots go (default: the current directory)\n"
    "  --trace FILE     one line a platform event, MS EVENT, MS the virtual time in\n"
    "                   milliseconds (with up to three decimals): mode graphics,\n"
    "                   mode text, tone HZ, tone off, pointer shown, pointer hidden\n"
    "                   (only when visibility changes), exit CODE\n"
    "  --limit MS       stop with status 124 past this virtual time\n"
    "                   (default: the last script event + 60000)\n"
    "  --no-mouse       the mouse driver does not answer\n"
    "  --record FILE    writes the session as the game saw it, as a script\n"
    "  --series CODE    after the opening screens, plays the series of the code\n"
    "                   (its score table, then its boards); \"today\" is the day's\n"
    "                   series, by the calendar clock (UTC). A code is 16 letters,\n"
    "                   digits, - or _ at most; the trace has a line\n"
    "                   \"series CODE\" for every series that begins\n"
    "  --step           moves the clock poll by poll while the game waits, too:\n"
    "                   the same run, only slower\n"
    "  --contrast high  the boards' lit cells in colours well clear of the dark\n"
    "                   ones; the same boards, record and save (normal: as drawn)\n"
    "  --version        show the version and end\n"
    "\n"
    "Virtual time starts at 0. wait_ms advances it by exactly its argument; every\n"
    "other call a busy loop makes (buttons, position, key ready, retrace bit, clock)\n"
    "advances it by 20 microseconds. The retrace runs at 70.086 Hz: a frame is\n"
    "14268 microseconds and the retrace bit is set for its first 64. While the\n"
    "game waits for the player (its polls come round with nothing new) the display\n"
    "rests: the first retrace the game looks for after a rest that a retrace fell\n"
    "in begins a microsecond after that look, and the frames run on from there.\n";

// A script is text of a modest size: a folder, a device that never ends or a
// file past the limit is refused with a line, never read into memory whole.
constexpr size_t max_script_bytes = 64 << 20;

bool read_script(const char *path, std::string &text, std::string &error) {
    std::error_code code;
    auto type = std::filesystem::status(path, code).type();
    if (type == std::filesystem::file_type::directory) {
        error = "is a folder, not a script";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    if (type == std::filesystem::file_type::regular) {
        auto size = std::filesystem::file_size(path, code);
        if (!code && size <= max_script_bytes) text.reserve(size);
    }
    char block[65536];
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        text.append(block, static_cast<size_t>(in.gcount()));
        if (text.size() > max_script_bytes) {
            error = "is larger than 64 MiB";
            return false;
        }
    }
    return true;
}

[[noreturn]] void bad_usage(const std::string &message) {
    std::fprintf(stderr, "pelmorix-headless: %s (try pelmorix-headless --help)\n", message.c_str());
    std::exit(2);
}

bool parse_number(const char *text, long long &value) {
    char *end = nullptr;
    value = std::strtoll(text, &end, 10);
    return *text && end && *end == 0 && value >= 0 && value < (1LL << 40);
}

}  // namespace

int main(int argc, char **argv) {
    // An output into a pipe whose reader left is a write that fails, not an end.
    std::signal(SIGPIPE, SIG_IGN);
    vpc_options options;
    vpc_script script;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        auto value = [&]() -> const char * {
            if (i + 1 >= argc) bad_usage(std::string("option ") + arg + " needs a value");
            return argv[++i];
        };
        long long number = 0;
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            std::fputs(usage, stdout);
            return 0;
        } else if (!std::strcmp(arg, "--version")) {
            std::fputs("pelmorix-headless " PELMORIX_VERSION "\n", stdout);
            return 0;
        } else if (!std::strcmp(arg, "--script")) {
            const char *path = value();
            std::string text, error;
            if (!read_script(path, text, error)) {
                std::fprintf(stderr, "pelmorix-headless: %s: %s\n", path, error.c_str());
                return 2;
            }
            if (!vpc_read_script(text, script, error)) {
                std::fprintf(stderr, "pelmorix-headless: %s: %s\n", path, error.c_str());
                return 2;
            }
        } else if (!std::strcmp(arg, "--clock")) {
            if (!parse_number(value(), number) || number > 0xffffffffLL) bad_usage("bad --clock");
            options.clock_at_zero = static_cast<uint32_t>(number);
        } else if (!std::strcmp(arg, "--shots")) {
            options.shots_dir = value();
        } else if (!std::strcmp(arg, "--trace")) {
            options.trace_path = value();
        } else if (!std::strcmp(arg, "--limit")) {
            if (!parse_number(value(), number)) bad_usage("bad --limit");
            options.limit_us = number * 1000;
        } else if (!std::strcmp(arg, "--record")) {
            options.record_path = value();
        } else if (!std::strcmp(arg, "--series")) {
            const char *code = value();
            if (!can_ask_for_series(code)) {
                std::fprintf(stderr,
                             "pelmorix-headless: \"%s\" is not a series code (one is like c1e-6acf, or today)\n", code);
                return 2;
            }
            options.series = code;
        } else if (!std::strcmp(arg, "--no-mouse")) {
            options.mouse = false;
        } else if (!std::strcmp(arg, "--step")) {
            options.step_every_poll = true;
        } else if (!std::strcmp(arg, "--contrast")) {
            const char *how = value();
            if (std::strcmp(how, "high") && std::strcmp(how, "normal")) bad_usage("--contrast is normal or high");
            choose_contrast(!std::strcmp(how, "high"));
        } else {
            bad_usage(std::string(arg[0] == '-' ? "unknown option " : "unexpected argument ") + arg);
        }
    }
    // A missing shots folder is made now, not found missing at every shot.
    bool shots = !script.shot_names.empty();
    std::error_code code;
    if (shots && !std::filesystem::is_directory(options.shots_dir, code) &&
        !std::filesystem::create_directories(options.shots_dir, code)) {
        std::fprintf(stderr, "pelmorix-headless: cannot make the shots folder %s\n", options.shots_dir.c_str());
        return 2;
    }
    // The data files are read in the current folder: a missing one names it.
    std::filesystem::path here = std::filesystem::current_path(code);
    if (!code) host_data_places = "Looked in the current folder (" + here.string() + ")";
    // The runner keeps no trace it does not write: a long session's would grow.
    options.keep_trace = false;
    if (!vpc_start_script(options, std::move(script))) return 2;
    run_game();
}
