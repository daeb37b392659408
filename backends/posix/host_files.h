// What the host chose for data_folder() and data_places() (platform/files.h),
// set before the game starts; both empty by default, for the current folder.
#pragma once

#include <string>

extern std::string host_data_folder;
extern std::string host_data_places;
