// A slow disk for the games of the sharing stress: loaded into a game with
// LD_PRELOAD, it makes every fsync take PELMORIX_SLOW_FSYNC_MS longer, and
// first makes the file PELMORIX_FSYNC_MARK (when set), so that a test knows
// the game is saving.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace {

void slow_down() {
    const char *mark = std::getenv("PELMORIX_FSYNC_MARK");
    if (mark) {
        int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd >= 0) close(fd);
    }
    const char *ms = std::getenv("PELMORIX_SLOW_FSYNC_MS");
    long wait = ms ? std::atol(ms) : 0;
    timespec pause = {wait / 1000, (wait % 1000) * 1000000L};
    while (wait > 0 && nanosleep(&pause, &pause) != 0) {
    }
}

}  // namespace

extern "C" {

int fsync(int fd) {
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    slow_down();
    return real(fd);
}

int fdatasync(int fd) {
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    slow_down();
    return real(fd);
}
}
