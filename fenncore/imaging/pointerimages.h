#pragma once

#include "fenncore/platform/tplatformdriver.h"

#include <cstdint>
#include <string>
#include <vector>

// The framework's own pointers: every pointer shape drawn from vector
// outlines into a square picture, filled in a scheme's colour and ringed by
// an outline that contrasts with it, so that the pointer shows on light and
// dark backgrounds alike. Edges are anti-aliased through the alpha channel.

// A pointer picture: width x height pixels of 4 bytes (blue, green, red,
// alpha; alpha not premultiplied), rows top to bottom, and the pixel that is
// the pointer's point.
struct tpointerimage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotx = 0;
    int32_t hoty = 0;
    std::vector<uint8_t> bgra;

    bool empty() const { return width <= 0 || height <= 0 || bgra.empty(); }
    // The pixel at x, y as 0xAARRGGBB; 0 outside the picture.
    uint32_t pixel(int32_t x, int32_t y) const;
};

inline constexpr int32_t pointershapecount = 9;
// The pointer sizes pictures are drawn and scaled at, in pixels.
inline constexpr int32_t smallestpointersize = 16;
inline constexpr int32_t largestpointersize = 256;

// The fill colour (0x00RRGGBB) of a coloured scheme ("orange", "pink",
// "yellow", "purple", "navy", "green", "grey", "black", "white", in any case);
// false for "default", "custom" and names that are no scheme.
bool pointerschemecolour(const std::string& scheme, uint32_t& fill);

// Black or white, whichever stands out more against `fill`.
uint32_t pointeroutlinecolour(uint32_t fill);

// One shape, `size` x `size` pixels (clamped to the sizes above), filled with
// `fill` (0x00RRGGBB) and outlined in pointeroutlinecolour(fill).
tpointerimage drawpointer(tplatformpointer shape, uint32_t fill, int32_t size);

// A picture scaled so that its larger side is `size` pixels (clamped as
// above), keeping its proportions and moving the hot spot with it. Colours
// are mixed by their alpha, so transparent pixels do not darken the edges.
tpointerimage scalepointer(const tpointerimage& image, int32_t size);
