#include "keywipe.h"

#include <cstring>

void wipebytes(void* p, size_t n) {
    if (p == nullptr || n == 0) return;
    std::memset(p, 0, n);
    // The empty asm statement claims to read the memory behind p, so the
    // zeroing above cannot be removed even when the block is freed next.
    __asm__ __volatile__("" : : "r"(p) : "memory");
}

void wipestring(std::string& s) {
    s.resize(s.capacity());
    wipebytes(s.data(), s.size());
    s.clear();
}
