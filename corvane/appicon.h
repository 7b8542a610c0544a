#pragma once

#include <cstdint>
#include <vector>

class tplatformdriver;

// The program's own icon, the 64 px picture of its desktop launcher, built
// into the program so the window shows it wherever the program was copied.

// The icon decoded: 64 x 64 pixels of 4 bytes (blue, green, red, alpha).
// False when the built-in picture does not decode.
bool appiconpixels(std::vector<uint8_t>& bgra, int32_t& width, int32_t& height);

// Hands the icon to the window driver; false when it could not be decoded.
bool setappicon(tplatformdriver& driver);
