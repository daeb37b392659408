// The host's file services: what the game asks of the machine's files beyond
// the standard library. They are not the PC's: backends/posix implements
// them for the runner and the desktop; the page (backends/web) takes
// posix/replace_files.cpp for its own file system and answers the rest
// itself. Like platform/pc.h it stands below every folder of src/ and
// includes nothing of the game.
#pragma once

#include <cstdint>
#include <cstdio>

// Files go through the standard library (fopen in binary mode). This one asks
// the host to put a written file's bytes on the disk before the game renames
// it into place; 0 when it did.
int commit_file(std::FILE *file);

// Where the picture archive and the shape table are read from: a folder
// ending in '/', or "" for the current folder. The save file is always in
// the current folder; the host chooses both before the game starts.
const char *data_folder();
// The places the host looked for those files, one line for the message
// about a missing one; "" when it looked in the current folder only.
const char *data_places();

// The few file services the save file needs beyond the standard library.
// Paths are at most path_capacity bytes with their terminator.
constexpr int path_capacity = 4096;

// What open_regular_file found at a path.
enum : int {
    file_opened = 0,      // a regular file, open for reading in binary mode
    file_missing = 1,     // nothing there (or a link that leads nowhere)
    file_unreadable = 2,  // something there that cannot be read as a file
};
// Opens a regular file for reading without ever waiting on it: a folder, a
// pipe or a device is unreadable, not missing. The handle goes to *file.
int open_regular_file(const char *path, std::FILE **file);

// What resolve_links found.
enum : int {
    link_resolved = 0,
    link_broken = -1,       // too long, or a loop of links
    link_not_followed = 1,  // another user's link in a shared folder (world-writable, sticky)
};
// The file that a save to path must replace: path itself, or where the
// symbolic links at path lead (the last one may name a file not made yet).
// A link is followed only as the kernel's protected links are: in a
// world-writable sticky folder, only one that the player or the folder's
// owner owns.
int resolve_links(const char *path, char *target);

// The advisory lock that every run saving to path takes around reading,
// merging and replacing it, held on a file beside path (path + ".lock") and
// never on path itself. It only spares the games that have it reading and
// merging again; a save is safe without it. It is waited for about a second
// at most, and once a run has waited in vain it no longer waits: a run that
// hangs holding it holds nobody up. A handle for unlock_saving, or
// lock_not_had (a lock file that is a link or cannot be opened) or
// lock_held_by_another (someone held it all that time).
enum : int { lock_not_had = -1, lock_held_by_another = -2 };
int lock_saving(const char *path);
void unlock_saving(int handle);

// Which file stands at a path: a save replaces the file only while it is
// still the one it read and merged.
struct file_identity {
    bool exists;
    uint64_t device, inode;
    int64_t size, modified_ns, changed_ns;
};
// Of an open file (exists false for none).
void identify_open_file(std::FILE *file, file_identity *identity);

// Whether what stands at path is still the file expected, holding the
// length bytes expected (nothing there, when expected does not exist).
bool still_as_read(const char *path, const file_identity *expected, const uint8_t *bytes, long length);

// What put_in_place did.
enum : int {
    put_placed = 0,   // from stands at path now
    put_again = 1,    // another file took path's place meanwhile: from is left as it was
    put_failed = -1,  // from is left, path as it was
};
// Puts the file at from in place of path without losing what stood there:
// that file is then at kept, a name beside path made for it (from's own,
// after a swap), or kept is "" when nothing stood there. Swapped in one step
// where the file system can; elsewhere the old file is moved aside first and
// from is linked in only while nothing has taken its place (put_again, and
// kept may hold the file moved aside). Either way kept holds another game's
// scores until they are saved again.
int put_in_place(const char *from, const char *path, char *kept);

// Creates a new, empty file beside path, named path + ".new-" and six
// characters that no other run uses, open for writing, with path's permissions when path
// exists. It stays locked by this run until closed. Its name goes to name.
// Null when the folder takes no new file.
std::FILE *create_file_beside(const char *path, char *name);

// The player's own regular files beside path named as create_file_beside
// names them, at most capacity of them, into names: files that a run made,
// or moved aside, and that may hold scores not yet in the file at path.
int find_leftovers_beside(const char *path, char (*names)[path_capacity], int capacity);

// Removes what runs that died while saving left beside path: only the
// player's own files so named, older than ten minutes, that no run holds
// locked. Called once their scores are in the file at path.
void remove_leftovers_beside(const char *path);

// Writes count bytes over the start of the existing regular file at path,
// cuts the file there and puts it on the disk, holding a lock on the file
// for the look and the write; 0 when all of that worked, 1 when the file
// there is no longer the one expected (as still_as_read has it; nothing
// written), 2 when someone held the file's lock about a second (once in a
// run; at once after that). For a folder that takes no new file beside a
// file that may be written.
int rewrite_in_place(const char *path, const uint8_t *bytes, int count, const file_identity *expected,
                     const uint8_t *expected_bytes, long expected_length);
