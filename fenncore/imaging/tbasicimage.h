#pragma once

#include "fenncore/imaging/tanimationinformation.h"

#include <cstdint>
#include <vector>

class tbmp;

// An in-memory picture of 8, 16, 24 or 32 bits per pixel, rows top to
// bottom, each row `rowbytes` bytes. Pixel layouts, in memory order:
//   8   one grey level v, read as the colour (v, v, v);
//   16  a little-endian RGB 5-6-5 word (red in the top 5 bits);
//   24  blue, green, red;
//   32  blue, green, red, and a fourth byte that is kept but not drawn,
//       so a 32-bit row has the layout of a tbmp row.
// Width and height are never below 1. `animation` describes the picture's
// cells and drawing options; setsize leaves it as it is.
class tbasicimage {
public:
    tbasicimage() = default;
    tbasicimage(int32_t width, int32_t height, int32_t bits);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t bits() const { return bits_; }
    int32_t rowbytes() const { return rowbytes_; }

    uint8_t* row(int32_t y);
    const uint8_t* row(int32_t y) const;

    // Resizes to at least 1 x 1 at 8, 16, 24 or 32 bits; the content is
    // cleared to zero. False (and nothing changed) for another bit depth or
    // when the memory could not be had.
    bool setsize(int32_t width, int32_t height, int32_t bits);

    // The pixel at x, y as 0x00RRGGBB; 0 outside the image.
    uint32_t pixel(int32_t x, int32_t y) const;
    // Stores 0x00RRGGBB at x, y in the image's own depth (grey images take
    // the mean of red, green and blue); outside the image nothing happens.
    void setpixel(int32_t x, int32_t y, uint32_t rgb);

    // A copy of another image: size, depth, pixels and animation record.
    // False when the memory could not be had; this image is then unchanged.
    bool copyfrom(const tbasicimage& other);
    // A 32-bit copy of a bitmap's pixels (the animation record is kept).
    bool copyfrom(const tbmp& bmp);
    // Writes the pixels onto a bitmap of the same size (resizing it).
    bool copyto(tbmp& bmp) const;

    // Width of one animation cell: width / cell count, at least 1.
    int32_t cellwidth() const;

    tanimationinformation animation;

private:
    int32_t width_ = 1;
    int32_t height_ = 1;
    int32_t bits_ = 32;
    int32_t rowbytes_ = 4;
    std::vector<uint8_t> data_ = std::vector<uint8_t>(4, 0);
};
