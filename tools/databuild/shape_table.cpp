#include "shape_table.h"

#include <fstream>
#include <string>

#include "fail.h"

namespace {

struct drawing {
    int id = -1;
    std::string idea;
    std::vector<std::string> rows;
    int first_line = 0;
};

void finish(const std::string &path, drawing &d, std::vector<shape_source> &shapes) {
    if (d.id < 0) return;
    std::string where = path + ":" + std::to_string(d.first_line) + ": shape " + std::to_string(d.id) + ": ";
    int px = -1, py = -1;
    bool pressed_toggles = false;
    for (int y = 0; y < static_cast<int>(d.rows.size()); y++)
        for (int x = 0; x < static_cast<int>(d.rows[y].size()); x++) {
            char c = d.rows[y][x];
            if (c == '@' || c == 'o') {
                if (px >= 0) fail(where + "two pressed cells");
                px = x, py = y, pressed_toggles = c == '@';
            } else if (c != '#' && c != '.') {
                fail(where + "unknown mark '" + std::string(1, c) + "'");
            }
        }
    if (px < 0) fail(where + "no pressed cell (@ or o)");
    shape_source &s = shapes[d.id];
    s.present = true;
    s.idea = d.idea;
    for (int y = 0; y < static_cast<int>(d.rows.size()); y++)
        for (int x = 0; x < static_cast<int>(d.rows[y].size()); x++) {
            char c = d.rows[y][x];
            if (c == '#' || (c == '@' && pressed_toggles)) s.offsets.push_back({x - px, y - py});
        }
    if (s.offsets.size() > shape_entries) fail(where + "more than 128 cells");
    for (auto o : s.offsets)
        if (o.dx < -128 || o.dx > 126 || o.dy < -128 || o.dy > 127) fail(where + "a cell lies too far away");
    d = drawing{};
}

}  // namespace

std::vector<shape_source> read_shapes(const std::string &path) {
    std::ifstream in(path);
    if (!in) fail(path + ": cannot be read");
    std::vector<shape_source> shapes(shape_ids);
    drawing d;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        if (!line.empty() && line[0] == ';') continue;
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            finish(path, d, shapes);
            continue;
        }
        if (line.rfind("shape ", 0) == 0) {
            finish(path, d, shapes);
            size_t end = 0;
            int id = -1;
            try {
                id = std::stoi(line.substr(6), &end);
            } catch (...) {
                fail(path + ":" + std::to_string(number) + ": shape without an id");
            }
            if (id < 0 || id >= 127) fail(path + ":" + std::to_string(number) + ": ids run from 0 to 126");
            if (shapes[id].present) fail(path + ":" + std::to_string(number) + ": shape drawn twice");
            d.id = id;
            d.first_line = number;
            std::string idea = line.substr(6 + end);
            d.idea = idea.substr(std::min(idea.size(), idea.find_first_not_of(' ')));
            continue;
        }
        if (d.id < 0) fail(path + ":" + std::to_string(number) + ": cells outside a shape");
        d.rows.push_back(line);
    }
    finish(path, d, shapes);
    return shapes;
}

std::vector<uint8_t> pack_shape_file(const std::vector<shape_source> &shapes) {
    std::vector<uint8_t> out(pcs_size, 0);
    for (int id = 0; id < shape_ids; id++) {
        uint8_t *record = &out[id * shape_entries * 2];
        const auto &offsets = shapes[id].offsets;
        for (size_t i = 0; i < offsets.size(); i++) {
            record[2 * i] = static_cast<uint8_t>(offsets[i].dx);
            record[2 * i + 1] = static_cast<uint8_t>(offsets[i].dy);
        }
        if (offsets.size() < shape_entries) record[2 * offsets.size()] = 127;  // the end of the list
    }
    return out;
}
