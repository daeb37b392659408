#include "support/runner.h"

#include "pictures/archive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string read_file_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void write_file_bytes(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool file_exists(const std::string &path) { return fs::exists(path); }

std::string data_file(const std::string &name) { return std::string(PELMORIX_DATA_DIR) + "/" + name; }

namespace {

std::string test_name(const std::string &tag) {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "run";
    for (char &c : name)
        if (c == '/') c = '_';
    if (!tag.empty()) name += "." + tag;
    return name;
}

std::string reachable;

}  // namespace

std::string fresh_run_dir(const std::string &tag) {
    fs::path dir = fs::path(PELMORIX_WORK_DIR) / test_name(tag);
    fs::remove_all(dir);
    fs::create_directories(dir / "shots");
    return dir.string();
}

std::string reachable_folder() {
    if (!reachable.empty()) return reachable;
    std::string made = (fs::temp_directory_path() / "pelmorix-reach-XXXXXX").string();
    if (!mkdtemp(made.data())) return "";
    chmod(made.c_str(), 0755);
    fs::copy_file(PELMORIX_RUNNER, made + "/pelmorix-headless");
    for (const char *name : {"pelmorix.img", "pelmorix.pcs"}) fs::copy_file(data_file(name), made + "/" + name);
    reachable = made;
    std::atexit([] {
        std::error_code error;
        fs::remove_all(reachable, error);
    });
    return reachable;
}

std::string reachable_run_dir(const std::string &tag) {
    fs::path dir = fs::path(reachable_folder()) / "runs" / test_name(tag);
    fs::remove_all(dir);
    fs::create_directories(dir / "shots");
    for (const fs::path &made : {dir.parent_path(), dir, dir / "shots"}) fs::permissions(made, fs::perms::all);
    return dir.string();
}

pid_t spawn_runner(const std::string &dir, const std::vector<std::string> &args, void (*prepare)()) {
    bool reached = !reachable.empty() && dir.rfind(reachable + "/", 0) == 0;
    std::vector<std::string> words = {reached ? reachable + "/pelmorix-headless" : std::string(PELMORIX_RUNNER)};
    words.insert(words.end(), args.begin(), args.end());
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        if (prepare) prepare();
        std::vector<char *> argv;
        for (auto &w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

int wait_runner(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

run_result run_in(const std::string &dir, const std::string &script, const run_options &options) {
    run_result result;
    result.dir = dir;
    fs::remove_all(fs::path(dir) / "shots");  // no shot of an earlier run may pass for this one's
    fs::create_directories(fs::path(dir) / "shots");
    if (options.copy_img && !fs::exists(dir + "/pelmorix.img"))
        fs::copy_file(data_file("pelmorix.img"), dir + "/pelmorix.img");
    if (options.copy_pcs && !fs::exists(dir + "/pelmorix.pcs"))
        fs::copy_file(data_file("pelmorix.pcs"), dir + "/pelmorix.pcs");
    write_file_bytes(dir + "/script.txt", script);
    fs::remove(dir + "/trace.txt");

    std::vector<std::string> args = {"--script", "script.txt", "--shots", "shots", "--trace", "trace.txt"};
    args.insert(args.end(), options.args.begin(), options.args.end());
    result.status = wait_runner(spawn_runner(dir, args));
    result.out = read_file_bytes(dir + "/stdout.txt");
    result.err = read_file_bytes(dir + "/stderr.txt");
    std::istringstream trace(read_file_bytes(dir + "/trace.txt"));
    std::string line;
    while (std::getline(trace, line))
        if (!line.empty()) result.trace.push_back(line);
    return result;
}

run_result run_game_script(const std::string &script, const run_options &options) {
    return run_in(fresh_run_dir(), script, options);
}

std::vector<std::string> trace_events(const run_result &run, const std::string &prefix) {
    std::vector<std::string> events;
    for (const auto &line : run.trace) {
        std::string event = line.substr(line.find(' ') + 1);
        if (event.rfind(prefix, 0) == 0) events.push_back(event);
    }
    return events;
}

double trace_time(const std::string &line) { return std::stod(line.substr(0, line.find(' '))); }

std::vector<uint8_t> shot_pixels(const run_result &run, const std::string &name) {
    shot s;
    EXPECT_TRUE(read_shot(run.dir + "/shots/" + name + ".png", s)) << name;
    return s.pixels;
}

std::vector<uint8_t> archive_pixels(const char *name) {
    std::vector<uint8_t> pixels(64000), palette(768);
    EXPECT_EQ(read_picture(data_file("pelmorix.img").c_str(), name, pixels.data(), palette.data()), picture_ok) << name;
    return pixels;
}

bool read_shot(const std::string &path, shot &result) {
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != 320 || png_get_image_height(png, info) != 200 ||
        png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    result.palette.assign(768, 0);
    for (int i = 0; i < count && i < 256; ++i) {
        result.palette[3 * i] = colours[i].red;
        result.palette[3 * i + 1] = colours[i].green;
        result.palette[3 * i + 2] = colours[i].blue;
    }
    result.pixels.assign(64000, 0);
    for (int y = 0; y < 200; ++y) png_read_row(png, result.pixels.data() + y * 320, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}
