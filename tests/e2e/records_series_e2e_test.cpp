// Series of boards through the runner: the score table before, the time-out
// clicks, the name entry and the saved table after.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "display/buffers.h"
#include "display/lettering.h"
#include "display/palette.h"
#include "flat/board.h"
#include "flat/flat_play.h"
#include "flat/press.h"
#include "flat/shapes.h"
#include "input/mouse.h"
#include "pictures/archive.h"
#include "platform/pc.h"
#include "state/game_state.h"
#include "state/random.h"
#include "support/runner.h"
#include "support/script.h"
#include "virtual_pc.h"

namespace {

constexpr uint32_t clock_at_zero = 1000000;

// Menu clicks: the clear family and its first kind (5), the threed family and
// its first kind (10), the options rows, quit.
const std::string clear_family = "click 400 40";
const std::string first_clear_kind = "click 140 30";
const std::string threed_family = "click 330 130";
const std::string first_threed_kind = "click 196 30";
const std::string timer_row = "click 200 110";
const std::string done_options = "click 200 188";
const std::string options = "click 50 193";
const std::string quit = "click 600 195";

// A save file as the game writes it with every default, and its fields.
std::string default_save() {
    std::string bytes(2192, '\0');
    for (int i = 0; i < 135; ++i) std::memcpy(&bytes[16 * i], "no one", 6);
    bytes[2164] = 2;  // difficulty: easy
    return bytes;
}

void set_entry(std::string &bytes, int i, const std::string &name, int32_t value) {
    std::memset(&bytes[16 * i], 0, 12);
    std::memcpy(&bytes[16 * i], name.data(), name.size());
    for (int b = 0; b < 4; ++b)
        bytes[16 * i + 12 + b] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * b)) & 255);
}

struct saved_entry {
    std::string name;
    int32_t value;
    bool operator==(const saved_entry &) const = default;
};

std::ostream &operator<<(std::ostream &out, const saved_entry &e) { return out << '"' << e.name << "\" " << e.value; }

saved_entry entry_of(const std::string &bytes, int i) {
    saved_entry e;
    e.name = std::string(bytes.c_str() + 16 * i);
    uint32_t v = 0;
    for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<uint8_t>(bytes[16 * i + 12 + b]);
    e.value = static_cast<int32_t>(v);
    return e;
}

int entry_index(int kind, int difficulty_group, int place) { return kind * 9 + difficulty_group * 3 + place; }

void load_glyphs() {
    ASSERT_EQ(read_picture(data_file("pelmorix.img").c_str(), "misc.lbm", glyph_sheet, glyph_palette), picture_ok);
}

// The score screen of a kind as it should look with these nine entries.
std::vector<uint8_t> score_screen(const std::string &save, int kind) {
    load_glyphs();
    std::vector<uint8_t> p = archive_pixels("high.lbm");
    draw_text("expert", 10, 30, p.data());
    draw_text("medium", 10, 78, p.data());
    draw_text("easy", 10, 126, p.data());
    const int16_t rows[9] = {42, 54, 66, 90, 102, 114, 138, 150, 162};
    for (int j = 0; j < 9; ++j) draw_number(entry_of(save, kind * 9 + j).value, 200, rows[j], p.data());
    for (int j = 0; j < 9; ++j) draw_text(entry_of(save, kind * 9 + j).name.c_str(), 60, rows[j], p.data());
    return p;
}

// The name entry screen with the text typed so far.
std::vector<uint8_t> name_entry_screen(const std::string &typed) {
    load_glyphs();
    std::vector<uint8_t> p = archive_pixels("enter.lbm");
    draw_text("you have a new high score", 20, 40, p.data());
    draw_text("please enter your name", 20, 70, p.data());
    if (!typed.empty()) std::memset(p.data() + 100 * 320, 0, 16 * 320);
    draw_text((typed + "_").c_str(), 20, 100, p.data());
    return p;
}

