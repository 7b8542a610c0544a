#pragma once

#include "fenncore/data/tstr8.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

// Bytes that look random but repeat for a seed, so a failing case can be
// run again.
inline std::string randomtext(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen());
    return s;
}

// A buffer owned by the test, freed when it goes out of scope.
struct tbuf {
    tstr8* b;
    explicit tbuf(const std::string& s = "") : b(str8newtext(s)) {}
    ~tbuf() { str8free(b); }
    tbuf(const tbuf&) = delete;
    tbuf& operator=(const tbuf&) = delete;
    std::string text() const { return b->astext(); }
};
