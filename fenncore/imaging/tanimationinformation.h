#pragma once

#include <cstdint>

// What an image knows beyond its pixels. An animated picture holds its cells
// side by side in one image: cell i covers the columns i * w .. i * w + w - 1
// with w = image width / cellcount.
struct tanimationinformation {
    int32_t cellcount = 1;
    int32_t celldelay = 0;     // ms between cells; 0 = still picture
    int32_t bits = 24;         // bit depth of the picture as it was stored
    bool transparent = false;  // the colour of the top-left pixel is not drawn
    bool recolour = false;     // black (0,0,0) and (0,0,1) may be replaced when drawn
};
