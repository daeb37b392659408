// Fixtures for the cube tests: a unit picture with known sprites, an archive
// that holds it under every unit name, and scripted mouse events.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cube/unit_picture.h"
#include "display/buffers.h"
#include "state/game_state.h"
#include "support/bytes.h"
#include "support/test_files.h"
#include "virtual_pc.h"

// The lit sprite: colours 16-115 with its top-left 8 x 8 corner and a 5 x 5
// hole transparent; the dark sprite: colour 200 with the same silhouette.
inline uint8_t test_sprite_pixel(int x, int y, bool lit) {
    bool clear = (x < 8 && y < 8) || (x >= 20 && x < 25 && y >= 20 && y < 25);
    if (clear) return 0;
    return static_cast<uint8_t>(lit ? 16 + (x + y) % 100 : 200);
}

inline void fill_test_sheet(uint8_t *sheet) {
    std::memset(sheet, 0, picture_size);
    for (int y = 0; y < sprite_side; ++y)
        for (int x = 0; x < sprite_side; ++x) {
            sheet[y * screen_width + x] = test_sprite_pixel(x, y, true);
            sheet[y * screen_width + x + sprite_side] = test_sprite_pixel(x, y, false);
        }
}

// pelmorix.img with the test sheet as "unit4.lbm" ... "unit17.lbm"; colour i
// of its palette is (i, 255 - i, 3i) before the reader's division by 4.
inline std::string test_unit_archive() {
    static uint8_t sheet[picture_size];
    fill_test_sheet(sheet);
    std::string picture = "FORMCMAP" + le32(768);
    for (int i = 0; i < 256; ++i) {
        picture += static_cast<char>(i);
        picture += static_cast<char>(255 - i);
        picture += static_cast<char>((3 * i) & 255);
    }
    picture += "BODY" + le32(64000 + 500);
    for (int run = 0; run < 500; ++run) {
        picture += static_cast<char>(127);  // 128 literal bytes
        picture.append(reinterpret_cast<const char *>(sheet) + run * 128, 128);
    }
    std::string archive;
    for (int16_t unit = 0; unit < unit_count; ++unit) {
        char name[16];
        unit_picture_name(unit, name);
        std::string field(name);
        field.resize(12, '\0');
        archive += field + le32(static_cast<uint32_t>(picture.size())) + picture;
    }
    return archive;
}

// Runs the test inside a folder that holds the archive, and leaves it after.
struct in_unit_archive_folder {
    std::filesystem::path before = std::filesystem::current_path();
    in_unit_archive_folder() {
        std::string dir = test_folder();
        spit(dir + "/pelmorix.img", test_unit_archive());
        std::filesystem::current_path(dir);
    }
    ~in_unit_archive_folder() { std::filesystem::current_path(before); }
};

inline vpc_event mouse_event(double at_ms, vpc_event_type type, int a, int b = 0) {
    vpc_event e;
    e.at_us = static_cast<int64_t>(at_ms * 1000);
    e.type = type;
    e.a = a;
    e.b = b;
    return e;
}

// A press with the left button at mouse units (x, y), held for held_ms.
inline void add_click(std::vector<vpc_event> &events, double at_ms, int x, int y, double held_ms = 20) {
    events.push_back(mouse_event(at_ms, vpc_move, x, y));
    events.push_back(mouse_event(at_ms, vpc_down, 1));
    events.push_back(mouse_event(at_ms + held_ms, vpc_up, 1));
}

// Puts the shared settings back as they were when the test ends.
struct keep_settings {
    int16_t kind = current_kind, lvl = level, diff = difficulty, timer = timer_on, sounds = sounds_on;
    ~keep_settings() {
        current_kind = kind;
        level = lvl;
        difficulty = diff;
        timer_on = timer;
        sounds_on = sounds;
    }
};