// The last event time of a trace line with the event, or -1.
double last_time_of(const run_result &run, const std::string &event) {
    double t = -1;
    for (const auto &line : run.trace)
        if (line.substr(line.find(' ') + 1) == event) t = trace_time(line);
    return t;
}

}  // namespace

namespace {

// Kind 5 on easy: the score table (shot at 15.5 s when asked), then a board
// set up at 16 s that runs out at 77 s (the clock second after, plus 60).
std::string to_first_clear_board(bool table_shot = false) {
    return at(menu_ms, clear_family) + at(15000, first_clear_kind) + (table_shot ? at(15500, "shot table") : "") +
           at(16000, "click 10 10");
}

}  // namespace

// A lost flat board: the falling tones and the pause, a first click on the
// board as it stood, a second on the time-up picture, then the name entry.
// The typed name is stored, saved, and shown by the next table of the kind.
TEST(records_series, lost_flat_board_asks_for_a_name_and_the_table_shows_it) {
    std::string save = default_save();
    save[2160] = 1;  // sounds on
    int first = entry_index(5, 2, 0);
    set_entry(save, first, "ann", 3);
    set_entry(save, first + 1, "bea", 0);
    set_entry(save, first + 2, "cid", -5);
    std::string dir = fresh_run_dir();
    write_file_bytes(dir + "/pelmorix.dat", save);
    std::string script = to_first_clear_board(true) + at(79900, "shot timed_out") + at(80000, "click 10 10") +
                         at(80500, "shot time_up") + at(81000, "click 10 10") + at(81500, "shot entry") +
                         at(82000, "text Zed 9x") + at(82500, "shot typed") + at(83000, "key 13") +
                         at(84000, clear_family) + at(85000, first_clear_kind) + at(85500, "shot table_again") +
                         at(86000, "click 10 10") + at(87000, "key 27");
    run_result run = run_in(dir, script);
    ASSERT_EQ(run.status, 0) << run.err;

    std::vector<uint8_t> time_up = archive_pixels("time.lbm");
    EXPECT_TRUE(shot_pixels(run, "table") == score_screen(save, 5));
    EXPECT_FALSE(shot_pixels(run, "timed_out") == time_up) << "the first click is taken on the board";
    EXPECT_TRUE(shot_pixels(run, "time_up") == time_up);
    EXPECT_TRUE(shot_pixels(run, "entry") == name_entry_screen(""));
    EXPECT_TRUE(shot_pixels(run, "typed") == name_entry_screen("zed x"));

    // The falling tones end before the pause and the clicks.
    double last_tone = last_time_of(run, "tone off");
    EXPECT_GT(last_tone, 77000);
    EXPECT_LT(last_tone, 80000 - 500);

    std::string expected = save;
    set_entry(expected, first + 2, "zed x", -1);
    expected[2176] = 1;  // name_entered
    std::memcpy(&expected[2180], "zed x", 5);
    std::string saved = read_file_bytes(dir + "/pelmorix.dat");
    EXPECT_EQ(entry_of(saved, first), (saved_entry{"ann", 3}));
    EXPECT_EQ(entry_of(saved, first + 1), (saved_entry{"bea", 0}));
    EXPECT_EQ(entry_of(saved, first + 2), (saved_entry{"zed x", -1}));
    EXPECT_TRUE(saved == expected) << "the rest of the save file changed";
    EXPECT_TRUE(shot_pixels(run, "table_again") == score_screen(expected, 5));
}

