// Damaged and crafted files in the game's folder, through the runner: each
// run ends by itself, either with the game's own message or as a normal game
// quit from the first menu, and a save file written at the end is sane.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ending/exit_text.h"
#include "pictures/archive.h"
#include "support/bytes.h"
#include "support/runner.h"
#include "support/script.h"

namespace fs = std::filesystem;

namespace {

// The line after a missing data file's message: the runner reads them in
// the current folder and names it.
std::string looked_in(const std::string &dir) {
    return "Looked in the current folder (" + fs::canonical(dir).string() + ")\n";
}

}  // namespace

namespace {

// The first menu is up (checked with a shot), then its quit region.
const std::string quit_at_menu = at(menu_ms, "shot menu") + at(menu_ms + 200, "click 600 195");
// A kind from a family menu: its score table, a board, a press, then Esc.
// The key waits in the keyboard until a board reads it; the later clicks
// pass the pause after a board that a press happened to solve.
std::string play_then_escape(const std::string &family = "click 400 40") {
    // Esc comes after the clicks: a board that started solved (damaged
    // shapes) passes to the next one, and a key typed before a board starts
    // does not act on it.
    return at(menu_ms, family) + at(15000, "click 140 30") + at(15500, "shot table") + at(16000, "click 10 10") +
           at(17000, "click 300 100") + at(18500, "click 320 120") + at(19500, "click 320 120") +
           at(20500, "click 320 120") + at(21500, "key 27");
}

struct archive_entry {
    std::string name;  // as the 12-byte field holds it, up to the zero
    std::string data;
};

// The real archive, walked: a 12-byte name, a length, the data.
std::vector<archive_entry> real_archive() {
    std::string bytes = read_file_bytes(data_file("pelmorix.img"));
    std::vector<archive_entry> entries;
    for (size_t at = 0; at + 16 <= bytes.size();) {
        int32_t length = 0;
        std::memcpy(&length, bytes.data() + at + 12, 4);
        entries.push_back({std::string(bytes.c_str() + at), bytes.substr(at + 16, static_cast<size_t>(length))});
        at += 16 + static_cast<size_t>(length);
    }
    return entries;
}

std::string join(const std::vector<archive_entry> &entries) {
    std::string bytes;
    for (const auto &e : entries)
        bytes += e.name + std::string(12 - e.name.size(), '\0') + le32(static_cast<int32_t>(e.data.size())) + e.data;
    return bytes;
}

// Takes the named entry out of the list and returns it.
archive_entry take(std::vector<archive_entry> &entries, const std::string &name) {
    for (auto e = entries.begin(); e != entries.end(); ++e)
        if (e->name == name) {
            archive_entry taken = *e;
            entries.erase(e);
            return taken;
        }
    ADD_FAILURE() << name << " is not in the archive";
    return {};
}

// Where a picture's packed pixels start in its data.
size_t pixels_start(const std::string &data) {
    size_t body = data.find("BODY", data.find("CMAP"));
    EXPECT_NE(body, std::string::npos);
    return body + 8;
}

// 2192 bytes, every name ending inside its field, a difficulty of 0-2.
void expect_sane_save(const std::string &dir) {
    std::string saved = read_file_bytes(dir + "/pelmorix.dat");
    ASSERT_EQ(saved.size(), 2192u);
    for (int i = 0; i < 135; ++i) EXPECT_NE(saved.substr(16 * i, 12).find('\0'), std::string::npos) << "name " << i;
    EXPECT_NE(saved.substr(2180, 12).find('\0'), std::string::npos) << "player name";
    int32_t difficulty = 0;
    std::memcpy(&difficulty, saved.data() + 2164, 4);
    EXPECT_TRUE(difficulty >= 0 && difficulty <= 2) << difficulty;
}

// The end of a normal game: the exit text, status 0, a sane save file.
void expect_normal_end(const run_result &run) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(exit_text_detail::plain));
    EXPECT_EQ(trace_events(run).back(), "exit 0");
    expect_sane_save(run.dir);
}

run_result run_with_archive(const std::string &archive, const std::string &script) {
    std::string dir = fresh_run_dir();
    write_file_bytes(dir + "/pelmorix.img", archive);
    return run_in(dir, script);
}

}  // namespace

