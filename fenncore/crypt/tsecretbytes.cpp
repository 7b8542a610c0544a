/*
 * Holds key bytes in a vector whose block is locked when a reserve size is given and unlocked on
 * destruction. Shrinking, clearing and destruction wipe the bytes that leave. Growing past
 * capacity copies into a newly reserved and locked block, then wipes and unlocks the old one
 * before the swap.
 */
#include "tsecretbytes.h"

#include "keywipe.h"

#include "fenncore/platform/platformsecrecy.h"

#include <cstring>

tsecretbytes::tsecretbytes(size_t reservebytes) {
    bytes.reserve(reservebytes);
    lockblock();
}

tsecretbytes::~tsecretbytes() {
    wipe();
    unlockblock();
}

void tsecretbytes::lockblock() { platformlockmemory(bytes.data(), bytes.capacity()); }

void tsecretbytes::unlockblock() { platformunlockmemory(bytes.data(), bytes.capacity()); }

void tsecretbytes::assign(const void* p, size_t n) {
    wipebytes(bytes.data(), bytes.size());
    bytes.clear();
    append(p, n);
}

void tsecretbytes::append(const void* p, size_t n) {
    if (n == 0) return;
    const size_t old = bytes.size();
    resize(old + n);
    std::memcpy(bytes.data() + old, p, n);
}

void tsecretbytes::resize(size_t n) {
    if (n < bytes.size()) {
        wipebytes(bytes.data() + n, bytes.size() - n);
    } else if (n > bytes.capacity()) {
        // Move into a new block by hand so the old one can be wiped first.
        std::vector<uint8_t> grown;
        // Doubles the capacity unless n is larger; a capacity of 2000 growing to 2500 reserves
        // 4000.
        grown.reserve(n < 2 * bytes.capacity() ? 2 * bytes.capacity() : n);
        platformlockmemory(grown.data(), grown.capacity());
        grown.assign(bytes.begin(), bytes.end());
        wipebytes(bytes.data(), bytes.size());
        unlockblock();
        bytes.swap(grown);
    }
    // After any swap, n fits the capacity, so this resize never reallocates.
    bytes.resize(n);
}

void tsecretbytes::wipe() {
    wipebytes(bytes.data(), bytes.capacity() > 0 ? bytes.size() : 0);
    bytes.clear();
}
