/*
 * Prints the failed condition with its file and line to stderr, then aborts the process.
 */
#include "fennassert.h"

#include <cstdio>
#include <cstdlib>

void fennassertfailed(const char* expr, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, expr);
    std::fflush(stderr);
    std::abort();
}
