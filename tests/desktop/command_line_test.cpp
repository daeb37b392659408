#include "command_line.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "file_places.h"

namespace {

struct parsed {
    int result;
    command_line command;
};

parsed parse(std::vector<const char *> args) {
    args.insert(args.begin(), "pelmorix");
    parsed p;
    p.result = parse_command_line(static_cast<int>(args.size()), args.data(), p.command);
    return p;
}

TEST(command_line, options_are_read) {
    auto p = parse({"--fullscreen", "--data", "/opt/p", "--record=run.txt"});
    ASSERT_EQ(p.result, 0) << p.command.error;
    EXPECT_TRUE(p.command.fullscreen);
    EXPECT_EQ(p.command.data_folder, "/opt/p");
    EXPECT_EQ(p.command.record_path, "run.txt");
    EXPECT_FALSE(p.command.help || p.command.version);
    EXPECT_FALSE(p.command.clock_given);
    for (const char *seconds : {"0", "1700000000", "4294967295"}) {
        auto c = parse({"--clock", seconds});
        ASSERT_EQ(c.result, 0) << seconds;
        EXPECT_TRUE(c.command.clock_given);
        EXPECT_EQ(c.command.clock, std::strtoul(seconds, nullptr, 10));
    }

    auto raced = parse({"--series", "T3M-BEEF", "--clock", "5"});
    ASSERT_EQ(raced.result, 0) << raced.command.error;
    EXPECT_EQ(raced.command.series, "T3M-BEEF");
    auto watched = parse({"--replay", "rec.txt", "--save=old.dat"});
    ASSERT_EQ(watched.result, 0) << watched.command.error;
    EXPECT_EQ(watched.command.replay_path, "rec.txt");
    EXPECT_EQ(watched.command.save_path, "old.dat");

    // The last of --fullscreen and --window wins; a window is the default.
    EXPECT_FALSE(parse({}).command.fullscreen);
    EXPECT_FALSE(parse({"--fullscreen", "--window"}).command.fullscreen);
    EXPECT_TRUE(parse({"--help"}).command.help);
    EXPECT_TRUE(parse({"--version"}).command.version);
    EXPECT_FALSE(parse({}).command.fullscreen_given);
    EXPECT_TRUE(parse({"--window"}).command.fullscreen_given);

    // The speaker and the picture for one run; not given is -1.
    auto none = parse({}).command;
    EXPECT_EQ(none.volume, -1);
    EXPECT_EQ(none.filtered, -1);
    EXPECT_EQ(none.high_contrast, -1);
    auto some = parse({"--volume", "0", "--speaker=raw", "--contrast", "high"}).command;
    EXPECT_EQ(some.volume, 0);
    EXPECT_EQ(some.filtered, 0);
    EXPECT_EQ(some.high_contrast, 1);
    auto others = parse({"--volume=100", "--speaker", "filtered", "--contrast=normal"}).command;
    EXPECT_EQ(others.volume, 100);
    EXPECT_EQ(others.filtered, 1);
    EXPECT_EQ(others.high_contrast, 0);
}

TEST(command_line, wrong_lines_give_one_line_of_error) {
    const struct {
        std::vector<const char *> args;
        const char *error;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"--data"}, "option --data needs a value"},
        {{"--record"}, "option --record needs a value"},
        {{"--data="}, "option --data needs a value"},
        {{"--datafoo"}, "unknown option --datafoo"},
        {{"board"}, "unexpected argument board"},
        {{"--window", "--nope", "--help"}, "unknown option --nope"},
        {{"--clock"}, "option --clock needs a value"},
        {{"--clock", "4294967296"}, "option --clock needs whole seconds, 0 to 4294967295"},
        {{"--clock=-1"}, "option --clock needs whole seconds, 0 to 4294967295"},
        {{"--clock", "12s"}, "option --clock needs whole seconds, 0 to 4294967295"},
        {{"--volume", "101"}, "option --volume needs 0 to 100"},
        {{"--volume=-5"}, "option --volume needs 0 to 100"},
        {{"--volume", "half"}, "option --volume needs 0 to 100"},
        {{"--volume"}, "option --volume needs a value"},
        {{"--speaker", "soft"}, "option --speaker is filtered or raw"},
        {{"--contrast", "HIGH"}, "option --contrast is normal or high"},
        {{"--series", "c1e-0f"}, "\"c1e-0f\" is not a series code (one is like c1e-6acf, or today)"},
        {{"--series="}, "option --series needs a value"},
        {{"--save", "old.dat"}, "option --save goes with --replay"},
        {{"--replay", "a.txt", "--record", "b.txt"}, "a replay writes no record"},
    };
    for (const auto &c : cases) {
        auto p = parse(c.args);
        EXPECT_EQ(p.result, 1) << c.error;
        EXPECT_EQ(p.command.error, c.error);
        EXPECT_EQ(p.command.error.find('\n'), std::string::npos);
    }
}

