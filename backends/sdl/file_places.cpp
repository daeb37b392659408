#include "file_places.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string as_folder(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

bool is_set(const char *value) { return value && *value; }

std::string save_folder_of(const place_inputs &in) {
    // XDG says a relative XDG_DATA_HOME is to be ignored.
    if (is_set(in.xdg_data_home) && in.xdg_data_home[0] == '/') return as_folder(in.xdg_data_home) + "pelmorix";
    if (is_set(in.home)) return as_folder(in.home) + ".local/share/pelmorix";
    return "";
}

std::string settings_of(const place_inputs &in) {
    if (is_set(in.xdg_config_home) && in.xdg_config_home[0] == '/')
        return as_folder(in.xdg_config_home) + "pelmorix/pelmorix.conf";
    if (is_set(in.home)) return as_folder(in.home) + ".config/pelmorix/pelmorix.conf";
    return "";
}

bool holds_data(const fs::path &dir) {
    std::error_code error;
    return fs::is_regular_file(dir / "pelmorix.img", error) && fs::is_regular_file(dir / "pelmorix.pcs", error);
}

}  // namespace

file_places choose_file_places(const place_inputs &in) {
    file_places places;
    const char *named = is_set(in.data_option) ? in.data_option : is_set(in.data_variable) ? in.data_variable : nullptr;
    if (named) {
        places.data_folder = as_folder(named);
        places.save_folder = save_folder_of(in);
        places.looked = "Looked in " + places.data_folder;
    } else if (in.current_has_data) {
        // A folder of its own: the game plays there, scores, settings and all.
        places.looked = "";
        places.settings = as_folder(in.current_folder) + "pelmorix.conf";
    } else {
        places.data_folder = as_folder(in.installed);
        places.save_folder = save_folder_of(in);
        places.looked =
            std::string("Looked in the current folder (") + in.current_folder + ") and in " + places.data_folder;
    }
    if (!in.current_has_data) places.settings = settings_of(in);
    return places;
}

file_places settle_file_places(const char *data_option, const char *installed) {
    std::error_code error;
    std::string current = fs::current_path(error).string();
    // A relative data folder is taken from where the game was started.
    auto absolute = [&](const char *dir) { return is_set(dir) ? fs::absolute(dir, error).string() : std::string(); };
    std::string option = absolute(data_option), variable = absolute(std::getenv("PELMORIX_DATA_DIR"));
    place_inputs in;
    in.data_option = option.c_str();
    in.data_variable = variable.c_str();
    in.current_has_data = holds_data(".");
    in.current_folder = current.c_str();
    in.installed = installed;
    in.xdg_data_home = std::getenv("XDG_DATA_HOME");
    in.xdg_config_home = std::getenv("XDG_CONFIG_HOME");
    in.home = std::getenv("HOME");
    // Without HOME the home folder is the one the password database gives.
    const passwd *account = is_set(in.home) ? nullptr : getpwuid(getuid());
    std::string home = account && account->pw_dir ? account->pw_dir : "";
    if (!is_set(in.home) && home[0] == '/') in.home = home.c_str();
    file_places places = choose_file_places(in);
    if (places.save_folder.empty()) {
        // A folder with its own data keeps its scores by choice; elsewhere say so.
        if (!in.current_has_data)
            std::fprintf(stderr, "pelmorix: no home folder is known: the scores are kept in %s\n", current.c_str());
        return places;
    }
    fs::create_directories(places.save_folder, error);
    if (error || chdir(places.save_folder.c_str()) != 0) {
        std::fprintf(stderr, "pelmorix: cannot use %s for the scores (%s); they are kept in the current folder\n",
                     places.save_folder.c_str(), error ? error.message().c_str() : "cannot enter it");
        places.save_folder.clear();
    }
    return places;
}
