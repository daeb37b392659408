#include "settings_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace {

// Far more than a settings file ever holds: anything longer is not one.
constexpr long longest_file = 4096;

std::string trimmed(const std::string &s) {
    size_t from = s.find_first_not_of(" \t\r");
    if (from == std::string::npos) return "";
    size_t to = s.find_last_not_of(" \t\r");
    return s.substr(from, to - from + 1);
}

// Whole decimal numbers only, no sign: "070" is 70, "7e1" is not a number.
bool whole_number(const std::string &s, int low, int high, int *value) {
    if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    int v = std::stoi(s);
    if (v < low || v > high) return false;
    *value = v;
    return true;
}

bool yes_or_no(const std::string &s, const char *yes, const char *no, bool *value) {
    if (s == yes)
        *value = true;
    else if (s == no)
        *value = false;
    else
        return false;
    return true;
}

bool window_size(const std::string &s, int *w, int *h) {
    size_t x = s.find('x');
    if (x == std::string::npos) return false;
    return whole_number(s.substr(0, x), 320, 16384, w) && whole_number(s.substr(x + 1), 240, 16384, h);
}

}  // namespace

void read_settings_text(const std::string &text, desktop_settings &settings, std::vector<std::string> &complaints) {
    size_t at = 0;
    for (int line_number = 1; at < text.size(); ++line_number) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = trimmed(text.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line[0] == '#') continue;
        std::string where = "line " + std::to_string(line_number) + ": ";
        size_t equals = line.find('=');
        if (equals == std::string::npos) {
            complaints.push_back(where + "\"" + line + "\" is not key=value; ignored");
            continue;
        }
        std::string key = trimmed(line.substr(0, equals)), value = trimmed(line.substr(equals + 1));
        bool taken;
        desktop_settings &s = settings;
        int w = 0, h = 0;
        const char *expected;
        if (key == "volume") {
            taken = whole_number(value, 0, 100, &s.volume);
            expected = "0 to 100";
        } else if (key == "speaker") {
            taken = yes_or_no(value, "filtered", "raw", &s.filtered);
            expected = "filtered or raw";
        } else if (key == "contrast") {
            taken = yes_or_no(value, "high", "normal", &s.high_contrast);
            expected = "normal or high";
        } else if (key == "fullscreen") {
            taken = yes_or_no(value, "yes", "no", &s.fullscreen);
            expected = "yes or no";
        } else if (key == "window") {
            taken = window_size(value, &w, &h);
            if (taken) {
                s.window_w = w;
                s.window_h = h;
            }
            expected = "WIDTHxHEIGHT, at least 320x240";
        } else {
            complaints.push_back(where + "unknown key \"" + key + "\"; ignored");
            continue;
        }
        if (!taken) complaints.push_back(where + "bad " + key + " \"" + value + "\" (" + expected + "); ignored");
    }
}

std::string settings_text(const desktop_settings &s) {
    std::string text = "# Pelmorix's own settings; the scores are in pelmorix.dat.\n";
    text += "volume=" + std::to_string(s.volume) + "\n";
    text += std::string("speaker=") + (s.filtered ? "filtered" : "raw") + "\n";
    text += std::string("contrast=") + (s.high_contrast ? "high" : "normal") + "\n";
    text += std::string("fullscreen=") + (s.fullscreen ? "yes" : "no") + "\n";
    if (s.window_w > 0 && s.window_h > 0)
        text += "window=" + std::to_string(s.window_w) + "x" + std::to_string(s.window_h) + "\n";
    return text;
}

int load_settings_file(const std::string &path, desktop_settings &settings, std::vector<std::string> &complaints,
                       std::string *why) {
    std::FILE *file = nullptr;
    int found = open_regular_file(path.c_str(), &file);
    if (found == file_missing) return settings_missing;
    if (found != file_opened) {
        *why = "it is not a file that can be read";
        return settings_unreadable;
    }
    std::string text(static_cast<size_t>(longest_file) + 1, '\0');
    size_t length = std::fread(text.data(), 1, text.size(), file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    text.resize(length);
    if (failed) {
        *why = "reading it failed";
        return settings_unreadable;
    }
    if (length > static_cast<size_t>(longest_file)) {
        *why = "it is too long to be a settings file";
        return settings_unreadable;
    }
    for (unsigned char c : text)
        if (c < 32 && c != '\n' && c != '\r' && c != '\t') {
            *why = "it is not text";
            return settings_unreadable;
        }
    read_settings_text(text, settings, complaints);
    return settings_read;
}

int save_settings_file(const std::string &path, const desktop_settings &settings, std::string *why) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    // A link is followed as the save's are; the file it leads to is replaced.
    char target[path_capacity];
    if (path.size() >= static_cast<size_t>(path_capacity) || resolve_links(path.c_str(), target) != link_resolved) {
        *why = "its links are not followed";
        return -1;
    }
    struct stat st {};
    if (lstat(target, &st) == 0 && !S_ISREG(st.st_mode)) {
        *why = "something else stands there";
        return -1;
    }
    char temporary[path_capacity];
    std::FILE *file = create_file_beside(target, temporary);
    if (!file) {
        *why = std::strerror(errno);
        return -1;
    }
    std::string text = settings_text(settings);
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && commit_file(file) == 0;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary, target) != 0) {
        *why = std::strerror(errno ? errno : EIO);
        std::remove(temporary);
        return -1;
    }
    return 0;
}
