#pragma once

#include "fenncore/imaging/trect.h"

#include <cstdint>

// The edges of a window's frame a press can take hold of. The values are
// the ones the window system's edge queries answer.
enum tframeedge : int32_t {
    edgenone = 0,
    edgeleft = 1,
    edgeright = 2,
    edgetop = 3,
    edgebottom = 4,
};

// What a press on a window's frame took hold of: one horizontal and one
// vertical edge (either may be none) and where the window and the host
// stood at the press, which a drag moves from.
struct tframegrab {
    tframeedge horizontal = edgenone;
    tframeedge vertical = edgenone;
    trect window;
    trect host;
};
