/*
 * Points descriptor 2 at /dev/null; the duplicate hush_stderr returns must go to restore_stderr,
 * which closes it.
 */
#include "quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

int hush_stderr() {
    std::fflush(stderr);
    int saved = dup(2), null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, 2);
        close(null);
    }
    return saved;
}

void restore_stderr(int saved) {
    if (saved < 0) return;
    dup2(saved, 2);
    close(saved);
}
