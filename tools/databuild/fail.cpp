/*
 * Prints one message to stderr and exits with status 1.
 */
#include "fail.h"

#include <cstdio>
#include <cstdlib>

void fail(const std::string &message) {
    std::fprintf(stderr, "pelmorix-databuild: %s\n", message.c_str());
    std::exit(1);
}
