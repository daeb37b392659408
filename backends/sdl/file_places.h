// Where the desktop game finds its files: the picture archive and the shape
// table in a data folder, the save file in the player's own folder.
#pragma once

#include <string>

struct file_places {
    std::string data_folder;  // ends in '/'; empty for the current folder
    std::string save_folder;  // empty to stay in the current folder
    std::string looked;       // the places looked in, for a message about a missing file
    std::string settings;     // the desktop's own settings file; empty when there is no place for it
};

struct place_inputs {
    const char *data_option = nullptr;    // --data DIR
    const char *data_variable = nullptr;  // PELMORIX_DATA_DIR
    bool current_has_data = false;        // the current folder holds pelmorix.img and pelmorix.pcs
    const char *current_folder = "";
    const char *installed = "";  // the data folder the game was installed with
    const char *xdg_data_home = nullptr;
    const char *xdg_config_home = nullptr;
    const char *home = nullptr;
};

// The places, from the inputs alone: a named data folder first, then a
// current folder with its own data (which then also keeps the save file),
// then the installed data folder. The settings go beside the save in a
// folder with its own data, else in the player's configuration folder.
file_places choose_file_places(const place_inputs &in);

// Reads the environment and the current folder, makes the save folder if
// it is missing and changes into it. A save folder that cannot be made is
// reported on standard error and the game stays where it is.
file_places settle_file_places(const char *data_option, const char *installed);
