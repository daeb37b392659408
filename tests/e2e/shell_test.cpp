// The game from start-up to the first menu and out again, through the runner.
#include <gtest/gtest.h>

#include <filesystem>

#include <cstring>
#include <string>
#include <vector>

#include "display/buffers.h"
#include "display/lettering.h"
#include "display/palette.h"
#include "ending/exit_text.h"
#include "pictures/archive.h"
#include "support/runner.h"
#include "support/script.h"

namespace {

// The first menu is up well before this (the opening screens take about 13.1 s).

struct picture {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(64000);
    std::vector<uint8_t> palette = std::vector<uint8_t>(768);  // six-bit components
};

picture archive_picture(const char *name) {
    picture p;
    EXPECT_EQ(read_picture(data_file("pelmorix.img").c_str(), name, p.pixels.data(), p.palette.data()), picture_ok)
        << name;
    return p;
}

// What a shot of a screen showing these pixels with this colour table holds.
void expect_shot(const run_result &run, const std::string &name, const picture &expected) {
    shot s;
    ASSERT_TRUE(read_shot(run.dir + "/shots/" + name + ".png", s)) << name;
    EXPECT_TRUE(s.pixels == expected.pixels) << name << ": pixels differ";
    for (int i = 0; i < 768; ++i)
        ASSERT_EQ(s.palette[i], (expected.palette[i] * 255 + 31) / 63) << name << ": colour component " << i;
}

// The options screen as the game should compose it, with the glyph sheet.
picture options_picture(const char *sounds, const char *difficulty_text, const char *timer) {
    picture p = archive_picture("option.lbm");
    EXPECT_EQ(read_picture(data_file("pelmorix.img").c_str(), "misc.lbm", glyph_sheet, glyph_palette), picture_ok);
    draw_text("timer", 10, 102, p.pixels.data());
    draw_text("difficulty", 10, 76, p.pixels.data());
    draw_text("sounds", 10, 50, p.pixels.data());
    draw_text("done options", 10, 180, p.pixels.data());
    fill_band(0, 104, 76, 5, p.pixels.data());
    draw_text(difficulty_text, 104, 76, p.pixels.data());
    fill_band(0, 104, 50, 5, p.pixels.data());
    draw_text(sounds, 104, 50, p.pixels.data());
    fill_band(0, 104, 102, 5, p.pixels.data());
    draw_text(timer, 104, 102, p.pixels.data());
    set_lettering_colours(p.palette.data());
    return p;
}

const std::string quit = at(menu_ms + 5000, "click 600 195");

std::string save_file(const run_result &run) { return read_file_bytes(run.dir + "/pelmorix.dat"); }

}  // namespace

TEST(Shell, FatalStartsWriteNothingAndKeepTheirStatus) {
    struct {
        const char *what;
        run_options options;
        std::string out;
        int status;
        std::vector<std::string> modes;
    } cases[] = {
        {"no shape table", {{}, true, false}, "Unable to open pelmorix.pcs\n", 1, {"mode text"}},
        {"no mouse",
         {{"--no-mouse"}, true, true},
         "Mouse not detected...\nPlease install your mouse driver.\n",
         1,
         {"mode text"}},
        {"no archive", {{}, false, true}, "Unable to open file pelmorix.img\n", 1, {"mode graphics", "mode text"}},
    };
    int number = 0;
    for (auto &c : cases) {
        std::string dir = fresh_run_dir(std::to_string(number++));
        auto run = run_in(dir, quit, c.options);
        // A missing data file names the folder it was looked for in.
        std::string looked = c.status == 1 && c.out.rfind("Unable", 0) == 0
                                 ? "Looked in the current folder (" + std::filesystem::canonical(dir).string() + ")\n"
                                 : "";
        EXPECT_EQ(run.out, c.out + looked) << c.what;
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_EQ(trace_events(run, "mode"), c.modes) << c.what;
        EXPECT_FALSE(file_exists(dir + "/pelmorix.dat")) << c.what;
    }
}