// A cube series takes both clicks on the time-up picture, which shows as
// soon as the pause is over.
TEST(records_series, lost_cube_board_shows_the_time_up_picture_before_the_clicks) {
    std::string save = default_save();
    int first = entry_index(10, 2, 0);
    set_entry(save, first, "ann", -5);
    set_entry(save, first + 1, "bea", -6);
    set_entry(save, first + 2, "cid", -7);
    std::string dir = fresh_run_dir();
    write_file_bytes(dir + "/pelmorix.dat", save);
    std::string script = at(menu_ms, threed_family) + at(15000, first_threed_kind) + at(16000, "click 10 10") +
                         at(79900, "shot first_wait") + at(80000, "click 10 10") + at(80500, "shot second_wait") +
                         at(81000, "click 10 10") + at(81500, "shot entry") + at(82000, "text cube") +
                         at(82500, "key 13") + at(84000, quit);
    run_result run = run_in(dir, script);
    ASSERT_EQ(run.status, 0) << run.err;

    std::vector<uint8_t> time_up = archive_pixels("time.lbm");
    EXPECT_TRUE(shot_pixels(run, "first_wait") == time_up);
    EXPECT_TRUE(shot_pixels(run, "second_wait") == time_up);
    EXPECT_TRUE(shot_pixels(run, "entry") == name_entry_screen(""));
    std::string saved = read_file_bytes(dir + "/pelmorix.dat");
    EXPECT_EQ(entry_of(saved, first), (saved_entry{"cube", -1}));
    EXPECT_EQ(entry_of(saved, first + 1), (saved_entry{"ann", -5}));
    EXPECT_EQ(entry_of(saved, first + 2), (saved_entry{"bea", -6}));
}

