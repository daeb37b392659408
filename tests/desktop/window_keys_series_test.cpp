// A whole classic series on the desktop without the mouse, once with keys
// typed into the window and once with a virtual game controller: the arrows
// and Enter through the menus and the table, two boards undone, the series
// ended, a name, the quit choice. The game's record of it plays back in the
// runner to the same save file and the same last screen.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "input/pointer_keys.h"
#include "own_display.h"
#include "session_support.h"
#include "shell/menus_test_seam.h"
#include "support/bytes.h"
#include "support/flat_replay.h"
#include "support/runner.h"
#include "virtual_pc.h"

using namespace std::chrono_literals;

namespace {

using place = std::pair<int16_t, int16_t>;  // the pointer, in mouse units

place centre_of(const region &r) {
    return {static_cast<int16_t>((r.x1 + r.x2) / 2), static_cast<int16_t>((r.y1 + r.y2) / 2)};
}

place centre_of(const flat_board_record &b, int col, int row) {
    return {static_cast<int16_t>(2 * (b.left + col * b.cell_w + b.cell_w / 2)),
            static_cast<int16_t>(b.top + row * b.cell_h + b.cell_h / 2)};
}

// What the arrows aim at on a screen, as the game sets it.
pointer_aim menu_aim(const region *table, int16_t n, uint16_t dead) {
    aim_at_regions(table, n, dead);
    return key_aim;
}

pointer_aim board_aim(const flat_board_record &b) {
    aim_at_grid(b.left, b.top, b.cell_w, b.cell_h, b.cols, b.rows);
    return key_aim;
}

// The fewest arrows from one place to another, each going where the game's
// own rule takes it; empty when none lead there.
std::vector<int16_t> route(const pointer_aim &aim, place from, place to) {
    std::map<place, std::vector<int16_t>> way{{from, {}}};
    std::deque<place> next{from};
    while (!next.empty()) {
        place p = next.front();
        next.pop_front();
        if (p == to) return way[p];
        for (int16_t scan : {scan_up, scan_down, scan_left, scan_right}) {
            place q;
            if (!arrow_target(&aim, scan, p.first, p.second, &q.first, &q.second) || way.count(q)) continue;
            way[q] = way[p];
            way[q].push_back(scan);
            next.push_back(q);
        }
    }
    return {};
}

class KeysAlone : public WindowAmongOthers {
protected:
    // The game (or its pad build, the pad plugged in) at its first menu,
    // telling its clock on its standard error, its window in front.
    void start(bool with_pad) {
        by_pad = with_pad;
        // The host's pointer away from where the window opens, so that only
        // the keys move the game's.
        ASSERT_EQ(std::system("xdotool mousemove 1279 1023"), 0);
        setenv("PELMORIX_TIMING", "1", 1);
        start_in_menu(with_pad);
        unsetenv("PELMORIX_TIMING");
        if (HasFatalFailure()) return;
        // Keys and pad events go to the window that has the focus.
        ASSERT_EQ(std::system(("xdotool windowactivate --sync " + window).c_str()), 0);
        if (with_pad) step(pad, "attach", 0ms);
    }

    std::string record() const { return dir + "/record.txt"; }

    // One key: an arrow by its scan code, Enter (13), or a letter. It
    // returns once the record holds it, which the game writes as soon as its
    // window has the key.
    void press(int code) {
        size_t before = recorded_keys(record()).size();
        auto taken = [&](std::chrono::milliseconds limit) {
            for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
                if (recorded_keys(record()).size() > before) return true;
                std::this_thread::sleep_for(10ms);
            }
            return false;
        };
        if (!by_pad) {
            const std::map<int, std::string> names = {
                {scan_up, "Up"}, {scan_down, "Down"}, {scan_left, "Left"}, {scan_right, "Right"}, {13, "Return"}};
            std::string name = names.count(code) ? names.at(code) : std::string(1, static_cast<char>(code));
            ASSERT_EQ(std::system(("xdotool key " + name).c_str()), 0);
            ASSERT_TRUE(taken(10s)) << "the game never had the key " << name;
            return;
        }
        const std::map<int, std::string> controls = {
            {scan_up, "dpup"}, {scan_down, "dpdown"}, {scan_left, "dpleft"}, {scan_right, "dpright"}, {13, "a"},
            {'q', "b"}};
        ASSERT_TRUE(controls.count(code)) << "no control of the pad types " << code;
        const std::string &control = controls.at(code);
        // Held well short of the repeat's 400 ms (a repeat that comes all
        // the same is in the record, and follow() takes it), and let go as
        // long, so that the window sees the release before the next press.
        // A press and its release that both fall between two looks of the
        // window at the pad leave nothing: pressed again then.
        for (int attempt = 0; attempt < 5; ++attempt) {
            step(pad, "button " + control + " 1", 80ms);
            step(pad, "button " + control + " 0", 80ms);
            if (taken(2s)) return;
        }
        FAIL() << "the pad's " << control << " never reached the game";
    }

