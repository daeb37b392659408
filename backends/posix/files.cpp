// File services shared by the backends that run on a POSIX host.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host_files.h"
#include "platform/files.h"

std::string host_data_folder;
std::string host_data_places;

const char *data_folder() { return host_data_folder.c_str(); }
const char *data_places() { return host_data_places.c_str(); }

int commit_file(std::FILE *file) {
    if (std::fflush(file) != 0) return -1;
    return fsync(fileno(file)) == 0 ? 0 : -1;
}

namespace {

constexpr int lock_wait_ms = 5000;

int open_lock_file(const char *path) {
    std::string name = std::string(path) + ".lock";
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(name.c_str(), O_RDWR | O_CREAT | flags, 0666);
    if (fd < 0) fd = open(name.c_str(), O_RDONLY | flags);
    // A folder that takes no new file: runs there rewrite the file in place,
    // so the file itself is what they share.
    if (fd < 0) fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    return fd;
}

}  // namespace

int lock_saving(const char *path) {
    int fd = open_lock_file(path);
    if (fd < 0) return -1;
    for (int waited = 0; waited <= lock_wait_ms; waited += 10) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        usleep(10000);
    }
    close(fd);
    return -1;
}

void unlock_saving(int handle) {
    if (handle >= 0) close(handle);
}