TEST(Shell, QuitFromTheFirstMenuPrintsTheExitTextAndSaves) {
    auto run = run_game_script(quit);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string(exit_text_detail::plain));
    EXPECT_EQ(run.err, "");
    ASSERT_GE(run.trace.size(), 2u);
    EXPECT_EQ(trace_events(run).back(), "exit 0");
    EXPECT_EQ(trace_events(run, "mode").back(), "mode text");
    std::string saved = save_file(run);
    ASSERT_EQ(saved.size(), 2192u);
    EXPECT_EQ(saved.substr(0, 7), std::string("no one\0", 7));
    EXPECT_EQ(saved.substr(2160, 8), std::string("\0\0\0\0\x02\0\0\0", 8));
}

// The driver keeps the pointer inside x 0-639 and y 0-199: pushed past the
// bottom right corner it stands on the last column and row, which lie inside
// the quit corner (x 544-640, y 185-200, borders excluded).
TEST(Shell, APointerPastTheCornerStaysOnTheLastColumnAndRow) {
    auto run = run_game_script(at(menu_ms, "click 700 260"), {{"--record", "record.txt"}});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(read_file_bytes(run.dir + "/record.txt").find(" move 639 199\n"), std::string::npos);
}

TEST(Shell, OpeningScreensThenTheFirstMenu) {
    auto run = run_game_script(at(7000, "shot title") + at(11000, "shot credits") + at(menu_ms, "shot menu") + quit);
    expect_shot(run, "title", archive_picture("title.lbm"));
    expect_shot(run, "credits", archive_picture("credits.lbm"));
    expect_shot(run, "menu", archive_picture("choose.lbm"));
    // The pointer shows first with the menu, and no tone sounds with sounds off.
    EXPECT_TRUE(trace_events(run, "tone").empty());
    EXPECT_EQ(trace_events(run, "pointer")[0], "pointer shown");
}

TEST(Shell, AButtonHeldAtTheLogoCutsTheFadeButNotThePauses) {
    auto run =
        run_game_script(at(0, "down left") + at(100, "up left") + at(500, "shot white") + at(3000, "shot title") +
                        at(6000, "shot credits") + at(9000, "shot menu") + at(10000, "click 600 195"));
    picture logo = archive_picture("orsid.lbm");
    shot white;
    ASSERT_TRUE(read_shot(run.dir + "/shots/white.png", white));
    EXPECT_TRUE(white.pixels == logo.pixels);
    for (int i = 3; i < 768; ++i) ASSERT_EQ(white.palette[i], 255);
    EXPECT_EQ(white.palette[0] + white.palette[1] + white.palette[2], 0);
    expect_shot(run, "title", archive_picture("title.lbm"));
    expect_shot(run, "credits", archive_picture("credits.lbm"));
    expect_shot(run, "menu", archive_picture("choose.lbm"));
    EXPECT_EQ(run.status, 0);
}

TEST(Shell, BordersDecorationAndFamilyMenusWithoutAWayBack) {
    int t = menu_ms;
    std::string script = at(t, "click 24 50") +                                       // on region 0's left border
                         at(t + 500, "click 246 50") +                                // its right border
                         at(t + 1000, "click 600 5") +                                // the decoration strip
                         at(t + 1500, "click 300 88") +                               // between regions
                         at(t + 2000, "shot still") + at(t + 2500, "click 100 40") +  // the pattern family
                         at(t + 3000, "click 600 195") +                              // where quit was: nothing here
                         at(t + 3500, "click 104 30") +                               // a border of its first kind
                         at(t + 4000, "shot family");
    auto run = run_game_script(script, {{"--limit", std::to_string(t + 6000)}});
    expect_shot(run, "still", archive_picture("choose.lbm"));
    expect_shot(run, "family", archive_picture("pattern.lbm"));
    EXPECT_EQ(run.status, 124);  // still waiting for a kind when the limit came
}