    // Where the game's pointer is: its record's mouse moves, and its arrows
    // each taken as the game takes them on the screen aimed at now.
    void follow() {
        std::string text = file_text(record());
        text.erase(text.rfind('\n') + 1);  // a line still being written
        std::istringstream in(text);
        size_t n = 0;
        for (std::string line; std::getline(in, line); ++n) {
            if (n < followed) continue;
            std::istringstream words(line);
            std::string at, ms, event;
            int a = 0, b = 0;
            if (!(words >> at >> ms >> event) || at != "at") continue;
            if (event == "move" && words >> a >> b) {
                pointer = {static_cast<int16_t>(a), static_cast<int16_t>(b)};
            } else if (event == "key" && words >> a >> b && a == 0) {
                place to;
                if (arrow_target(&aim, static_cast<int16_t>(b), pointer.first, pointer.second, &to.first, &to.second))
                    pointer = to;
            }
        }
        followed = n;
    }

    // Arrows, one at a time, until the pointer is there: each next one from
    // where the last ones really took it.
    void walk_to(place to) {
        for (int steps = 0; steps < 100; ++steps) {
            follow();
            if (pointer == to) return;
            std::vector<int16_t> way = route(aim, pointer, to);
            ASSERT_FALSE(way.empty()) << "no arrows lead from " << pointer.first << "," << pointer.second << " to "
                                      << to.first << "," << to.second;
            ASSERT_NO_FATAL_FAILURE(press(way.front()));
        }
        FAIL() << "the arrows never reached " << to.first << "," << to.second;
    }

    // The game at rest as the runner's is after_ms past the record's last
    // event: the next key then meets the same wait in both, not the fade or
    // the pulse before it.
    void settle(int after_ms) {
        ASSERT_TRUE(wait_for_game_time(dir + "/stderr.txt", last_event_ms(record()) + after_ms))
            << "the game told no time";
        ASSERT_LT(wait_for_picture(window, dir, replayed_screen(record(), after_ms), 0, 30s, shot), 300)
            << "the window is not where the runner is, " << after_ms << " ms after the record's last event";
    }

    void undo(const replayed_board &board) {
        aim = board_aim(board.board);
        for (auto [col, row] : board.undo) {
            ASSERT_NO_FATAL_FAILURE(walk_to(centre_of(board.board, col, row)));
            ASSERT_NO_FATAL_FAILURE(press(13));
        }
    }

    // The first menu to the classic kind's first board, both boards the
    // game will set up from the clock it started at lit, then the third
    // board up; ends() finishes the series from there.
    void two_boards() {
        vpc_start({}, {});
        ASSERT_EQ(read_shape_file(data_file("pelmorix.pcs").c_str()), 0);
        uint32_t clock = recorded_clock(record());
        ASSERT_NE(clock, 0u) << file_text(record());
        seed_random(static_cast<uint16_t>(clock & 0xffff));
        difficulty = 2;
        replayed_board first = replay_board(5, 0), second = replay_board(5, 1);

        aim = menu_aim(choose_regions, 7, choose_dead_regions);
        ASSERT_NO_FATAL_FAILURE(walk_to(centre_of(choose_regions[1])));  // the clear family
        ASSERT_NO_FATAL_FAILURE(press(13));
        ASSERT_LT(wait_for_picture(window, dir, decode("clear.lbm"), 0, 20s, shot), 300) << "no clear family";
        aim = menu_aim(clear_regions, 5, 0);
        ASSERT_NO_FATAL_FAILURE(walk_to(centre_of(clear_regions[0])));  // its first kind: the table
        ASSERT_NO_FATAL_FAILURE(press(13));
        ASSERT_NO_FATAL_FAILURE(settle(1500));
        ASSERT_NO_FATAL_FAILURE(press(13));  // past the table
        for (const replayed_board *board : {&first, &second}) {
            ASSERT_NO_FATAL_FAILURE(settle(1500));  // the board takes keys
            ASSERT_NO_FATAL_FAILURE(undo(*board));
            ASSERT_NO_FATAL_FAILURE(settle(2000));  // lit, and its pulse over
            ASSERT_NO_FATAL_FAILURE(press(13));
        }
        ASSERT_NO_FATAL_FAILURE(settle(1500));
    }