// Quitting a timed board skips the tones and the time-up picture but still
// offers the result; Enter at once stores an empty name and leaves
// name_entered alone.
TEST(records_series, quit_board_with_timer_on_still_records) {
    std::string save = default_save();
    save[2160] = 1;  // sounds on: the lost tones would show in the trace
    int first = entry_index(5, 2, 0);
    for (int p = 0; p < 3; ++p) set_entry(save, first + p, "old", -5);
    std::string dir = fresh_run_dir();
    write_file_bytes(dir + "/pelmorix.dat", save);
    std::string script =
        to_first_clear_board() + at(17000, "key 113") + at(17500, "shot entry") + at(18000, "key 13") + at(19000, quit);
    run_result run = run_in(dir, script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(shot_pixels(run, "entry") == name_entry_screen(""));
    EXPECT_TRUE(trace_events(run, "tone").empty());
    std::string saved = read_file_bytes(dir + "/pelmorix.dat");
    EXPECT_EQ(entry_of(saved, first), (saved_entry{"", -1}));
    EXPECT_EQ(entry_of(saved, first + 1), (saved_entry{"old", -5}));
    EXPECT_EQ(saved[2176], 0);
}

// A new entry and a changed option are saved as they happen, so a game
// stopped without its end (a tab closed, the process killed) keeps them.
TEST(records_series, a_new_entry_and_the_options_are_saved_before_the_end) {
    std::string save = default_save();
    int first = entry_index(5, 2, 0);
    for (int p = 0; p < 3; ++p) set_entry(save, first + p, "old", -5);
    // The board quit, a name typed; then the sounds switched on in the options.
    std::string script = to_first_clear_board() + at(17000, "key 113") + at(18000, "text kim") + at(18500, "key 13") +
                         at(20000, options) + at(21000, "click 200 58") + at(22000, done_options);
    struct stop {
        int ms;
        int sounds;
    };
    for (stop s : {stop{19500, 0}, stop{23000, 1}}) {
        SCOPED_TRACE("stopped at " + std::to_string(s.ms) + " ms");
        std::string dir = fresh_run_dir(std::to_string(s.ms));
        write_file_bytes(dir + "/pelmorix.dat", save);
        run_result run = run_in(dir, script, {.args = {"--limit", std::to_string(s.ms)}});
        EXPECT_EQ(run.status, 124) << run.err;
        std::string saved = read_file_bytes(dir + "/pelmorix.dat");
        ASSERT_EQ(saved.size(), 2192u);
        EXPECT_EQ(entry_of(saved, first), (saved_entry{"kim", -1}));
        EXPECT_EQ(entry_of(saved, first + 1), (saved_entry{"old", -5}));
        EXPECT_EQ(saved[2160], s.sounds);
    }
}

// With the timer off: no table before the board, no time drawn, no time-out
// however long the board lasts, and after "q" no name entry and no record.
TEST(records_series, timer_off_shows_no_table_no_time_but_the_presses_and_records_nothing) {
    std::string save = default_save();
    int first = entry_index(5, 2, 0);
    for (int p = 0; p < 3; ++p) set_entry(save, first + p, "old", -5);
    std::string dir = fresh_run_dir();
    write_file_bytes(dir + "/pelmorix.dat", save);
    std::string script = at(menu_ms, options) + at(15000, timer_row) + at(16000, done_options) +
                         at(17000, clear_family) + at(18000, first_clear_kind) + at(18500, "shot board") +
                         at(150000, "shot later") + at(151000, "key 81") + at(152000, "shot menu") + at(153000, quit);
    run_result run = run_in(dir, script);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> board = shot_pixels(run, "board");
    EXPECT_FALSE(board == archive_pixels("high.lbm"));
    // No time: its place counts the presses instead, none yet.
    load_glyphs();
    std::vector<uint8_t> none(64000, 0);
    draw_counter(0, 8, 10, none.data());
    for (int row = 10; row < 18; ++row)
        for (int col = 8; col < 34; ++col)
            EXPECT_EQ(board[row * 320 + col], none[row * 320 + col]) << "at " << col << ", " << row;
    EXPECT_TRUE(shot_pixels(run, "later") == board);
    EXPECT_TRUE(shot_pixels(run, "menu") == archive_pixels("choose.lbm"));
    EXPECT_TRUE(read_file_bytes(dir + "/pelmorix.dat") == save);
}

namespace {

// Where to click to solve the flat board just set up: the board of kinds 5-9
// on easy at levels 0 and 1 is scrambled by one press, which a press on the
// same cell undoes.
std::string solving_click() {
    if (flat_board_solved()) return "click 2 2";  // off the board: nothing to undo
    flat_board_record scrambled = flat_board;
    for (int16_t col = 0; col < flat_board.cols; ++col)
        for (int16_t row = 0; row < flat_board.rows; ++row) {
            if (flat_board.shape[col][row] == hole) continue;
            press_cell(col, row, flat_board.shape[col][row], 0);
            bool solved = flat_board_solved();
            flat_board = scrambled;
            if (!solved) continue;
            int x = flat_board.left + col * flat_board.cell_w + flat_board.cell_w / 2;
            int y = flat_board.top + row * flat_board.cell_h + flat_board.cell_h / 2;
            return "click " + std::to_string(2 * x) + " " + std::to_string(y);
        }
    ADD_FAILURE() << "no single press solves the board";
    return "click 2 2";
}

}  // namespace

// From the default table a series needs two solved boards (result 1) to
// enter it. The boards are replayed here from the seed the game takes from
// the clock at start-up, with sounds off so that nothing else draws numbers.
TEST(records_series, two_solved_boards_then_a_lost_one_take_the_first_place) {
    vpc_start({}, {});
    detect_mouse();
    ASSERT_EQ(read_shape_file(data_file("pelmorix.pcs").c_str()), 0);
    seed_random(static_cast<uint16_t>(clock_at_zero & 0xffff));
    current_kind = 5;
    difficulty = 2;
    timer_on = 1;
    std::string solve[2];
    for (int16_t l = 0; l < 2; ++l) {
        level = l;
        set_up_flat_board();
        solve[l] = solving_click();
    }

    // Board 1 is set up at the click at 19 s, board 2 at 22 s; board 2 runs
    // out at 83 s.
    std::string script = to_first_clear_board() + at(17000, solve[0]) + at(18500, "shot solved") +
                         at(19000, "click 10 10") + at(20000, solve[1]) + at(22000, "click 10 10") +
                         at(85000, "click 10 10") + at(86000, "click 10 10") + at(87000, "text ace") +
                         at(87500, "key 13") + at(89000, quit);
    run_result run = run_in(fresh_run_dir(), script);
    ASSERT_EQ(run.status, 0) << run.err;
    shot solved;
    ASSERT_TRUE(read_shot(run.dir + "/shots/solved.png", solved));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(solved.palette[3 * 15 + c], (60 * 255 + 31) / 63) << "the pulse's end";
    std::string saved = read_file_bytes(run.dir + "/pelmorix.dat");
    int first = entry_index(5, 2, 0);
    EXPECT_EQ(entry_of(saved, first), (saved_entry{"ace", 1}));
    EXPECT_EQ(entry_of(saved, first + 1), (saved_entry{"no one", 0}));
    EXPECT_EQ(entry_of(saved, first + 2), (saved_entry{"no one", 0}));
}

// A recorded score and the options are saved as soon as they are made, so a
// game that never reaches its end (stopped at the runner's limit, which ends
// the program on the spot) keeps them; the end then saves nothing twice.
TEST(records_series, scores_and_options_are_saved_as_soon_as_they_are_made) {
    std::string save = default_save();
    int first = entry_index(5, 2, 0);
    set_entry(save, first, "ann", 3);
    set_entry(save, first + 1, "bea", 0);
    set_entry(save, first + 2, "cid", -5);
    std::string expected = save;
    set_entry(expected, first + 2, "zed", -1);
    expected[2176] = 1;  // name_entered
    std::memcpy(&expected[2180], "zed", 3);
    std::string series = to_first_clear_board() + at(80000, "click 10 10") + at(81000, "click 10 10") +
                         at(82000, "text zed") + at(83000, "key 13");
    const std::string to_options = at(84000, options) + at(84500, "click 100 60") + at(85000, done_options);

    struct {
        const char *what;
        std::string script;
        int limit_ms;
        bool sounds_saved;
    } cases[] = {
        {"stopped after the name entry", series, 83900, false},
        {"stopped after the options", series + to_options, 86000, true},
        {"ended normally", series + to_options + at(86000, quit), 0, true},
    };
    for (const auto &c : cases) {
        std::string dir = fresh_run_dir(std::to_string(c.limit_ms));
        write_file_bytes(dir + "/pelmorix.dat", save);
        run_options limit;
        if (c.limit_ms) limit.args = {"--limit", std::to_string(c.limit_ms)};
        run_result run = run_in(dir, c.script, limit);
        EXPECT_EQ(run.status, c.limit_ms ? 124 : 0) << c.what;
        std::string wanted = expected;
        if (c.sounds_saved) wanted[2160] = 1;
        std::string saved = read_file_bytes(dir + "/pelmorix.dat");
        EXPECT_EQ(entry_of(saved, first + 2), (saved_entry{"zed", -1})) << c.what;
        EXPECT_TRUE(saved == wanted) << c.what;
    }
}

namespace {

// Two games in one folder, each quitting a timed board and so recording a
// score in its own group (a flat kind and a cube kind), then quitting the
// game: two saves each, close together.
struct sharing_game {
    const char *name;
    int group;
    std::string script;
};

std::vector<sharing_game> sharing_games() {
    auto record_then_quit = [](const char *name) {
        return at(17000, "key 113") + at(17500, std::string("text ") + name) + at(18000, "key 13") + at(19000, quit);
    };
    return {
        {"ann", entry_index(5, 2, 0), to_first_clear_board() + record_then_quit("ann")},
        {"bob", entry_index(10, 2, 0),
         at(menu_ms, threed_family) + at(15000, first_threed_kind) + at(16000, "click 10 10") +
             record_then_quit("bob")},
    };
}

std::string sharing_save() {
    std::string save = default_save();
    for (const auto &game : sharing_games())
        for (int p = 0; p < 3; ++p) set_entry(save, game.group + p, "old", -5 - p);
    return save;
}

// One trial: both games start within a few milliseconds; unless spared, one
// of them is killed at a random moment of its run. What the folder holds
// afterwards must be a whole file in which every group but the two is as it
// was, each of the two holds its game's score once or not at all, and a game
// that ended by itself has its score there.
void run_sharing_trial(int trial, std::mt19937 &random, int kill_window_us) {
    std::string dir = fresh_run_dir("trial" + std::to_string(trial));
    std::string save = sharing_save();
    write_file_bytes(dir + "/pelmorix.dat", save);
    auto games = sharing_games();
    pid_t pids[2];
    for (int g = 0; g < 2; ++g) {
        std::string own = dir + "/" + games[g].name;
        std::filesystem::create_directories(own);
        write_file_bytes(own + "/script.txt", games[g].script);
        // Both play in the folder of the save; each keeps its own output.
        std::filesystem::create_symlink("../pelmorix.dat", own + "/pelmorix.dat");
        for (const char *data : {"pelmorix.img", "pelmorix.pcs"})
            std::filesystem::create_symlink(data_file(data), own + "/" + data);
    }
    bool spare = trial % 4 == 0;
    int victim = static_cast<int>(random() % 2);
    pids[0] = spawn_runner(dir + "/" + games[0].name, {"--script", "script.txt"});
    usleep(static_cast<useconds_t>(random() % 4000));
    pids[1] = spawn_runner(dir + "/" + games[1].name, {"--script", "script.txt"});
    if (!spare) {
        usleep(static_cast<useconds_t>(random() % static_cast<uint32_t>(kill_window_us)));
        kill(pids[victim], SIGKILL);
    }
    int status[2] = {wait_runner(pids[0]), wait_runner(pids[1])};

    SCOPED_TRACE("trial " + std::to_string(trial) +
                 (spare ? ", none killed" : ", killed " + std::string(games[victim].name)));
    std::string saved = read_file_bytes(dir + "/pelmorix.dat");
    ASSERT_EQ(saved.size(), 2192u) << "the file is whole";
    for (int g = 0; g < 2; ++g) {
        int first = games[g].group;
        std::string group = saved.substr(16 * first, 48), before = save.substr(16 * first, 48);
        std::string with_score = before;
        set_entry(with_score, 2, entry_of(before, 1).name, entry_of(before, 1).value);
        set_entry(with_score, 1, entry_of(before, 0).name, entry_of(before, 0).value);
        set_entry(with_score, 0, games[g].name, -1);
        with_score.resize(48);
        bool ended_by_itself = status[g] == 0 && read_file_bytes(dir + "/" + games[g].name + "/stderr.txt").empty();
        if (ended_by_itself || spare)
            EXPECT_TRUE(group == with_score) << games[g].name << "'s score is lost (status " << status[g] << ")";
        else
            EXPECT_TRUE(group == with_score || group == before) << games[g].name << ": " << entry_of(saved, first);
        save.replace(16 * first, 48, group);  // checked: the rest must be as it was
    }
    EXPECT_TRUE(saved.substr(0, 2160) == save.substr(0, 2160)) << "another group changed";
}

}  // namespace

// The stress of two games in one folder. PELMORIX_SHARING_TRIALS asks for
// more trials than the few of a normal test run (tools/save_stress.sh).
TEST(records_series, two_games_in_one_folder_lose_no_score_when_one_is_killed) {
    const char *asked = std::getenv("PELMORIX_SHARING_TRIALS");
    int trials = asked ? std::atoi(asked) : 16;
    std::random_device seed;
    std::mt19937 random(seed());
    // How long a game runs here, for the moments a kill may fall at.
    auto started = std::chrono::steady_clock::now();
    run_sharing_trial(0, random, 1);
    auto one_run = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    int window = static_cast<int>(std::max<long>(one_run.count(), 1000));
    constexpr int at_once = 4;  // trials running side by side, in folders of their own
    for (int first = 1; first < trials && !HasFailure(); first += at_once) {
        std::vector<std::thread> running;
        std::vector<uint32_t> seeds;
        for (int t = first; t < std::min(trials, first + at_once); ++t)
            seeds.push_back(static_cast<uint32_t>(random()));
        for (size_t i = 0; i < seeds.size(); ++i)
            running.emplace_back([&, i] {
                std::mt19937 own(seeds[i]);
                run_sharing_trial(first + static_cast<int>(i), own, window);
            });
        for (auto &thread : running) thread.join();
    }
}
