/*
 * Holds a picture as one byte buffer of height rows, each exactly rowbytes bytes with no padding,
 * and converts between its four pixel depths and 0x00RRGGBB colours. The buffer is only rebuilt by
 * setsize and copyfrom, so size, depth, row length and buffer always agree. Reads and writes by
 * colour are clipped to the image, while row only asserts its index. Copying to and from tbmp
 * relies on a 32-bit row having the bytes of a bitmap row.
 */
#include "fenncore/imaging/tbasicimage.h"

#include "fenncore/data/fennassert.h"
#include "fenncore/imaging/tbmp.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

tbasicimage::tbasicimage(int32_t width, int32_t height, int32_t bits) {
    setsize(width, height, bits);
}

uint8_t* tbasicimage::row(int32_t y) {
    FENN_ASSERT(y >= 0 && y < height_);
    return data_.data() + static_cast<size_t>(y) * static_cast<size_t>(rowbytes_);
}

const uint8_t* tbasicimage::row(int32_t y) const {
    FENN_ASSERT(y >= 0 && y < height_);
    return data_.data() + static_cast<size_t>(y) * static_cast<size_t>(rowbytes_);
}

bool tbasicimage::setsize(int32_t width, int32_t height, int32_t bits) {
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    // Sizes below 1 become 1, so a 0 x 0 request gives a 1 x 1 image.
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Row length is worked out in 64 bits so that a wide image cannot wrap; e.g. 1000 pixels at 24
    // bits gives 3000 bytes.
    const int64_t rowbytes = static_cast<int64_t>(width) * (bits / 8);
    if (rowbytes > INT32_MAX)
        return false;
    try {
        // The new buffer is built before anything is changed, so a failed allocation returns false
        // with the old pixels, size and depth intact.
        std::vector<uint8_t> next(static_cast<size_t>(rowbytes) * static_cast<size_t>(height), 0);
        data_.swap(next);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    width_ = width;
    height_ = height;
    bits_ = bits;
    rowbytes_ = static_cast<int32_t>(rowbytes);
    return true;
}

uint32_t tbasicimage::pixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    const uint8_t* p = row(y);
    switch (bits_) {
    case 8: {
        const uint32_t v = p[x];
        return (v << 16) | (v << 8) | v;
    }
    case 16: {
        const uint32_t w = static_cast<uint32_t>(p[2 * x]) | (static_cast<uint32_t>(p[2 * x + 1]) << 8);
        // Widen 5 and 6 bit channels by repeating their top bits, so that
        // full intensity stays 255.
        const uint32_t r = (w >> 11) & 31, g = (w >> 5) & 63, b = w & 31;
        // E.g. red 31 gives 248 | 7 = 255, and red 16 gives 128 | 4 = 132.
        return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
    }
    case 24:
        p += 3 * x;
        return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
    default:
        p += 4 * x;
        return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
    }
}

void tbasicimage::setpixel(int32_t x, int32_t y, uint32_t rgb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    uint8_t* p = row(y);
    const uint32_t r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    switch (bits_) {
    case 8:
        // E.g. pure red (255, 0, 0) is stored as grey 85.
        p[x] = static_cast<uint8_t>((r + g + b) / 3);
        break;
    case 16: {
        // The low bits are dropped, so a value read back through pixel can differ: red 100 is
        // stored as 12 and read back as 99.
        const uint32_t w = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
        p[2 * x] = static_cast<uint8_t>(w & 255);
        p[2 * x + 1] = static_cast<uint8_t>(w >> 8);
        break;
    }
    case 24:
        p += 3 * x;
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(r);
        break;
    // The fourth byte of a 32-bit pixel is left as it was.
    default:
        p += 4 * x;
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(r);
        break;
    }
}

bool tbasicimage::copyfrom(const tbasicimage& other) {
    if (&other == this)
        return true;
    try {
        // Copied into a temporary first so that an allocation failure leaves this image unchanged.
        std::vector<uint8_t> next(other.data_);
        data_.swap(next);
    } catch (const std::bad_alloc&) {
        return false;
    }
    width_ = other.width_;
    height_ = other.height_;
    bits_ = other.bits_;
    rowbytes_ = other.rowbytes_;
    animation = other.animation;
    return true;
}

bool tbasicimage::copyfrom(const tbmp& bmp) {
    // setsize keeps the animation record, and at 32 bits rowbytes is width * 4, the byte length of
    // one bitmap row, so whole rows can be copied.
    if (!setsize(bmp.width(), bmp.height(), 32))
        return false;
    for (int32_t y = 0; y < height_; ++y)
        std::memcpy(row(y), bmp.row(y), static_cast<size_t>(rowbytes_));
    return true;
}

bool tbasicimage::copyto(tbmp& bmp) const {
    if (!bmp.setsize(width_, height_))
        return false;
    for (int32_t y = 0; y < height_; ++y) {
        uint32_t* out = bmp.row(y);
        if (bits_ == 32) {
            // Same byte layout; only the unused fourth byte is dropped.
            const uint8_t* in = row(y);
            for (int32_t x = 0; x < width_; ++x, in += 4)
                out[x] = (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[1]) << 8) | in[0];
        } else {
            // Other depths go through pixel, which widens 8 and 16 bit values to full colours.
            for (int32_t x = 0; x < width_; ++x)
                out[x] = pixel(x, y);
        }
    }
    return true;
}

int32_t tbasicimage::cellwidth() const {
    // A cell count of 0 or less counts as 1, and a width below the count still gives 1: width 10
    // with 3 cells gives 3, width 2 with 5 cells gives 1.
    return std::max(width_ / std::max(animation.cellcount, 1), 1);
}
