/*
 * Computes where a scroll bar's arrows, track and thumb lie for a range and a position, and maps a
 * dragged thumb back to a position. `scrollgeometry` fills the track, freelength and unitsperpixel
 * that `scrollpositionfor` then reads, so a drag must use the geometry computed for the same bar
 * and range. `arrowrepeatinterval` gives the pause between arrow repeats from how long the arrow
 * has been held.
 */
#include "fenncore/controls/base/scrollgeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// A rectangle that runs from `from` to `to` along the bar and keeps the
// bar's extent across it.
trect along(const trect& bar, bool vertical, int32_t from, int32_t to) {
    return vertical ? trect{bar.left, from, bar.right, to} : trect{from, bar.top, to, bar.bottom};
}

} // namespace

tscrollgeometry scrollgeometry(int32_t content, int32_t view, int32_t position, const trect& bar, bool vertical,
                               int32_t arrowsize, int32_t minthumb) {
    tscrollgeometry g;
    g.content = std::max(content, 0);
    g.view = std::max(view, 0);
    g.maximum = std::max(0, g.content - g.view);
    g.position = std::clamp(position, 0, g.maximum);
    g.needed = g.maximum > 0;
    if (bar.isempty()) return g;

    const int32_t start = vertical ? bar.top : bar.left;
    const int32_t length = vertical ? bar.height() : bar.width();
    const int32_t arrow = std::clamp(arrowsize, 0, length / 2);
    if (arrow > 0) {
        g.startarrow = along(bar, vertical, start, start + arrow - 1);
        g.endarrow = along(bar, vertical, start + length - arrow, start + length - 1);
    }
    const int32_t trackstart = start + arrow;
    const int32_t tracklength = length - 2 * arrow;
    g.track = along(bar, vertical, trackstart, trackstart + tracklength - 1);

    // The range counts its positions, both ends included.
    const int64_t rangecount = static_cast<int64_t>(g.maximum) + 1;
    // A short range gets one pixel per position: a track of 100 with maximum 30 gives rangecount
    // 31, thumb 69 and freelength 31. With maximum 200, 100 - 201 is negative, so the thumb takes
    // minthumb (at least 1): minthumb 20 leaves freelength 80 and 201/80 positions per pixel.
    const auto thumblength = static_cast<int32_t>(std::max<int64_t>(tracklength - rangecount, std::max(minthumb, 1)));
    g.freelength = tracklength - thumblength;
    // With no free length the thumb stays empty and unitsperpixel stays 0, and `scrollpositionfor`
    // then returns the position unchanged.
    if (g.freelength <= 0) return g;
    g.unitsperpixel = static_cast<double>(rangecount) / g.freelength;
    // Position 30 of rangecount 31 on freelength 31 gives offset 30, so the thumb ends on the
    // track's last pixel.
    const auto offset = static_cast<int32_t>(std::lround(static_cast<double>(g.position) / rangecount * g.freelength));
    g.thumb = along(bar, vertical, trackstart + offset, trackstart + offset + thumblength - 1);
    return g;
}

int32_t scrollpositionfor(const tscrollgeometry& g, int32_t thumbstart, bool vertical) {
    if (g.freelength <= 0) return g.position;
    const int32_t trackstart = vertical ? g.track.top : g.track.left;
    const double position = (thumbstart - trackstart) * g.unitsperpixel;
    return static_cast<int32_t>(std::clamp<double>(std::lround(position), 0, g.maximum));
}

int64_t arrowrepeatinterval(int64_t heldms) {
    const auto held = static_cast<double>(std::clamp<int64_t>(heldms, 0, 20000));
    // Falls linearly with the held time: 0 ms gives 170, 10000 ms gives 90, and 20000 ms or more
    // gives 10.
    return static_cast<int64_t>(std::lround((10000.0 - held / 2) * 0.016 + 10));
}
