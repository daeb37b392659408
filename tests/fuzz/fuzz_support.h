// What the fuzz targets share: the input as a file, and the check that ends
// the run with a message when an invariant breaks.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A broken invariant is a finding: say which and stop here, with a core.
#define FUZZ_REQUIRE(condition)                                                          \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                \
        }                                                                                \
    } while (0)

// The checking code itself is left out of the coverage the fuzzer steers by:
// it would only slow every run down.
#if defined(__clang__)
#define FUZZ_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define FUZZ_UNTRACED
#endif

// The readers take a path, as the game does: the bytes go into an in-memory
// file that is opened afresh through /proc/self/fd for every read.
// Replaces the file's contents with the bytes and returns a path to it.
inline const char *input_path(const uint8_t *data, size_t size) {
    static int fd = -1;
    static char path[64];
    if (fd < 0) {
        fd = memfd_create("pelmorix-input", 0);
        if (fd < 0) {
            char name[] = "/tmp/pelmorix-input-XXXXXX";
            fd = mkstemp(name);
            if (fd < 0) std::abort();
            unlink(name);
        }
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    }
    if (ftruncate(fd, 0) != 0) std::abort();
    size_t done = 0;
    while (done < size) {
        ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
    return path;
}