    // From the first menu shown again: the quit choice, then the runner's
    // replay of the record.
    void quit_and_replay(const std::string &name) {
        ASSERT_LT(wait_for_picture(window, dir, decode("choose.lbm"), 0, 20s, shot), 300) << "no first menu";
        aim = menu_aim(choose_regions, 7, choose_dead_regions);
        ASSERT_NO_FATAL_FAILURE(walk_to(centre_of(choose_regions[4])));
        ASSERT_NO_FATAL_FAILURE(settle(500));
        window_shot last = shot;
        ASSERT_NO_FATAL_FAILURE(press(13));
        int status = wait_for_exit(game, 20s);
        game = -1;  // ended here
        ASSERT_EQ(status, 0) << file_text(dir + "/stderr.txt");

        std::string saved = read_file_bytes(dir + "/pelmorix.dat");
        ASSERT_EQ(saved.size(), 2192u);
        int best_easy = 5 * 9 + 2 * 3;
        EXPECT_EQ(std::string(saved.c_str() + 16 * best_easy), name);
        EXPECT_EQ(le32_at(saved, 16 * best_easy + 12), 1) << "two lit boards";

        replayed_session replayed = replay_session(record(), time_of_last(record(), "key 13"));
        ASSERT_EQ(replayed.status, 0) << replayed.err;
        EXPECT_TRUE(replayed.save == saved) << "the replay saved another file";
        EXPECT_LT(mismatches(last, replayed.screen), 300);
    }

    bool by_pad = false;
    pointer_aim aim = {};
    place pointer = {0, 0};
    size_t followed = 0;  // the record's lines taken into pointer
};

TEST_F(KeysAlone, KeysTypedIntoTheWindowPlayASeriesThatReplays) {
    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_NO_FATAL_FAILURE(two_boards());
    // The third board runs out of its 60 seconds: the countdown starts in
    // the clock second after the set-up, and the lost tones and a pause
    // follow.
    ASSERT_NO_FATAL_FAILURE(settle(64500));
    ASSERT_NO_FATAL_FAILURE(press(13));  // on the board as it stood
    ASSERT_LT(wait_for_picture(window, dir, decode("time.lbm"), 0, 20s, shot), 300) << "no time-up picture";
    ASSERT_NO_FATAL_FAILURE(settle(1500));
    ASSERT_NO_FATAL_FAILURE(press(13));  // the name entry
    ASSERT_NO_FATAL_FAILURE(settle(1500));
    for (char c : std::string("keys")) ASSERT_NO_FATAL_FAILURE(press(c));
    ASSERT_NO_FATAL_FAILURE(press(13));  // the table, then the first menu
    ASSERT_NO_FATAL_FAILURE(quit_and_replay("keys"));
}

TEST_F(KeysAlone, AVirtualPadPlaysASeriesThatReplays) {
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_NO_FATAL_FAILURE(two_boards());
    ASSERT_NO_FATAL_FAILURE(press('q'));  // B gives the third board up
    ASSERT_NO_FATAL_FAILURE(settle(1500));
    // The D-pad chooses the letters: Up types an "a", Right adds another,
    // Left takes it away again, Right adds it back and Down twice steps it
    // back past the space to "z"; A ends the name.
    // The pointer stays where it was.
    aim = {};
    aim.kind = aim_letters;
    for (int16_t arrow : {scan_up, scan_right, scan_left, scan_right, scan_down, scan_down})
        ASSERT_NO_FATAL_FAILURE(press(arrow));
    follow();
    ASSERT_NO_FATAL_FAILURE(press(13));
    ASSERT_NO_FATAL_FAILURE(quit_and_replay("az"));
}

}  // namespace
