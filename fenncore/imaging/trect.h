#pragma once

#include <algorithm>
#include <cstdint>

// A rectangle with inclusive right and bottom edges, the convention of the
// whole framework: {0, 0, 9, 4} is 10 pixels wide and 5 high, and a
// rectangle whose right is left - 1 is empty.
struct trect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;
    int32_t bottom = -1;

    int32_t width() const { return right - left + 1; }
    int32_t height() const { return bottom - top + 1; }
    bool isempty() const { return right < left || bottom < top; }
    bool contains(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    bool operator==(const trect&) const = default;
};

inline trect rectof(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return trect{left, top, right, bottom};
}

// The common part of two rectangles; empty (isempty) when they do not meet.
inline trect intersectrect(const trect& a, const trect& b) {
    return trect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
