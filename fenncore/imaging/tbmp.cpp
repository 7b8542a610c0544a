/*
 * Keeps a bitmap's pixels in one vector of width * height uint32_t values, so the row stride
 * equals the width. setsize rebuilds that vector, carrying over what the old and new sizes share;
 * row, clear and copyrect work on it directly. The text calls take the canvas font's handle and
 * ask the platform to measure or draw, and copyrect clips both rectangles before it moves rows.
 */
#include "fenncore/imaging/tbmp.h"

#include "fenncore/data/fennassert.h"
#include "fenncore/imaging/drawing.h"
#include "fenncore/platform/platformfonts.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

tbmp::tbmp(int32_t width, int32_t height, int32_t bits) {
    setbits(bits);
    setsize(width, height);
}

uint32_t* tbmp::row(int32_t y) {
    FENN_ASSERT(y >= 0 && y < height_);
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
}

const uint32_t* tbmp::row(int32_t y) const {
    FENN_ASSERT(y >= 0 && y < height_);
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
}

bool tbmp::setsize(int32_t width, int32_t height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // An unchanged size returns at once, keeping the pixels and allocating nothing.
    if (width == width_ && height == height_)
        return true;
    try {
        pixelstore next(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        // The overlap is copied row by row, since old rows are old-width apart and new ones
        // new-width; e.g. 4 x 3 to 2 x 5 keeps the left 2 pixels of the first 3 rows, and the rest
        // stays 0.
        const int32_t keepw = std::min(width, width_);
        const int32_t keeph = std::min(height, height_);
        for (int32_t y = 0; y < keeph; ++y)
            std::memcpy(next.data() + static_cast<size_t>(y) * width, row(y), static_cast<size_t>(keepw) * sizeof(uint32_t));
        pixels_.swap(next);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void tbmp::setbits(int32_t bits) {
    // Only the recorded depth changes; storage stays at 32 bits.
    bits_ = bits == 24 ? 24 : 32;
}

void tbmp::clear(uint32_t colour) {
    // The colour is converted once by colourtopixel, and that value fills every pixel.
    std::fill(pixels_.begin(), pixels_.end(), colourtopixel(colour));
}

bool tbmp::textextent(const std::string& text, int32_t& width, int32_t& height) const {
    width = 0;
    height = 0;
    const int32_t handle = font.handle();
    // A handle of 0 means the font gave no platform font, so there is nothing to measure.
    if (handle == 0)
        return false;
    if (!platformtextextent(handle, text, width, height)) {
        // Reset so that a failed measurement always reports 0 x 0.
        width = 0;
        height = 0;
        return false;
    }
    return true;
}

int32_t tbmp::textwidth(const std::string& text) const {
    int32_t w = 0, h = 0;
    // The success flag is ignored; a failure yields 0.
    textextent(text, w, h);
    return w;
}

int32_t tbmp::textheight(const std::string& text) const {
    int32_t w = 0, h = 0;
    textextent(text, w, h);
    return h;
}

void tbmp::drawtext(int32_t x, int32_t y, const std::string& text) {
    ::drawtext(*this, bounds(), bounds(), x, y, font, feather, text, font.colour);
}

void tbmp::copyrect(const tbmp& source, const trect& from, int32_t x, int32_t y) {
    // Clip the source rectangle to the source, then the shifted result to
    // this bitmap, moving the source edges along with the target's.
    trect src = intersectrect(from, source.bounds());
    if (src.isempty())
        return;
    // When clipping moved the source's left or top edge, the target moves by the same amount: a
    // from.left of -2 clipped to 0 shifts x by 2.
    x += src.left - from.left;
    y += src.top - from.top;
    trect dst{x, y, x + src.width() - 1, y + src.height() - 1};
    const trect cut = intersectrect(dst, bounds());
    if (cut.isempty())
        return;
    // Trim the source by what the target lost on the left and top, so both rectangles keep the
    // same size.
    src.left += cut.left - dst.left;
    src.top += cut.top - dst.top;
    const int32_t w = cut.width();
    const int32_t h = cut.height();
    const size_t bytes = static_cast<size_t>(w) * sizeof(uint32_t);
    // Copying downwards within one bitmap must start at the bottom row so
    // that no source row is overwritten before it is read.
    if (&source == this && cut.top > src.top) {
        for (int32_t i = h - 1; i >= 0; --i)
            std::memmove(row(cut.top + i) + cut.left, source.row(src.top + i) + src.left, bytes);
    } else {
        // Upward copies, copies within one row and copies between different bitmaps can run top to
        // bottom; memmove handles overlap inside a row.
        for (int32_t i = 0; i < h; ++i)
            std::memmove(row(cut.top + i) + cut.left, source.row(src.top + i) + src.left, bytes);
    }
}
