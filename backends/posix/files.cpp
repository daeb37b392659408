// File services shared by the backends that run on a POSIX host.
#include <unistd.h>

#include "display/platform.h"
#include "host_files.h"

std::string host_data_folder;
std::string host_data_places;

const char *data_folder() { return host_data_folder.c_str(); }
const char *data_places() { return host_data_places.c_str(); }

int commit_file(std::FILE *file) {
    if (std::fflush(file) != 0) return -1;
    return fsync(fileno(file)) == 0 ? 0 : -1;
}
