// File services shared by the backends that run on a POSIX host.
#include <unistd.h>

#include "display/platform.h"

int commit_file(std::FILE *file) {
    if (std::fflush(file) != 0) return -1;
    return fsync(fileno(file)) == 0 ? 0 : -1;
}
