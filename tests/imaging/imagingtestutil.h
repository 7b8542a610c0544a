#pragma once

#include "fenncore/imaging/tbmp.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>

// Small helpers for looking at test bitmaps.
namespace imagingtest {

// A bitmap of the given size filled with one pixel value.
inline tbmp filled(int32_t w, int32_t h, uint32_t pixel) {
    tbmp b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.row(y)[x] = pixel;
    return b;
}

// The bitmap as rows of characters: '#' where `pixel` is, '.' elsewhere.
inline std::string picture(const tbmp& b, uint32_t pixel) {
    std::string s;
    for (int32_t y = 0; y < b.height(); ++y) {
        for (int32_t x = 0; x < b.width(); ++x)
            s += b.row(y)[x] == pixel ? '#' : '.';
        s += '\n';
    }
    return s;
}

inline std::set<uint32_t> distinctpixels(const tbmp& b) {
    std::set<uint32_t> seen;
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x)
            seen.insert(b.row(y)[x]);
    return seen;
}

inline int32_t countwhere(const tbmp& b, const std::function<bool(int32_t, int32_t, uint32_t)>& test) {
    int32_t n = 0;
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x)
            n += test(x, y, b.row(y)[x]) ? 1 : 0;
    return n;
}

}  // namespace imagingtest
