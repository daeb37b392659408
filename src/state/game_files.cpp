#include "state/game_files.h"

#include <filesystem>
#include <system_error>

#include "platform/files.h"

std::FILE *open_game_file(const char *path) {
    std::error_code error;
    auto type = std::filesystem::status(path, error).type();
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found) return nullptr;
    return std::fopen(path, "rb");
}

std::string data_file_path(const char *name) { return std::string(data_folder()) + name; }

void print_places_looked() {
    if (*data_places()) std::printf("%s\n", data_places());
}
