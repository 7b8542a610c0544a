#pragma once

#include "fenncore/imaging/trect.h"

#include <cstdint>

// Where the parts of a scroll bar lie for a given range, in the same
// coordinates as the bar rectangle it was computed for. Every scroll bar of
// the framework (the scroll bar control, the bar of an embedded menu list)
// takes its layout and its hit tests from this one calculation.
struct tscrollgeometry {
    int32_t content = 0;       // length of what is scrolled
    int32_t view = 0;          // the part of it that can be seen at once
    int32_t position = 0;      // clamped to 0..maximum
    int32_t maximum = 0;       // max(0, content - view)
    bool needed = false;       // there is something to scroll (maximum > 0)
    trect startarrow{};        // empty when the bar has no arrow buttons
    trect endarrow{};
    trect track{};             // the bar less its arrow buttons
    trect thumb{};             // empty when the track has no room to move it
    int32_t freelength = 0;    // track length less thumb length
    double unitsperpixel = 0;  // positions per pixel of thumb movement
};

// Lays out a bar of `bar` for a range of `content` seen through `view`. The
// arrow buttons take `arrowsize` pixels at each end (0: none; a bar too short
// for both gets half its length each). The thumb is as long as the track less
// one pixel per position of the range, but never shorter than `minthumb`, so
// a short range moves one position per pixel and a long one keeps a thumb
// that can still be grabbed.
tscrollgeometry scrollgeometry(int32_t content, int32_t view, int32_t position, const trect& bar, bool vertical,
                               int32_t arrowsize, int32_t minthumb);

// The position that puts the thumb's leading edge (top, or left for a
// horizontal bar) at `thumbstart`, clamped to 0..maximum.
int32_t scrollpositionfor(const tscrollgeometry& g, int32_t thumbstart, bool vertical);

// Holding a scroll bar's arrow repeats its step: the first repeat comes
// `arrowrepeatdelay` ms after the press, the next ones `arrowrepeatinterval`
// apart: 170 ms at first, falling to 10 ms after 20 seconds held.
inline constexpr int64_t arrowrepeatdelay = 500;
int64_t arrowrepeatinterval(int64_t heldms);

// Content that the parts around it squeeze keeps room for three rows of
// text of `rowheight` and its own `frame`: a list or a log squeezed to one
// row is of no use, so the parts around it give way first. Every container
// that stacks parts around content asks this one rule.
constexpr int32_t keptcontentroom(int32_t rowheight, int32_t frame = 0) { return 3 * rowheight + frame; }
