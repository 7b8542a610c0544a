#include "platformrandom.h"

#include <cerrno>
#include <sys/random.h>

bool platformrandombytes(void* dest, size_t count) {
    auto* p = static_cast<unsigned char*>(dest);
    while (count > 0) {
        const ssize_t got = getrandom(p, count, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += got;
        count -= static_cast<size_t>(got);
    }
    return true;
}

uint32_t platformrandom(uint32_t n) {
    if (n <= 1) return 0;
    // Rejection sampling: draws from the top partial range are thrown away so
    // that every value in 0..n-1 is equally likely.
    const uint32_t limit = UINT32_MAX - (UINT32_MAX % n);
    for (;;) {
        uint32_t v = 0;
        if (!platformrandombytes(&v, sizeof v)) return 0;
        if (v < limit) return v % n;
    }
}
