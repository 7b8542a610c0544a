/*
 * Reports each hook failure on standard error and keeps an atomic process-wide count of them.
 */
#include "fenncore/system/callhook.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<int64_t> failures{0};

} // namespace

void reporthookfailure(const char* hook, const char* what) {
    ++failures;
    std::fprintf(stderr, "fenncore: %s failed: %s\n", hook, what);
}

int64_t hookfailures() { return failures.load(); }