TEST(Shell, HelpClosesOnAHeldButtonAndStaysForAShortClick) {
    int t = menu_ms;
    // Held over the picture's display: help closes at once and the menu is back.
    auto held = run_game_script(at(t, "move 30 6") + at(t, "down left") + at(t + 1000, "shot menu") +
                                at(t + 1500, "up left") + at(t + 2000, "click 600 195"));
    expect_shot(held, "menu", archive_picture("choose.lbm"));
    EXPECT_EQ(held.status, 0);
    // A short click is over before help shows: help stays until the next click.
    auto brief = run_game_script(at(t, "click 30 6") + at(t + 1000, "shot help") + at(t + 1500, "click 300 100") +
                                 at(t + 2000, "shot menu") + at(t + 2500, "click 600 195"));
    expect_shot(brief, "help", archive_picture("help.lbm"));
    expect_shot(brief, "menu", archive_picture("choose.lbm"));
    EXPECT_EQ(brief.status, 0);
}

TEST(Shell, OptionsCycleInPlaceBeepAndReachTheSaveFile) {
    int t = menu_ms;
    std::string script = at(t, "click 50 193") + at(t + 500, "shot start") + at(t + 1000, "click 100 84") +
                         at(t + 1500, "shot medium") + at(t + 2000, "click 100 84") + at(t + 2500, "shot hard") +
                         at(t + 3000, "click 100 84") + at(t + 3500, "shot easy") +
                         at(t + 4000, "click 100 60") +                                 // sounds on: beeps
                         at(t + 4500, "click 100 110") +                                // timer off: beeps
                         at(t + 5000, "click 100 140") +                                // an empty row
                         at(t + 5500, "shot changed") + at(t + 6000, "click 100 60") +  // sounds off: silent
                         at(t + 6500, "click 100 60") +                                 // on again: beeps
                         at(t + 7000, "click 100 188") +                                // done: beeps
                         at(t + 7500, "shot menu") + at(t + 8000, "click 600 195");
    auto run = run_game_script(script);
    expect_shot(run, "start", options_picture("off", "easy", "on"));
    expect_shot(run, "medium", options_picture("off", "medium", "on"));
    expect_shot(run, "hard", options_picture("off", "hard", "on"));
    expect_shot(run, "easy", options_picture("off", "easy", "on"));
    expect_shot(run, "changed", options_picture("on", "easy", "off"));
    expect_shot(run, "menu", archive_picture("choose.lbm"));
    // Four beeps of 200 ms: sounds on, timer, sounds on again, done.
    std::vector<std::string> tones;
    std::vector<double> times;
    for (const auto &line : run.trace)
        if (line.find(" tone") != std::string::npos) {
            tones.push_back(line.substr(line.find(' ') + 1));
            times.push_back(trace_time(line));
        }
    ASSERT_EQ(tones.size(), 8u);
    for (size_t i = 0; i < tones.size(); i += 2) {
        EXPECT_EQ(tones[i], "tone 200");
        EXPECT_EQ(tones[i + 1], "tone off");
        EXPECT_DOUBLE_EQ(times[i + 1] - times[i], 200.0);
    }
    std::string saved = save_file(run);
    ASSERT_EQ(saved.size(), 2192u);
    EXPECT_EQ(saved.substr(2160, 8), std::string("\x01\0\0\0\x02\0\0\0", 8));  // sounds on, easy
}

TEST(Shell, TheTimerIsNeverSavedButSoundsAndDifficultyAre) {
    int t = menu_ms;
    std::string dir = fresh_run_dir();
    run_in(dir, at(t, "click 50 193") + at(t + 500, "click 100 84") + at(t + 1000, "click 100 110") +
                    at(t + 1500, "click 100 60") + at(t + 2500, "click 100 188") + at(t + 3500, "click 600 195"));
    auto second = run_in(dir, at(t, "click 50 193") + at(t + 1000, "shot options") + at(t + 1500, "click 100 188") +
                                  at(t + 2500, "click 600 195"));
    expect_shot(second, "options", options_picture("on", "medium", "on"));
}
