// The desktop's own settings, kept in a text file of their own beside the
// player's other configuration (never in the save file): lines key=value.
#pragma once

#include <string>
#include <vector>

struct desktop_settings {
    int volume = 100;  // 0-100
    bool filtered = true;
    bool high_contrast = false;
    bool fullscreen = false;
    int window_w = 0, window_h = 0;  // window points; 0 for the size the game chooses
};

// What the file's lines set; every line it cannot take is one line of
// complaints (the key or the value named) and changes nothing.
void read_settings_text(const std::string &text, desktop_settings &settings, std::vector<std::string> &complaints);
std::string settings_text(const desktop_settings &settings);

enum { settings_read, settings_missing, settings_unreadable };
// Reads the file at path into settings. Unreadable: something there that is
// not a settings file (a folder, a device, bytes that are not text, too
// long), described in *why; the settings are left as they were.
int load_settings_file(const std::string &path, desktop_settings &settings, std::vector<std::string> &complaints,
                       std::string *why);
// Writes the file as the save is written: a new file beside it, on the disk,
// renamed over it. Makes its folder when missing. 0 when written, else -1
// with *why set.
int save_settings_file(const std::string &path, const desktop_settings &settings, std::string *why);
