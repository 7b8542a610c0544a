#pragma once

#include "fenncore/imaging/drawing.h"
#include "fenncore/imaging/trect.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

class tbasicimage;
class tbmp;
class tstr8;

// TEA, the framework's own picture format: a header and then run-length
// coded pixels, four bytes a run (red, green, blue, count 1..250; a count of
// 0 stands for no pixels). The runs cover the picture row by row from the
// top, left to right, and a run carries on from the end of one row into the
// next. There is no terminator. All integers are little-endian signed 32-bit.
//
//   version 1, 13 bytes: "TEA1#", width, height
//   version 2, 27 bytes: "TEA2#", transparent flag byte, recolour flag byte,
//                        four zero bytes, two carried values, width, height
//
// The carried values mean nothing to this system; they are written as 0 for
// a new picture and copied unchanged when a picture is saved again.

inline constexpr int32_t teaheader1 = 13;
inline constexpr int32_t teaheader2 = 27;
inline constexpr int32_t tearunlimit = 250;

struct teaheader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t headersize = 0;    // 13 or 27: where the runs start
    int32_t version = 0;       // 1 or 2
    bool transparent = false;  // the colour of the first run is not drawn
    bool recolour = false;     // (0,0,0) and (0,0,1) may be drawn in the caller's colours
    int32_t carried1 = 0;
    int32_t carried2 = 0;
};

// Reads a header. False when the buffer holds fewer than 13 bytes (fewer
// than 28 for version 2), when the first five bytes are neither "TEA1#" nor
// "TEA2#", or when the width or height is below 1; `header` is then reset.
// The sizes are not capped here: drawing needs no memory of the picture's
// size, and decoding into an image applies the picture limits.
bool teainfo(const uint8_t* data, size_t size, teaheader& header);
// The same for a lent buffer.
bool teainfo(tstr8* buffer, teaheader& header);

// The most pixels the runs of a picture of `size` bytes in all can cover
// after its header: tearunlimit for each whole run. A header that claims
// more is not a picture these bytes hold, and decoding it would only
// allocate room for pixels that are not there.
int64_t teapixelroom(size_t size, const teaheader& header);

// Whether the bytes start with one of the two magics (a header may still be
// refused by teainfo).
bool teamagic(const uint8_t* data, size_t size);

// Writes an image of 8, 24 or 32 bits per pixel as a TEA picture into the
// lent buffer, replacing what it held. An 8-bit pixel v is the colour
// (v, v, v). `message` starts as "Task failed", which is what any other bit
// depth ends with, and is "Out of memory" while the runs are written; it is
// emptied on success. On failure the buffer is left empty.
bool teawrite(const tbasicimage& image, bool version2, bool transparent, bool recolour, int32_t carried1,
              int32_t carried2, tstr8* buffer, std::string& message);

// How teadraw places a picture.
struct teadrawoptions {
    int32_t x = 0;   // where the picture's top-left pixel lands in the target
    int32_t y = 0;
    // Each picture pixel covers scale x scale target pixels; 1..4 (the
    // framework's icon scale), other values are clamped.
    int32_t scale = 1;
    // Only target pixels inside this rectangle (and inside the target) are
    // written.
    trect clip{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    // Picture rows wanted from the top; decoding stops once the position has
    // passed them. Below 0: every row.
    int32_t rows = -1;
    // With the header's transparent flag, pixels of the first run's colour
    // are left out so what lies under them shows. Off: every pixel is placed.
    bool transparency = true;
    // With the header's recolour flag, (0,0,0) is drawn in recolour1 and
    // (0,0,1) in recolour2 (framework colours 0x00BBGGRR); an unset colour
    // leaves its marker as it is.
    uint32_t recolour1 = unsetcolour;
    uint32_t recolour2 = unsetcolour;
};

// Decodes the runs of a TEA picture onto an image (any depth) or a bitmap.
// Data that ends early, or a last run shorter than four bytes, leaves the
// pixels after it untouched; runs past the last pixel are ignored. False
// only when the header fails teainfo (nothing is drawn then).
bool teadraw(const uint8_t* data, size_t size, tbasicimage& target, const teadrawoptions& options = {});
bool teadraw(const uint8_t* data, size_t size, tbmp& target, const teadrawoptions& options = {});