TEST(command_line, help_names_every_option) {
    std::string help = usage_text();
    for (const char *option : {"--fullscreen", "--window", "--data DIR", "--record FILE", "--clock SECONDS",
                               "--series CODE", "--replay FILE", "--save FILE", "--volume N", "--speaker raw",
                               "--contrast high", "pelmorix.conf", "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_NE(help.find("writes the session as a runner script"), std::string::npos);
}

// Ann starts the installed game from her home folder.
place_inputs from_home() {
    place_inputs in;
    in.current_folder = "/home/ann";
    in.installed = "/usr/share/games/pelmorix";
    in.home = "/home/ann";
    return in;
}

TEST(file_places, installed_game_keeps_scores_in_the_players_folder) {
    place_inputs in = from_home();
    file_places p = choose_file_places(in);
    EXPECT_EQ(p.data_folder, "/usr/share/games/pelmorix/");
    EXPECT_EQ(p.save_folder, "/home/ann/.local/share/pelmorix");
    EXPECT_EQ(p.looked, "Looked in the current folder (/home/ann) and in /usr/share/games/pelmorix/");
    EXPECT_EQ(p.settings, "/home/ann/.config/pelmorix/pelmorix.conf");
    in.xdg_config_home = "/conf/ann";
    EXPECT_EQ(choose_file_places(in).settings, "/conf/ann/pelmorix/pelmorix.conf");
    in.xdg_config_home = "conf";  // relative: not counted
    EXPECT_EQ(choose_file_places(in).settings, "/home/ann/.config/pelmorix/pelmorix.conf");

    in.xdg_data_home = "/data/ann/";
    EXPECT_EQ(choose_file_places(in).save_folder, "/data/ann/pelmorix");
    // A relative XDG_DATA_HOME does not count.
    in.xdg_data_home = "data";
    EXPECT_EQ(choose_file_places(in).save_folder, "/home/ann/.local/share/pelmorix");
    // With no home at all the game stays where it was started.
    in.xdg_data_home = nullptr;
    in.home = nullptr;
    EXPECT_EQ(choose_file_places(in).save_folder, "");
    in.xdg_config_home = nullptr;
    EXPECT_EQ(choose_file_places(in).settings, "") << "no place to keep settings";
}

TEST(file_places, a_folder_with_its_own_data_plays_in_place) {
    place_inputs in = from_home();
    in.current_has_data = true;
    in.xdg_config_home = "/conf/ann";
    file_places p = choose_file_places(in);
    EXPECT_EQ(p.data_folder, "");
    EXPECT_EQ(p.save_folder, "");
    EXPECT_EQ(p.looked, "");
    EXPECT_EQ(p.settings, "/home/ann/pelmorix.conf") << "settings beside the scores";
}

TEST(file_places, a_named_data_folder_wins) {
    place_inputs in = from_home();
    in.current_has_data = true;
    in.data_variable = "/srv/env";
    EXPECT_EQ(choose_file_places(in).data_folder, "/srv/env/");
    in.data_option = "/srv/option";
    file_places p = choose_file_places(in);
    EXPECT_EQ(p.data_folder, "/srv/option/");
    EXPECT_EQ(p.save_folder, "/home/ann/.local/share/pelmorix");
    EXPECT_EQ(p.looked, "Looked in /srv/option/");
    // An empty value is no value.
    in.data_option = "";
    in.data_variable = "";
    EXPECT_EQ(choose_file_places(in).data_folder, "");
}

// What the game settles on, started in an empty folder with HOME as given
// (nullptr: unset): the save folder, the folder it is in then, and what it
// said. Run in a child, since the game changes its folder.
std::string settled_without_home(const char *home) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    std::string start = (std::filesystem::temp_directory_path() / "pelmorix-places-start").string();
    std::filesystem::create_directories(start);
    std::fflush(stdout);  // or the child writes what waits here again
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        if (chdir(start.c_str()) != 0) _exit(3);
        unsetenv("XDG_DATA_HOME");
        unsetenv("PELMORIX_DATA_DIR");
        if (home)
            setenv("HOME", home, 1);
        else
            unsetenv("HOME");
        file_places p = settle_file_places("", "/nowhere");
        std::error_code error;
        std::printf("save %s in %s\n", p.save_folder.c_str(), std::filesystem::current_path(error).c_str());
        std::fflush(stdout);
        _exit(0);
    }
    close(out[1]);
    std::string said;
    char block[256];
    for (ssize_t n; (n = read(out[0], block, sizeof block)) > 0;) said.append(block, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return said;
}

// Without HOME (or with it empty) the home folder is the one the account
// names, as with any program started outside a login shell.
TEST(file_places, without_home_the_accounts_folder_keeps_the_scores) {
    const passwd *account = getpwuid(getuid());
    ASSERT_TRUE(account && account->pw_dir && account->pw_dir[0] == '/');
    std::string own = account->pw_dir;
    if (access(own.c_str(), W_OK) != 0) GTEST_SKIP() << own << " cannot be written";
    if (own.back() != '/') own += '/';
    // The folders the game may make there, to leave the account as it was.
    std::vector<std::filesystem::path> made;
    for (const char *part : {".local", ".local/share", ".local/share/pelmorix"})
        if (!std::filesystem::exists(own + part)) made.insert(made.begin(), own + part);
    std::string folder = own + ".local/share/pelmorix";
    for (const char *home : {static_cast<const char *>(nullptr), ""})
        EXPECT_EQ(settled_without_home(home), "save " + folder + " in " + folder + "\n")
            << (home ? "HOME empty" : "HOME unset");
    std::error_code error;
    for (const auto &dir : made) std::filesystem::remove(dir, error);
}

}  // namespace
