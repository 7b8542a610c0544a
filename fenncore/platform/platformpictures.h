#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A decoded picture: `frames` frames of width x height side by side, so each
// row holds width * frames pixels of 4 bytes each (blue, green, red, alpha),
// rows top to bottom. Frame i covers the columns i * width .. i * width +
// width - 1. `delayms` is the time between frames (0 for a still picture)
// and `bits` the bit depth the picture was stored with.
struct tplatformpicture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t frames = 0;
    int32_t delayms = 0;
    int32_t bits = 0;
    std::vector<uint8_t> bgra;
};

// Pictures larger than this (all frames together) are refused before they
// are decoded, and so are animations with more frames than the second limit:
// the buffers come from files that nobody vouches for.
inline constexpr int64_t largestpicturepixels = int64_t{64} * 1024 * 1024;
inline constexpr int32_t largestpictureframes = 1000;

// Decodes a BMP, GIF, PNG, JPEG, ICO, CUR or ANI picture; the format is told
// by the first bytes, not by a name. GIF and ANI give every frame; the other
// formats one. A GIF damaged after its first complete frame gives the frames
// before the damage. An icon or cursor file with several images gives the
// largest one (the deepest among equally large ones). False, with a short
// reason in `error` when one is asked for, for anything else, for a damaged
// picture and for one beyond the limits above; `picture` is then left empty.
bool platformdecodepicture(const uint8_t* data, size_t size, tplatformpicture& picture, std::string* error = nullptr);

// Encodes the first frame of a picture as a PNG file image (red, green, blue;
// the alpha byte is not kept). False, with a short reason in `error` when one
// is asked for, for an empty picture or when the encoder fails.
bool platformencodepng(const tplatformpicture& picture, std::vector<uint8_t>& png, std::string* error = nullptr);