// Every fatal end has status 1. One at start-up writes nothing; one after
// the first menu has come keeps the session's scores first.
TEST(HardeningFiles, FatalArchiveDamageEndsWithTheMessageAndStatusOne) {
    auto entries = real_archive();
    std::string negative_first = join(entries);
    std::memcpy(negative_first.data() + 12, le32(-5).data(), 4);  // the logo itself is found before its length counts

    auto no_glyphs = entries;
    take(no_glyphs, "misc.lbm");
    auto no_table = entries;
    take(no_table, "high.lbm");

    // Colours and then the end of the file: no BODY follows them anywhere.
    auto no_pixels = entries;
    archive_entry credits = take(no_pixels, "credits.lbm");
    credits.data.resize(credits.data.find("CMAP") + 8 + 768);
    ASSERT_EQ(credits.data.find("BODY"), std::string::npos);
    no_pixels.push_back(credits);

    const std::vector<std::string> graphics_then_text = {"mode graphics", "mode text"};
    struct {
        const char *what;
        std::string archive, script, out;
        std::vector<std::string> modes;
        bool saves;
    } cases[] = {
        {"first entry with a negative length", negative_first, quit_at_menu, "Corrupted pelmorix.img file\n",
         graphics_then_text, false},
        {"glyph sheet missing", join(no_glyphs), quit_at_menu, "Corrupted pelmorix.img file\n", graphics_then_text,
         false},
        {"score table picture missing", join(no_table), play_then_escape(), "Corrupted pelmorix.img file\n",
         graphics_then_text, true},
        // Printed over the picture screen: the display never goes back to text.
        {"colours without pixels", join(no_pixels), quit_at_menu, "Nonstandard format\n", {"mode graphics"}, false},
    };
    for (const auto &c : cases) {
        std::string dir = fresh_run_dir();
        write_file_bytes(dir + "/pelmorix.img", c.archive);
        auto run = run_in(dir, c.script);
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        EXPECT_EQ(trace_events(run, "mode"), c.modes) << c.what;
        ASSERT_FALSE(run.trace.empty()) << c.what;
        EXPECT_EQ(trace_events(run).back(), "exit 1") << c.what;
        EXPECT_EQ(file_exists(dir + "/pelmorix.dat"), c.saves) << c.what;
        if (c.saves) expect_sane_save(dir);
    }
}

TEST(HardeningFiles, PixelsThatStopAtTheEndOfTheFileShowWhatTheyHold) {
    auto entries = real_archive();
    archive_entry title = take(entries, "title.lbm");
    size_t start = pixels_start(title.data);
    title.data.resize(start + (title.data.size() - start) / 2);
    entries.push_back(title);  // last, so that the file ends inside its pixels

    auto run = run_with_archive(join(entries), at(7000, "shot title") + quit_at_menu);
    expect_normal_end(run);
    EXPECT_EQ(shot_pixels(run, "menu"), archive_pixels("choose.lbm"));
    std::vector<uint8_t> shown = shot_pixels(run, "title"), whole = archive_pixels("title.lbm");
    ASSERT_EQ(shown.size(), 64000u);
    size_t kept = 0;
    while (kept < shown.size() && shown[kept] == whole[kept]) ++kept;
    EXPECT_GT(kept, 1000u);
    EXPECT_LT(kept, 64000u);
    for (size_t i = kept; i < shown.size(); ++i) ASSERT_EQ(shown[i], 0) << "pixel " << i << " after the cut";
}

TEST(HardeningFiles, ARunPastTheLastPixelIsCutThere) {
    // 499 runs of 128, then 100 of colour 2, then a literal of 128 bytes of
    // which 28 still fit; the runs after it are never used.
    std::string packed;
    for (int i = 0; i < 499; ++i) packed += "\x81\x01";
    packed += std::string{static_cast<char>(257 - 100), '\x02', '\x7f'};
    for (int i = 0; i < 128; ++i) packed += static_cast<char>(3 + i);
    packed += "\x81\x09\x81\x09";

    auto entries = real_archive();
    for (auto &e : entries)
        if (e.name == "title.lbm") e.data = e.data.substr(0, pixels_start(e.data)) + packed;

    auto run = run_with_archive(join(entries), at(7000, "shot title") + quit_at_menu);
    expect_normal_end(run);
    EXPECT_EQ(shot_pixels(run, "menu"), archive_pixels("choose.lbm"));
    std::vector<uint8_t> expected(64000, 1);
    for (int i = 63872; i < 63972; ++i) expected[i] = 2;
    for (int i = 63972; i < 64000; ++i) expected[i] = static_cast<uint8_t>(3 + i - 63972);
    EXPECT_EQ(shot_pixels(run, "title"), expected);
}

TEST(HardeningFiles, DamagedSaveFilesGiveAGameAndASaneFile) {
    std::string played;  // every name and the player's without a zero, difficulty 7
    for (int i = 0; i < 135; ++i) {
        for (int k = 0; k < 12; ++k) played += static_cast<char>(1 + (i * 12 + k) % 255);
        played += le32(i % 2 ? -70000 * i : 1000 * i);
    }
    played += le32(1) + le32(7) + le32(-1) + le32(0x12345678) + le32(1) + std::string(12, 'x');
    ASSERT_EQ(played.size(), 2192u);

    std::string saved;
    for (const std::string &save : {std::string(1000, '\xff'), played}) {
        std::string dir = fresh_run_dir(std::to_string(save.size()));
        write_file_bytes(dir + "/pelmorix.dat", save);
        // Both go through the score table, where the names are drawn.
        auto run = run_in(dir, play_then_escape());
        SCOPED_TRACE(save.size());
        expect_normal_end(run);
        EXPECT_TRUE(file_exists(dir + "/shots/table.png"));
        saved = read_file_bytes(dir + "/pelmorix.dat");
    }
    // Names kept to their first 11 characters, the rest of the file as read.
    ASSERT_EQ(saved.size(), 2192u);
    EXPECT_EQ(saved.substr(0, 11), played.substr(0, 11));
    EXPECT_EQ(saved.substr(12, 4), played.substr(12, 4));
    EXPECT_EQ(saved.substr(2160, 4), le32(1));
    EXPECT_EQ(saved.substr(2164, 4), le32(2));  // easy instead of 7
    EXPECT_EQ(saved.substr(2168, 8), le32(-1) + le32(0x5678));
    EXPECT_EQ(saved.substr(2180, 11), std::string(11, 'x'));
}

