#include "fenncore/controls/base/scrollgeometry.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct tgeometrycase {
    const char* name;
    int32_t content, view, position;
    trect bar;
    bool vertical;
    int32_t arrow, minthumb;
    // Expected.
    int32_t wantposition, wantmaximum;
    trect wanttrack, wantthumb;
};

} // namespace

TEST(scrollgeometry, TableOfRangesAndBars) {
    const tgeometrycase cases[] = {
        // A range of 100 positions in a 200-pixel track: 100-pixel thumb, one position per pixel.
        {"short range", 99, 0, 0, {0, 0, 9, 199}, true, 0, 24, 0, 99, {0, 0, 9, 199}, {0, 0, 9, 99}},
        {"short range at end", 99, 0, 99, {0, 0, 9, 199}, true, 0, 24, 99, 99, {0, 0, 9, 199}, {0, 99, 9, 198}},
        // A long range keeps the smallest thumb.
        {"long range", 999, 0, 0, {0, 0, 9, 199}, true, 0, 24, 0, 999, {0, 0, 9, 199}, {0, 0, 9, 23}},
        {"long range middle", 999, 0, 500, {0, 0, 9, 199}, true, 0, 24, 500, 999, {0, 0, 9, 199}, {0, 88, 9, 111}},
        // Positions outside the range are clamped.
        {"past the end", 999, 0, 5000, {0, 0, 9, 199}, true, 0, 24, 999, 999, {0, 0, 9, 199}, {0, 176, 9, 199}},
        {"before the start", 999, 0, -7, {0, 0, 9, 199}, true, 0, 24, 0, 999, {0, 0, 9, 199}, {0, 0, 9, 23}},
        // Nothing to scroll: the thumb fills the track less one pixel and can move by one.
        {"nothing to scroll", 50, 80, 10, {0, 0, 9, 199}, true, 0, 24, 0, 0, {0, 0, 9, 199}, {0, 0, 9, 198}},
        // Arrows are cut from both ends; the bar's own offset carries over.
        {"arrows", 120, 20, 0, {5, 10, 14, 229}, true, 10, 24, 0, 100, {5, 20, 14, 219}, {5, 20, 14, 118}},
        {"horizontal", 120, 20, 100, {10, 5, 229, 14}, false, 10, 24, 100, 100, {20, 5, 219, 14}, {120, 5, 218, 14}},
        // A bar too short for its thumb shows none.
        {"no room", 999, 0, 3, {0, 0, 9, 19}, true, 0, 24, 3, 999, {0, 0, 9, 19}, {0, 0, -1, -1}},
        // A bar shorter than two arrows splits between them and has no track.
        {"arrows only", 10, 0, 0, {0, 0, 9, 15}, true, 10, 24, 0, 10, {0, 8, 9, 7}, {0, 0, -1, -1}},
        {"empty bar", 10, 0, 4, {0, 0, -1, -1}, true, 10, 24, 4, 10, {0, 0, -1, -1}, {0, 0, -1, -1}},
    };
    for (const tgeometrycase& c : cases) {
        SCOPED_TRACE(c.name);
        const tscrollgeometry g = scrollgeometry(c.content, c.view, c.position, c.bar, c.vertical, c.arrow, c.minthumb);
        EXPECT_EQ(g.position, c.wantposition);
        EXPECT_EQ(g.maximum, c.wantmaximum);
        EXPECT_EQ(g.needed, c.wantmaximum > 0);
        EXPECT_EQ(g.track, c.wanttrack);
        EXPECT_EQ(g.thumb, c.wantthumb);
    }
}

TEST(scrollgeometry, DraggedThumbGivesBackThePositionItShows) {
    const trect bar{0, 0, 9, 199};
    for (int32_t maximum : {1, 99, 150, 999, 100000}) {
        for (int32_t position : {0, 1, maximum / 3, maximum / 2, maximum - 1, maximum}) {
            SCOPED_TRACE(testing::Message() << maximum << " at " << position);
            const tscrollgeometry g = scrollgeometry(maximum, 0, position, bar, true, 0, 24);
            const int32_t back = scrollpositionfor(g, g.thumb.top, true);
            // One pixel covers unitsperpixel positions, so the way back is
            // as exact as the pixel grid allows.
            EXPECT_LE(std::abs(back - position), static_cast<int32_t>(g.unitsperpixel) + 1);
        }
    }
    const tscrollgeometry g = scrollgeometry(99, 0, 0, bar, true, 0, 24);
    EXPECT_EQ(scrollpositionfor(g, 40, true), 40);
    EXPECT_EQ(scrollpositionfor(g, -30, true), 0);
    EXPECT_EQ(scrollpositionfor(g, 500, true), 99);
    // Without a thumb there is nothing to drag; the position stays.
    const tscrollgeometry none = scrollgeometry(999, 0, 7, trect{0, 0, 9, 19}, true, 0, 24);
    EXPECT_EQ(scrollpositionfor(none, 10, true), 7);
}
