// The file services behind the save file that every host shares, the page
// too: Emscripten's library has the same calls over its own file system.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/files.h"

namespace {

// Temporary files are named path + this and six letters from mkstemp, a name
// nobody gives a file of their own, so that clearing leftovers never takes one.
constexpr const char temporary_mark[] = ".new-";
constexpr int leftover_age_seconds = 600;

bool copy_path(const std::string &path, char *destination) {
    if (path.size() >= static_cast<size_t>(path_capacity)) return false;
    std::memcpy(destination, path.c_str(), path.size() + 1);
    return true;
}

mode_t new_file_mode(const char *path) {
    struct stat old {};
    if (stat(path, &old) == 0) return old.st_mode & 0777;
    mode_t mask = umask(0);
    umask(mask);
    // The player must be able to read and write the save whatever the mask
    // (the page's library answers 0777).
    return (0666 & ~mask) | 0600;
}

bool is_temporary_name(const std::string &name, const std::string &base) {
    std::string prefix = base + temporary_mark;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

}  // namespace

int open_regular_file(const char *path, std::FILE **file) {
    *file = nullptr;
    // Looked at before it is opened: opening a device may do something.
    struct stat st {};
    if (stat(path, &st) != 0) return errno == ENOENT ? file_missing : file_unreadable;
    if (!S_ISREG(st.st_mode)) return file_unreadable;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? file_missing : file_unreadable;
    // Whatever was swapped in meanwhile is looked at again once it is open.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return file_unreadable;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *file = fdopen(fd, "rb");
    if (*file) return file_opened;
    close(fd);
    return file_unreadable;
}

namespace {

std::string folder_of(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The kernel's rule for protected links: in a folder anyone may write in but
// only owners may delete from (/tmp, say), a link is followed only when the
// player or the folder's owner made it. Anyone else's could steer the save
// onto any file of the player's.
bool may_follow(const std::string &link, const struct stat &st) {
    struct stat folder {};
    if (stat(folder_of(link).c_str(), &folder) != 0) return false;
    bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || st.st_uid == geteuid() || st.st_uid == folder.st_uid;
}

bool same_file(const file_identity *a, const file_identity *b) {
    if (!a->exists || !b->exists) return a->exists == b->exists;
    return a->device == b->device && a->inode == b->inode && a->size == b->size && a->modified_ns == b->modified_ns &&
           a->changed_ns == b->changed_ns;
}

file_identity identity_of(const struct stat &st) {
    file_identity id{};
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changed_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

// The folders on the way to path are links only as may_follow allows: a
// stranger's folder link in a shared folder could lead the save anywhere
// just as a link at the file's own name could.
bool may_pass(const std::string &path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        struct stat st {};
        if (lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && !may_follow(folder, st)) return false;
    }
    return true;
}

}  // namespace

int resolve_links(const char *path, char *target) {
    std::string at = path;
    for (int hop = 0; hop < 40; ++hop) {
        if (!may_pass(at)) return link_not_followed;
        struct stat st {};
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return copy_path(at, target) ? link_resolved : link_broken;
        if (!may_follow(at, st)) return link_not_followed;
        char link[path_capacity];
        ssize_t length = readlink(at.c_str(), link, sizeof link - 1);
        if (length <= 0 || length >= static_cast<ssize_t>(sizeof link - 1)) return link_broken;
        link[length] = 0;
        size_t slash = at.rfind('/');
        if (link[0] == '/' || slash == std::string::npos)
            at = link;
        else
            at = at.substr(0, slash + 1) + link;
    }
    return link_broken;  // a loop of links
}

void identify_open_file(std::FILE *file, file_identity *identity) {
    struct stat st {};
    *identity = file && fstat(fileno(file), &st) == 0 ? identity_of(st) : file_identity{};
}

namespace {

// What stands at path is the file expected, starting with the bytes expected
// (the times of a file are coarse and its number is soon given to a new one).
bool still_expected(int fd, const file_identity *expected, const uint8_t *bytes, long length) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    file_identity now = identity_of(st);
    if (!same_file(&now, expected)) return false;
    uint8_t there[4096];
    if (length > static_cast<long>(sizeof there)) return false;
    return pread(fd, there, static_cast<size_t>(length), 0) == length &&
           std::memcmp(there, bytes, static_cast<size_t>(length)) == 0;
}

// A fresh name beside path that no other run uses, made as an empty file.
bool make_name_beside(const char *path, char *name) {
    if (!copy_path(std::string(path) + temporary_mark + "XXXXXX", name)) return false;
    int fd = mkstemp(name);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// What stands at path moves to a fresh name and from is linked in only while
// nothing has taken its place: for a file system that cannot swap two names.
// A link that the file system refuses leaves a plain rename, which may
// replace a file put there in the moment between the two.
int move_aside_and_link(const char *from, const char *path, char *kept) {
    char aside[path_capacity];
    if (!make_name_beside(path, aside)) return put_failed;
    bool moved = std::rename(path, aside) == 0;
    if (!moved) {
        int why = errno;
        unlink(aside);
        if (why != ENOENT) return put_failed;
    }
    if (moved) std::memcpy(kept, aside, std::strlen(aside) + 1);
    if (link(from, path) == 0) {
        unlink(from);
        return put_placed;
    }
    if (errno == EEXIST) return put_again;
    return std::rename(from, path) == 0 ? put_placed : put_failed;
}

}  // namespace

bool still_as_read(const char *path, const file_identity *expected, const uint8_t *bytes, long length) {
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT && !expected->exists;
    bool same = expected->exists && still_expected(fd, expected, bytes, length);
    close(fd);
    return same;
}

// One step of the kernel's: the new file goes in and the old one keeps the
// new one's name, so nothing that stood there is ever gone before someone
// has read it, however long this run stops between its look and this.
int put_in_place(const char *from, const char *path, char *kept) {
    kept[0] = 0;
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    // A file system that cannot swap says so at once, and again each time.
    static bool cannot_swap = false;
    if (cannot_swap) return move_aside_and_link(from, path, kept);
    if (renameat2(AT_FDCWD, from, AT_FDCWD, path, RENAME_EXCHANGE) == 0) {
        std::memcpy(kept, from, std::strlen(from) + 1);
        return put_placed;
    }
    if (errno == ENOENT && access(from, F_OK) == 0) {
        if (renameat2(AT_FDCWD, from, AT_FDCWD, path, RENAME_NOREPLACE) == 0) return put_placed;
        if (errno == EEXIST) return put_again;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return put_failed;
    cannot_swap = true;
#endif
    return move_aside_and_link(from, path, kept);
}

std::FILE *create_file_beside(const char *path, char *name) {
    if (!copy_path(std::string(path) + temporary_mark + "XXXXXX", name)) return nullptr;
    int fd = mkstemp(name);
    if (fd < 0) {
        name[0] = 0;
        return nullptr;
    }
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Held until the file is closed: a file still locked is nobody's leftover.
    flock(fd, LOCK_EX | LOCK_NB);
    fchmod(fd, new_file_mode(path));
    std::FILE *file = fdopen(fd, "wb");
    if (file) return file;
    close(fd);
    unlink(name);
    name[0] = 0;
    return nullptr;
}

namespace {

// Calls take(name, st, fd) for each file beside path named as this game
// names its temporary files that is a regular file of the player's own: a
// stranger's file of that name, in a folder others may write in, is neither
// read nor removed.
template <typename Take>
void each_leftover_beside(const char *path, Take take) {
    std::string whole = path;
    size_t slash = whole.rfind('/');
    std::string folder = folder_of(whole);
    std::string base = slash == std::string::npos ? whole : whole.substr(slash + 1);
    DIR *dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent *entry = readdir(dir)) {
        if (!is_temporary_name(entry->d_name, base)) continue;
        std::string leftover = folder + "/" + entry->d_name;
        int fd = open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // A save is never larger than this; anything bigger is not ours.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= 4096 && st.st_uid == geteuid())
            take(leftover, st, fd);
        close(fd);
    }
    closedir(dir);
}

}  // namespace

int find_leftovers_beside(const char *path, char (*names)[path_capacity], int capacity) {
    int found = 0;
    each_leftover_beside(path, [&](const std::string &name, const struct stat &, int) {
        if (found < capacity && copy_path(name, names[found])) ++found;
    });
    return found;
}

void remove_leftovers_beside(const char *path) {
    time_t now = std::time(nullptr);
    each_leftover_beside(path, [&](const std::string &name, const struct stat &st, int fd) {
        if (now - st.st_mtime > leftover_age_seconds && flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(name.c_str());
    });
}

namespace {

// A folder that takes no new file leaves no swap: the check and the write
// must be one step, so they are made under a lock on the file itself, which
// is never replaced there. Waited for a second once in a run; a lock held
// that long (a stopped game, or anyone who can open the file) is a save
// that cannot be made, never one made without it.
bool rewrite_waited_in_vain = false;

bool lock_for_rewrite(int fd) {
    for (int waited_ms = 0;; waited_ms += 5) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return true;  // no locks here: nothing to wait for
        if (waited_ms >= (rewrite_waited_in_vain ? 0 : 1000)) {
            rewrite_waited_in_vain = true;
            return false;
        }
        usleep(5000);
    }
}

}  // namespace

// The new bytes go over the old ones before the file is cut to their
// length: killed in between, it is never shorter than a whole save.
int rewrite_in_place(const char *path, const uint8_t *bytes, int count, const file_identity *expected,
                     const uint8_t *expected_bytes, long expected_length) {
    int fd = open(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fd = open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (!lock_for_rewrite(fd)) {
        close(fd);
        return 2;
    }
    struct stat st {};
    bool done = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // A file that may be written but not read is written only when none was read.
    bool readable = (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
    file_identity now = identity_of(st);
    if (done &&
        (readable ? !still_expected(fd, expected, expected_bytes, expected_length) : !same_file(&now, expected))) {
        close(fd);
        return 1;
    }
    done = done && pwrite(fd, bytes, static_cast<size_t>(count), 0) == count;
    done = done && ftruncate(fd, count) == 0;
    done = done && fsync(fd) == 0;
    done = close(fd) == 0 && done;
    return done ? 0 : -1;
}
