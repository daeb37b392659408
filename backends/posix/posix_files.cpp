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

constexpr int lock_wait_ms = 1000;
// A wait for the lock that ran out means someone holds it and does not let
// go (a stopped or hung game): later saves of this run try once and go on.
bool lock_waited_in_vain = false;

// Only ever a lock: a link there is never followed (it could lead to a
// device, or to a file of the player's), and a file that cannot be opened
// is no lock rather than a reason to lock anything else.
int open_lock_file(const char *path) {
    std::string name = std::string(path) + ".lock";
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(name.c_str(), O_RDWR | O_CREAT | flags, 0666);
    if (fd < 0) fd = open(name.c_str(), O_RDONLY | flags);
    struct stat st {};
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        fd = -1;
    }
    return fd;
}

}  // namespace

int lock_saving(const char *path) {
    int fd = open_lock_file(path);
    if (fd < 0) return lock_not_had;
    int wait_ms = lock_waited_in_vain ? 0 : lock_wait_ms;
    for (int waited = 0;; waited += 10) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= wait_ms) break;
        usleep(10000);
    }
    bool held = errno == EWOULDBLOCK;
    if (held) lock_waited_in_vain = true;
    close(fd);
    return held ? lock_held_by_another : lock_not_had;
}

void unlock_saving(int handle) {
    if (handle >= 0) close(handle);
}
