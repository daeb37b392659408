#include "command_line.h"

#include <cstdlib>
#include <cstring>

#include "shell/startup.h"

namespace {

// "--name VALUE" or "--name=VALUE"; 1 when argument i is the option, with
// i moved past what it took.
int take_value(int argc, const char *const *argv, int &i, const char *name, std::string &value, command_line &command) {
    const char *arg = argv[i];
    size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0) return 0;
    if (arg[n] == '=') {
        value = arg + n + 1;
    } else if (arg[n] == '\0') {
        if (i + 1 >= argc) {
            command.error = std::string("option ") + name + " needs a value";
            return 1;
        }
        value = argv[++i];
    } else {
        return 0;
    }
    if (value.empty() && command.error.empty()) command.error = std::string("option ") + name + " needs a value";
    return 1;
}

}  // namespace

int parse_command_line(int argc, const char *const *argv, command_line &command) {
    command = {};
    for (int i = 1; i < argc && command.error.empty(); ++i) {
        const char *arg = argv[i];
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            command.help = true;
        } else if (!std::strcmp(arg, "--version")) {
            command.version = true;
        } else if (!std::strcmp(arg, "--fullscreen")) {
            command.fullscreen = true;
            command.fullscreen_given = true;
        } else if (!std::strcmp(arg, "--window")) {
            command.fullscreen = false;
            command.fullscreen_given = true;
        } else if (std::string volume; take_value(argc, argv, i, "--volume", volume, command)) {
            if (!command.error.empty()) break;
            bool digits = volume.size() <= 3 && volume.find_first_not_of("0123456789") == std::string::npos;
            command.volume = digits ? std::atoi(volume.c_str()) : -1;
            if (command.volume < 0 || command.volume > 100) command.error = "option --volume needs 0 to 100";
        } else if (std::string how; take_value(argc, argv, i, "--speaker", how, command)) {
            if (!command.error.empty()) break;
            command.filtered = how == "filtered" ? 1 : how == "raw" ? 0 : -1;
            if (command.filtered < 0) command.error = "option --speaker is filtered or raw";
        } else if (std::string picture; take_value(argc, argv, i, "--contrast", picture, command)) {
            if (!command.error.empty()) break;
            command.high_contrast = picture == "high" ? 1 : picture == "normal" ? 0 : -1;
            if (command.high_contrast < 0) command.error = "option --contrast is normal or high";
        } else if (take_value(argc, argv, i, "--data", command.data_folder, command) ||
                   take_value(argc, argv, i, "--record", command.record_path, command) ||
                   take_value(argc, argv, i, "--replay", command.replay_path, command) ||
                   take_value(argc, argv, i, "--save", command.save_path, command)) {
        } else if (take_value(argc, argv, i, "--series", command.series, command)) {
            if (command.error.empty() && !can_ask_for_series(command.series.c_str()))
                command.error = "\"" + command.series + "\" is not a series code (one is like c1e-6acf, or today)";
        } else if (std::string seconds; take_value(argc, argv, i, "--clock", seconds, command)) {
            if (!command.error.empty()) break;
            // Whole seconds that the 32-bit calendar clock can hold.
            bool digits = seconds.size() <= 10 && seconds.find_first_not_of("0123456789") == std::string::npos;
            unsigned long long value = digits ? std::strtoull(seconds.c_str(), nullptr, 10) : 0;
            if (!digits || value > 0xffffffffULL) command.error = "option --clock needs whole seconds, 0 to 4294967295";
            command.clock_given = true;
            command.clock = static_cast<uint32_t>(value);
        } else if (arg[0] == '-') {
            command.error = std::string("unknown option ") + arg;
        } else {
            command.error = std::string("unexpected argument ") + arg;
        }
    }
    if (command.error.empty() && !command.save_path.empty() && command.replay_path.empty())
        command.error = "option --save goes with --replay";
    if (command.error.empty() && !command.record_path.empty() && !command.replay_path.empty())
        command.error = "a replay writes no record";
    return command.error.empty() ? 0 : 1;
}

const char *usage_text() {
    return "Usage: pelmorix [OPTION]...\n"
           "Light every cell of the board before the time runs out: a mouse puzzle game.\n"
           "\n"
           "  --fullscreen     start on the whole screen\n"
           "  --window         start in a window (the default, unless the game\n"
           "                   ended on the whole screen last time)\n"
           "  --volume N       the speaker's volume, 0 to 100 (default 100; 50 is\n"
           "                   6 dB softer)\n"
           "  --speaker raw    the speaker's bare square wave, not the small\n"
           "                   speaker's softer sound (--speaker filtered)\n"
           "  --contrast high  lit cells in colours well clear of the dark ones\n"
           "  --data DIR       read pelmorix.img and pelmorix.pcs from DIR\n"
           "  --record FILE    writes the session as a runner script\n"
           "  --series CODE    after the opening screens, play the series of the code\n"
           "                   that another player's game printed at its end\n"
           "                   (\"race this series: pelmorix --series CODE\"): the same\n"
           "                   boards in the same order; today is the day's series\n"
           "  --clock SECONDS  start the calendar clock at SECONDS, as the runner's\n"
           "                   --clock does: the same boards as a replay of a record\n"
           "  --replay FILE    play a record (--record's, the runner's or the page's)\n"
           "                   in the window in real time, from the clock its first\n"
           "                   line names: Space pauses, . steps a second while\n"
           "                   paused, Esc stops; the mouse and keys play no part\n"
           "  --save FILE      with --replay: a copy of the save the record started\n"
           "                   from (else the defaults); the player's is never written\n"
           "  --help           show this text and end\n"
           "  --version        show the version and end\n"
           "\n"
           "Alt+Enter or F11 switches between the window and the whole screen;\n"
           "- and = (or +) turn the volume down and up by 10.\n"
           "With the timer off (options), H puts the pointer on a cell of a shortest\n"
           "solution of the board, and the time's place counts the presses.\n"
           "Scores and settings are kept in $XDG_DATA_HOME/pelmorix/pelmorix.dat\n"
           "(~/.local/share/pelmorix without XDG_DATA_HOME), unless the current folder\n"
           "holds its own pelmorix.img and pelmorix.pcs: then the game plays there.\n"
           "PELMORIX_DATA_DIR names the data folder as --data does.\n"
           "The window's own settings (volume, speaker, contrast, full screen, size)\n"
           "are kept in $XDG_CONFIG_HOME/pelmorix/pelmorix.conf (~/.config/pelmorix);\n"
           "options given here win for the run and are not kept.\n";
}
