#pragma once

#include "fenncore/imaging/tfont.h"
#include "fenncore/imaging/trect.h"
#include "fenncore/platform/tbulkallocator.h"

#include <cstdint>
#include <string>
#include <vector>

// The framework's bitmap: what the window system paints into off screen and
// copies to the host window, and what pictures are drawn onto.
//
// Pixels are always held as 32-bit values 0x00RRGGBB, one uint32_t each, the
// layout the window driver presents, with `stride` pixels from one row to
// the next. A bitmap asked for at 24 bits is still held at 32 so every
// drawing routine has one pixel layout; `bits` remembers what was asked.
// Width and height are never below 1.
//
// The canvas part is a font (name, pixel size, style, colour) and a feather
// level used by textwidth, textheight, textextent and drawtext.
class tbmp {
public:
    tbmp() = default;
    tbmp(int32_t width, int32_t height, int32_t bits = 32);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t bits() const { return bits_; }
    int32_t stride() const { return width_; }
    trect bounds() const { return trect{0, 0, width_ - 1, height_ - 1}; }

    uint32_t* pixels() { return pixels_.data(); }
    const uint32_t* pixels() const { return pixels_.data(); }
    // Row y, 0 <= y < height; no bounds check beyond a programmer assertion.
    uint32_t* row(int32_t y);
    const uint32_t* row(int32_t y) const;

    // Resizes to at least 1 x 1. What lies inside both the old and the new
    // size stays where it was; pixels that are new are black. False (and the
    // bitmap unchanged) when the memory could not be had.
    bool setsize(int32_t width, int32_t height);
    // 24 or 32; any other value is taken as 32. The pixels do not change.
    void setbits(int32_t bits);
    // Every pixel to the colour 0x00BBGGRR.
    void clear(uint32_t colour);

    // Canvas.
    tfont font;
    int32_t feather = 1;   // the "fontfeather" level 0..4 used by drawtext

    int32_t textwidth(const std::string& text) const;
    int32_t textheight(const std::string& text) const;
    // False (and 0 x 0) when no font could be found.
    bool textextent(const std::string& text, int32_t& width, int32_t& height) const;
    // A line of text in the canvas font and colour, top-left at x, y.
    void drawtext(int32_t x, int32_t y, const std::string& text);

    // Copies `from` of another bitmap so that its top-left lands on x, y of
    // this one; both sides are clipped. Copying a bitmap onto itself with
    // overlapping rectangles is handled.
    void copyrect(const tbmp& source, const trect& from, int32_t x, int32_t y);

private:
    int32_t width_ = 1;
    int32_t height_ = 1;
    int32_t bits_ = 32;
    // A window-sized bitmap is filled in whole as soon as it is made, so its
    // pixels come from the bulk allocator (huge pages where they help).
    using pixelstore = std::vector<uint32_t, tbulkallocator<uint32_t>>;
    pixelstore pixels_ = pixelstore(1, 0);
};
