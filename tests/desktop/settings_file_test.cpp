#include "settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string folder() {
    fs::path dir = fs::temp_directory_path() / ("pelmorix-settings-" + std::to_string(getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

std::string text_of(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void put(const std::string &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

TEST(settings_file, lines_are_read_and_every_wrong_one_is_named_once) {
    desktop_settings s;
    std::vector<std::string> complaints;
    read_settings_text(
        "# kept by the game\n\n volume = 40 \r\nspeaker=raw\ncontrast=high\nfullscreen=yes\n"
        "window=1024x768\n",
        s, complaints);
    EXPECT_TRUE(complaints.empty());
    EXPECT_EQ(s.volume, 40);
    EXPECT_FALSE(s.filtered);
    EXPECT_TRUE(s.high_contrast);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_EQ(s.window_w, 1024);
    EXPECT_EQ(s.window_h, 768);

    const struct {
        const char *line, *named;
    } wrong[] = {
        {"volume=101", "bad volume \"101\""},
        {"volume=-1", "bad volume \"-1\""},
        {"volume=", "bad volume \"\""},
        {"volume=5.5", "bad volume \"5.5\""},
        {"speaker=loud", "bad speaker"},
        {"contrast=yes", "bad contrast"},
        {"fullscreen=1", "bad fullscreen"},
        {"window=300x200", "bad window \"300x200\""},
        {"window=800", "bad window"},
        {"window=800x600x2", "bad window"},
        {"colour=red", "unknown key \"colour\""},
        {"just words", "is not key=value"},
    };
    for (const auto &w : wrong) {
        desktop_settings before;
        desktop_settings after;
        complaints.clear();
        read_settings_text(std::string("volume=30\n") + w.line + "\n", after, complaints);
        ASSERT_EQ(complaints.size(), 1u) << w.line;
        EXPECT_NE(complaints[0].find(w.named), std::string::npos) << complaints[0];
        EXPECT_NE(complaints[0].find("line 2"), std::string::npos) << complaints[0];
        EXPECT_EQ(complaints[0].find('\n'), std::string::npos);
        // The wrong line changes nothing; the good one before it counts.
        EXPECT_EQ(after.volume, 30) << w.line;
        EXPECT_EQ(after.window_w, before.window_w) << w.line;
        EXPECT_EQ(after.filtered, before.filtered) << w.line;
    }
}

TEST(settings_file, what_is_written_reads_back_the_same) {
    desktop_settings s;
    s.volume = 0;
    s.filtered = false;
    s.high_contrast = true;
    s.fullscreen = true;
    s.window_w = 1280;
    s.window_h = 720;
    desktop_settings back;
    std::vector<std::string> complaints;
    read_settings_text(settings_text(s), back, complaints);
    EXPECT_TRUE(complaints.empty());
    EXPECT_EQ(settings_text(back), settings_text(s));
    EXPECT_NE(settings_text(s).find("window=1280x720\n"), std::string::npos);
}

TEST(settings_file, what_is_not_a_settings_file_is_unreadable_and_left_alone) {
    std::string dir = folder();
    desktop_settings s;
    std::vector<std::string> complaints;
    std::string why;
    EXPECT_EQ(load_settings_file(dir + "/none.conf", s, complaints, &why), settings_missing);

    put(dir + "/pelmorix.dat", std::string(2192, '\0'));
    fs::create_symlink(dir + "/pelmorix.dat", dir + "/linked.conf");
    fs::create_directory(dir + "/folder.conf");
    put(dir + "/long.conf", std::string(5000, '#'));
    put(dir + "/good.conf", "volume=20\n");
    fs::create_symlink(dir + "/good.conf", dir + "/good-link.conf");
    for (const char *name : {"linked.conf", "folder.conf", "long.conf"}) {
        desktop_settings kept;
        kept.volume = 70;
        why.clear();
        EXPECT_EQ(load_settings_file(dir + "/" + name, kept, complaints, &why), settings_unreadable) << name;
        EXPECT_FALSE(why.empty()) << name;
        EXPECT_EQ(kept.volume, 70) << name;
    }
    EXPECT_TRUE(complaints.empty());
    EXPECT_EQ(load_settings_file(dir + "/good-link.conf", s, complaints, &why), settings_read);
    EXPECT_EQ(s.volume, 20);
    fs::remove_all(dir);
}

TEST(settings_file, written_beside_and_renamed_into_place) {
    std::string dir = folder();
    desktop_settings s;
    s.volume = 50;
    std::string why;
    // The folder is made when missing.
    std::string path = dir + "/config/pelmorix/pelmorix.conf";
    ASSERT_EQ(save_settings_file(path, s, &why), 0) << why;
    EXPECT_EQ(text_of(path), settings_text(s));
    s.volume = 60;
    ASSERT_EQ(save_settings_file(path, s, &why), 0) << why;
    EXPECT_EQ(text_of(path), settings_text(s));
    // Nothing is left beside it.
    int files = 0;
    for (const auto &entry : fs::directory_iterator(dir + "/config/pelmorix")) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);

    // A link leads to the file it names, which is replaced; the link stays.
    put(dir + "/real.conf", "volume=10\n");
    fs::create_symlink(dir + "/real.conf", dir + "/link.conf");
    ASSERT_EQ(save_settings_file(dir + "/link.conf", s, &why), 0) << why;
    EXPECT_TRUE(fs::is_symlink(dir + "/link.conf"));
    EXPECT_EQ(text_of(dir + "/real.conf"), settings_text(s));

    // A folder in its place, or a folder that takes no file: not written.
    fs::create_directory(dir + "/taken.conf");
    why.clear();
    EXPECT_EQ(save_settings_file(dir + "/taken.conf", s, &why), -1);
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(fs::is_directory(dir + "/taken.conf"));
    fs::create_symlink(dir + "/nowhere/at/all.conf", dir + "/dangling.conf");
    EXPECT_EQ(save_settings_file(dir + "/dangling.conf", s, &why), -1);
    if (geteuid() != 0) {
        fs::create_directory(dir + "/locked");
        chmod((dir + "/locked").c_str(), 0500);
        EXPECT_EQ(save_settings_file(dir + "/locked/pelmorix.conf", s, &why), -1);
        chmod((dir + "/locked").c_str(), 0700);
    }
    fs::remove_all(dir);
}

}  // namespace
