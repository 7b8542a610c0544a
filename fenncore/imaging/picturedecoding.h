#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class tbasicimage;
class tstr8;

// Decodes a BMP, GIF, PNG, JPEG, ICO, CUR, ANI or TEA picture into a 32-bit
// image. An animation's frames become the image's cells, side by side, and its
// animation record tells the cell count, the delay between cells (0 for a
// still picture) and the bit depth the picture was stored with; `recolour`
// is off except for a TEA picture, whose transparent and recolour flags the
// record takes over from its header (a TEA header that does not read gives
// "Unknown format"; a TEA picture whose runs end early leaves the rest
// black, but one whose bytes could not hold as many pixels as its header
// says, even in runs of the longest length, is refused). Pixels that the picture leaves fully transparent are keyed out
// (see picturedecoding.cpp for how). A buffer that does not decode leaves a
// 1 x 1 image with a fresh animation record and returns false, with the
// reason in `error` when one is asked for.
bool decodepicture(const uint8_t* data, size_t size, tbasicimage& image, std::string* error = nullptr);
bool decodepicture(const tstr8& data, tbasicimage& image, std::string* error = nullptr);