TEST(HardeningFiles, AShapeFileOf1000BytesStillPlays) {
    std::string dir = fresh_run_dir();
    write_file_bytes(dir + "/pelmorix.pcs", read_file_bytes(data_file("pelmorix.pcs")).substr(0, 1000));
    // The clear family's first kind, and the pattern family's, which uses
    // shapes the file still holds.
    for (const std::string &script : {play_then_escape(), play_then_escape("click 100 40")}) {
        auto run = run_in(dir, script, {.copy_pcs = false});
        expect_normal_end(run);
    }
}

// A folder is a file that cannot be opened: it holds no archive and no
// shapes (read as empty, every board would start solved), and no scores.
TEST(HardeningFiles, FoldersInPlaceOfTheFiles) {
    std::string archive = fresh_run_dir("img");
    fs::create_directory(archive + "/pelmorix.img");
    auto run = run_in(archive, quit_at_menu, {.copy_img = false});
    EXPECT_EQ(run.out, "Unable to open file pelmorix.img\n" + looked_in(archive));
    EXPECT_EQ(run.status, 1);

    std::string shapes = fresh_run_dir("pcs");
    fs::create_directory(shapes + "/pelmorix.pcs");
    run = run_in(shapes, play_then_escape(), {.copy_pcs = false});
    EXPECT_EQ(run.out, "Unable to open pelmorix.pcs\n" + looked_in(shapes));
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(file_exists(shapes + "/pelmorix.dat"));

    // The defaults are played with, and the folder is left as it is.
    std::string save = fresh_run_dir("dat");
    fs::create_directories(save + "/pelmorix.dat/inside");
    run = run_in(save, quit_at_menu);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string(exit_text_detail::plain));
    EXPECT_EQ(run.err, "pelmorix: pelmorix.dat cannot be read: the scores will not be saved\n");
    EXPECT_TRUE(fs::is_directory(save + "/pelmorix.dat/inside"));
}

TEST(HardeningFiles, PicturesOfNoiseStillPlay) {
    // Every entry a well-formed picture of random colours and pixels: the
    // menus, the lettering, the unit sprites and the pick buffer all come
    // from noise, and nothing may go astray.
    std::mt19937 noise(5);
    auto random_bytes = [&](size_t n) {
        std::string s(n, '\0');
        for (char &c : s) c = static_cast<char>(noise() & 255);
        return s;
    };
    auto entries = real_archive();
    for (auto &e : entries) {
        std::string packed;
        for (int run = 0; run < 500; ++run) packed += '\x7f' + random_bytes(128);
        e.data =
            "FORMCMAP" + le32(768) + random_bytes(768) + "BODY" + le32(static_cast<int32_t>(packed.size())) + packed;
    }
    std::string cube_board = at(menu_ms, "click 330 130") + at(15000, "click 196 30") + at(16000, "click 10 10") +
                             at(17000, "click 300 100") + at(17100, "key 27") + at(18500, "click 320 120") +
                             at(19500, "click 320 120");
    for (const std::string &script : {play_then_escape(), play_then_escape("click 100 40"), cube_board}) {
        auto run = run_with_archive(join(entries), script);
        expect_normal_end(run);
    }
}

TEST(HardeningFiles, PipesAndDevicesInPlaceOfTheFilesCannotHoldTheGame) {
    // Reading a pipe would wait for a writer, and a device like /dev/zero
    // never ends: both count as files that cannot be opened.
    struct {
        const char *name;
        std::string out;
        int status;
    } cases[] = {
        {"pelmorix.img", "Unable to open file pelmorix.img\n", 1},
        {"pelmorix.pcs", "Unable to open pelmorix.pcs\n", 1},
        {"pelmorix.dat", std::string(exit_text_detail::plain), 0},
    };
    int number = 0;
    for (const auto &c : cases) {
        for (bool pipe : {true, false}) {
            std::string dir = fresh_run_dir(std::to_string(number++));
            std::string path = dir + "/" + c.name;
            if (pipe)
                ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
            else
                fs::create_symlink("/dev/zero", path);
            auto run = run_in(dir, quit_at_menu, {.copy_img = c.name[9] != 'i', .copy_pcs = c.name[9] != 'p'});
            EXPECT_EQ(run.out, c.out + (c.status ? looked_in(dir) : ""))
                << c.name << (pipe ? " as a pipe" : " as /dev/zero");
            EXPECT_EQ(run.status, c.status) << c.name;
            // Neither is replaced by a save.
            auto type = fs::symlink_status(path).type();
            EXPECT_EQ(type, pipe ? fs::file_type::fifo : fs::file_type::symlink) << c.name;
        }
    }
}
