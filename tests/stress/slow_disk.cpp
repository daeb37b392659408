// A slow or stalling disk for the games of the sharing stress, loaded into a
// game with LD_PRELOAD:
//   PELMORIX_SLOW_FSYNC_MS  every fsync takes that much longer, and first
//                           makes the file PELMORIX_FSYNC_MARK (when set), so
//                           that a test knows the game is saving;
//   PELMORIX_SLOW_RENAME_MS every rename, swap and link of a file takes that
//                           much longer;
//   PELMORIX_STOP_AT        "rename", "renameat2" or "link": the first call of
//                           it makes the file PELMORIX_STOP_MARK and stops the
//                           game (SIGSTOP) until the test lets it go on;
//   PELMORIX_NO_SWAP        renameat2 answers EINVAL, as on a file system
//                           that cannot swap two names.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

void mark(const char *variable) {
    const char *name = std::getenv(variable);
    if (!name) return;
    int fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) close(fd);
}

void wait_ms(const char *variable) {
    const char *ms = std::getenv(variable);
    long wait = ms ? std::atol(ms) : 0;
    timespec pause = {wait / 1000, (wait % 1000) * 1000000L};
    while (wait > 0 && nanosleep(&pause, &pause) != 0) {
    }
}

void slow_fsync() {
    mark("PELMORIX_FSYNC_MARK");
    wait_ms("PELMORIX_SLOW_FSYNC_MS");
}

bool stopped = false;

// Before the call named: stopped at the first, slowed at every one.
void before_renaming(const char *call) {
    const char *stop_at = std::getenv("PELMORIX_STOP_AT");
    if (!stopped && stop_at && std::strcmp(stop_at, call) == 0) {
        stopped = true;
        mark("PELMORIX_STOP_MARK");
        raise(SIGSTOP);
    }
    wait_ms("PELMORIX_SLOW_RENAME_MS");
}

}  // namespace

extern "C" {

int fsync(int fd) {
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    slow_fsync();
    return real(fd);
}

int fdatasync(int fd) {
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    slow_fsync();
    return real(fd);
}

int rename(const char *from, const char *to) {
    static auto real = reinterpret_cast<int (*)(const char *, const char *)>(dlsym(RTLD_NEXT, "rename"));
    before_renaming("rename");
    return real(from, to);
}

int renameat2(int from_dir, const char *from, int to_dir, const char *to, unsigned flags) {
    using call = int (*)(int, const char *, int, const char *, unsigned);
    static auto real = reinterpret_cast<call>(dlsym(RTLD_NEXT, "renameat2"));
    // Refused at once, as by a file system that has no such call.
    if (std::getenv("PELMORIX_NO_SWAP") && flags != 0) {
        errno = EINVAL;
        return -1;
    }
    before_renaming("renameat2");
    return real(from_dir, from, to_dir, to, flags);
}

int link(const char *from, const char *to) {
    static auto real = reinterpret_cast<int (*)(const char *, const char *)>(dlsym(RTLD_NEXT, "link"));
    before_renaming("link");
    return real(from, to);
}
}
