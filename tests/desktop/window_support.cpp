#include "window_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "pictures/archive.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string command_output(const std::string &command) {
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
    return out;
}

namespace {

pid_t display_server = -1;

void stop_display() {
    if (display_server <= 0) return;
    kill(display_server, SIGTERM);
    waitpid(display_server, nullptr, 0);
    display_server = -1;
}

// An X server of this test's own, so desktop tests run side by side: Xvfb
// picks a free display and writes its number once it takes connections.
bool start_display() {
    int ready[2];
    if (pipe(ready) != 0) return false;
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // The server ends with the test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(ready[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        std::string fd = std::to_string(ready[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               static_cast<char *>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    if (pid < 0) {
        close(ready[0]);
        return false;
    }
    display_server = pid;
    std::atexit(stop_display);
    std::string number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (number.empty()) {
        stop_display();
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

}  // namespace

bool have_tools() {
    static const bool ready =
        std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xwd >/dev/null") == 0 &&
        start_display();
    return ready;
}

std::string fresh_dir() {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::path(PELMORIX_WORK_DIR) / info->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char *name : {"pelmorix.img", "pelmorix.pcs"})
        fs::copy_file(fs::path(PELMORIX_DATA_DIR) / name, dir / name);
    return dir.string();
}

pid_t start_program(const char *program, const std::string &dir, bool with_display, int input_fd,
                    const std::vector<std::string> &args) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (!with_display) unsetenv("DISPLAY");
        if (input_fd >= 0) {
            dup2(input_fd, 0);
            close(input_fd);
        }
        if (chdir(dir.c_str()) != 0) _exit(126);
        int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char *> argv{const_cast<char *>(program)};
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(127);
    }
    return pid;
}

pid_t start_game(const std::string &dir, bool with_display, const std::vector<std::string> &args) {
    return start_program(PELMORIX_DESKTOP, dir, with_display, -1, args);
}

// The exit status, or -1 when the game was still running after the time.
int wait_for_exit(pid_t pid, std::chrono::seconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(50ms);
    }
}

std::string find_window(pid_t pid) {
    // A loaded machine may take many seconds to start a sanitized game.
    auto give_up = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < give_up) {
        std::string id =
            command_output("xdotool search --all --onlyvisible --pid " + std::to_string(pid) + " --name '^Pelmorix$'");
        if (!id.empty()) return id.substr(0, id.find('\n'));
        std::this_thread::sleep_for(100ms);
    }
    return "";
}

namespace {

uint32_t big_endian(const std::string &d, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(d[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(d[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(d[at + 2])) << 8 | static_cast<uint8_t>(d[at + 3]);
}

int mask_shift(uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

// Reads the window with xwd: a big-endian header, colour entries, then the
// pixels in the server's byte order.
bool take_shot(const std::string &window, const std::string &path, window_shot &shot) {
    if (std::system(("xwd -silent -id " + window + " -out " + path).c_str()) != 0) return false;
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::string d = all.str();
    if (d.size() < 100) return false;
    uint32_t header = big_endian(d, 0), w = big_endian(d, 16), h = big_endian(d, 20);
    uint32_t byte_order = big_endian(d, 28), bits = big_endian(d, 44), line = big_endian(d, 48);
    uint32_t masks[3] = {big_endian(d, 56), big_endian(d, 60), big_endian(d, 64)};
    uint32_t colours = big_endian(d, 76);
    size_t pixels = header + colours * 12;
    if (bits != 32 || d.size() < pixels + static_cast<size_t>(line) * h) return false;
    shot.w = static_cast<int>(w);
    shot.h = static_cast<int>(h);
    shot.rgb.assign(static_cast<size_t>(w) * h, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            size_t at = pixels + static_cast<size_t>(y) * line + x * 4;
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i) {
                uint32_t byte = static_cast<uint8_t>(d[at + i]);
                v |= byte_order == 0 ? byte << (8 * i) : byte << (8 * (3 - i));
            }
            uint32_t rgb = 0;
            for (uint32_t m : masks) rgb = rgb << 8 | ((v & m) >> mask_shift(m));
            shot.rgb[static_cast<size_t>(y) * w + x] = rgb;
        }
    return true;
}

expected_picture decode(const char *name) {
    expected_picture p;
    uint8_t palette[768];
    std::string archive = std::string(PELMORIX_DATA_DIR) + "/pelmorix.img";
    EXPECT_EQ(read_picture(archive.c_str(), name, p.pixels.data(), palette), picture_ok);
    auto widen = [](uint8_t v) { return static_cast<uint32_t>(((v & 63) * 255 + 31) / 63); };
    for (int i = 0; i < 256; ++i)
        p.colours[i] = widen(palette[3 * i]) << 16 | widen(palette[3 * i + 1]) << 8 | widen(palette[3 * i + 2]);
    return p;
}

// How many picture pixels, sampled at the middle of where each one shows,
// differ from the expected picture (the pointer accounts for a few).
int mismatches(const window_shot &shot, const expected_picture &p) {
    view_rect r = picture_rect(shot.w, shot.h);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int wx = r.x + (2 * x + 1) * r.w / 640, wy = r.y + (2 * y + 1) * r.h / 400;
            wrong += shot.rgb[static_cast<size_t>(wy) * shot.w + wx] != p.colours[p.pixels[y * 320 + x]];
        }
    return wrong;
}

// Black everywhere outside the picture's rectangle.
bool bars_black(const window_shot &shot) {
    view_rect r = picture_rect(shot.w, shot.h);
    for (int y = 0; y < shot.h; ++y)
        for (int x = 0; x < shot.w; ++x)
            if (!inside_rect(r, x, y) && shot.rgb[static_cast<size_t>(y) * shot.w + x] != 0) return false;
    return true;
}

void click_picture(const std::string &window, const window_shot &shot, int px, int py) {
    view_rect r = picture_rect(shot.w, shot.h);
    int wx = r.x + (2 * px + 1) * r.w / 640, wy = r.y + (2 * py + 1) * r.h / 400;
    // The press carries the position, so the move needs no time of its own.
    std::string click =
        "xdotool mousemove --window " + window + " " + std::to_string(wx) + " " + std::to_string(wy) + " click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
}

uintmax_t size_of(const std::string &path) {
    std::error_code error;
    uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
}

std::string file_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Takes shots until the window shows the picture at the given width (any
// width when 0); returns the number of pixels still wrong.
int wait_for_picture(const std::string &window, const std::string &dir, const expected_picture &p, int width,
                     std::chrono::seconds limit, window_shot &shot) {
    int wrong = 64000;
    auto give_up = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < give_up) {
        if (take_shot(window, dir + "/shot.xwd", shot) && (!width || shot.w == width) &&
            (wrong = mismatches(shot, p)) < 300)
            break;
        std::this_thread::sleep_for(200ms);
    }
    return wrong;
}
