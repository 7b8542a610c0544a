#pragma once

#include "fenncore/imaging/pointerimages.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Reading a pointer picture from a file's bytes. The format is told by the
// first bytes: a cursor (CUR) or icon (ICO) file, whose image nearest to
// `wanted` pixels is taken (a cursor's own hot spot with it, an icon's at
// its top-left corner); an animated cursor (ANI), whose first frame is taken
// the same way; and, when `pictures` is set, any other picture the picture
// decoder reads (PNG, GIF, BMP, ...), whose first frame is taken with its
// hot spot at the top-left corner.
//
// The bytes come from files nobody vouches for, so every count, size and
// offset is checked against the buffer and the limits below before it is
// used. A buffer that does not give a picture leaves `image` empty and
// returns false with a short reason in `error`.
inline constexpr size_t largestpointerfile = size_t{4} * 1024 * 1024;
inline constexpr int32_t largestpointerside = 1024;

bool readpointerfile(const uint8_t* data, size_t size, int32_t wanted, bool pictures, tpointerimage& image,
                     std::string& error);
