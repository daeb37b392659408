// The file services behind the save file that every host shares, the page
// too: Emscripten's library has the same calls over its own file system.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

int resolve_links(const char *path, char *target) {
    std::string at = path;
    for (int hop = 0; hop < 40; ++hop) {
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

// The check that the file is still the one read and the rename after it are
// one step for every game that takes this lock, which is held for a few
// microseconds: the folder's own, so that nobody can plant or take it away
// as they could a lock file. A game that cannot have it in a second (one
// stopped while holding it) goes on without, and does not wait again.
bool folder_waited_in_vain = false;

int lock_folder_of(const char *path) {
    int fd = open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    for (int waited_ms = 0;; ++waited_ms) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (waited_ms >= (folder_waited_in_vain ? 0 : 1000)) {
            folder_waited_in_vain = true;  // held for ever: later saves do not wait
            break;
        }
        usleep(1000);
    }
    close(fd);
    return -1;
}

void unlock_folder(int fd) {
    if (fd >= 0) close(fd);
}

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

bool path_still_expected(const char *path, const file_identity *expected, const uint8_t *bytes, long length) {
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT && !expected->exists;
    bool same = expected->exists && still_expected(fd, expected, bytes, length);
    close(fd);
    return same;
}

}  // namespace

int replace_if_unchanged(const char *from, const char *to, const file_identity *expected, const uint8_t *bytes,
                         long length) {
    int folder = lock_folder_of(to);
    int result = !path_still_expected(to, expected, bytes, length) ? 1 : std::rename(from, to) == 0 ? 0 : -1;
    unlock_folder(folder);
    return result;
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

void remove_leftovers_beside(const char *path) {
    std::string whole = path;
    size_t slash = whole.rfind('/');
    std::string folder = folder_of(whole);
    std::string base = slash == std::string::npos ? whole : whole.substr(slash + 1);
    DIR *dir = opendir(folder.c_str());
    if (!dir) return;
    time_t now = std::time(nullptr);
    while (const dirent *entry = readdir(dir)) {
        if (!is_temporary_name(entry->d_name, base)) continue;
        std::string leftover = folder + "/" + entry->d_name;
        int fd = open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // A save is never larger than this; anything bigger is not ours.
        bool ours = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= 4096;
        if (ours && now - st.st_mtime > leftover_age_seconds && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(leftover.c_str());
        close(fd);
    }
    closedir(dir);
}

// The new bytes go over the old ones before the file is cut to their
// length: killed in between, it is never shorter than a whole save.
int rewrite_in_place(const char *path, const uint8_t *bytes, int count, const file_identity *expected,
                     const uint8_t *expected_bytes, long expected_length) {
    int folder = lock_folder_of(path);
    int fd = open(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fd = open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        unlock_folder(folder);
        return -1;
    }
    struct stat st {};
    bool done = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // A file that may be written but not read is written only when none was read.
    bool readable = (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
    file_identity now = identity_of(st);
    if (done &&
        (readable ? !still_expected(fd, expected, expected_bytes, expected_length) : !same_file(&now, expected))) {
        close(fd);
        unlock_folder(folder);
        return 1;
    }
    done = done && pwrite(fd, bytes, static_cast<size_t>(count), 0) == count;
    done = done && ftruncate(fd, count) == 0;
    done = done && fsync(fd) == 0;
    done = close(fd) == 0 && done;
    unlock_folder(folder);
    return done ? 0 : -1;
}
