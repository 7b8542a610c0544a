/*
 * Checks tbmp, a bitmap held at 32 bits a pixel and reached through row pointers. It covers the
 * clamping of size and depth, the content kept when setsize changes the size, the channel order of
 * clear, and copyrect. For copyrect it checks clipping on both bitmaps and copying within one
 * bitmap between overlapping areas. The numbered helper gives each pixel its own value so that any
 * misplaced copy shows.
 */
#include "fenncore/imaging/tbmp.h"
#include "tests/imaging/imagingtestutil.h"

#include <gtest/gtest.h>

using namespace imagingtest;

namespace {

// Pixel value = x + 16 * y + base, so any misplaced pixel shows.
tbmp numbered(int32_t w, int32_t h, uint32_t base = 0) {
    tbmp b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.row(y)[x] = base + static_cast<uint32_t>(x + 16 * y);
    return b;
}

TEST(tbmp, SizeDepthAndRows) {
    struct {
        int32_t w, h, bits;
        int32_t ew, eh, ebits;
    } cases[] = {
        {8, 6, 32, 8, 6, 32},
        {8, 6, 24, 8, 6, 24},
        {0, 0, 32, 1, 1, 32},
        {-5, 3, 16, 1, 3, 32},
    };
    for (const auto& c : cases) {
        tbmp b(c.w, c.h, c.bits);
        EXPECT_EQ(b.width(), c.ew);
        EXPECT_EQ(b.height(), c.eh);
        EXPECT_EQ(b.bits(), c.ebits);
        // Stride is counted in pixels, so it equals the width.
        EXPECT_EQ(b.stride(), c.ew);   // held at 32 bits whatever was asked
        EXPECT_EQ(b.row(c.eh - 1), b.pixels() + (c.eh - 1) * b.stride());
    }
    tbmp d;
    EXPECT_EQ(d.width(), 1);
    EXPECT_EQ(d.height(), 1);
}

TEST(tbmp, SetsizeKeepsWhatFits) {
    tbmp b = numbered(8, 6);
    // Columns 0 to 4 and rows 0 to 5 keep their values; rows 6 to 8 are new and read 0.
    ASSERT_TRUE(b.setsize(5, 9));
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(b.row(y)[x], y < 6 ? static_cast<uint32_t>(x + 16 * y) : 0u) << x << "," << y;
    ASSERT_TRUE(b.setsize(0, -1));
    EXPECT_EQ(b.width(), 1);
    EXPECT_EQ(b.height(), 1);
    EXPECT_EQ(b.row(0)[0], 0u);

    // clear takes its colour with red in the low byte and stores it with red in the high byte, so
    // 0x0000FF reads back 0xFF0000.
    b.clear(0x0000FF);
    EXPECT_EQ(b.row(0)[0], 0xFF0000u);
}

TEST(tbmp, CopyrectClipsBothSides) {
    const tbmp source = numbered(8, 6, 0x1000);
    struct {
        trect from;
        int32_t x, y;
        // The target pixel (tx, ty) takes the source pixel (tx - dx, ty - dy)
        // inside `hit`; all else stays 0.
        trect hit;
        int32_t dx, dy;
    } cases[] = {
        {{1, 1, 3, 2}, 4, 3, {4, 3, 6, 4}, 3, 2},
        {{-2, -2, 2, 2}, 0, 0, {2, 2, 4, 4}, 2, 2},     // source rect sticks out top-left
        {{0, 0, 7, 5}, 5, 4, {5, 4, 7, 5}, 5, 4},       // target sticks out bottom-right
        {{0, 0, 7, 5}, -6, -4, {0, 0, 1, 1}, -6, -4},   // target starts off the bitmap
        {{0, 0, 7, 5}, 8, 0, {0, 0, -1, -1}, 0, 0},     // entirely off
    };
    // Rectangles include both edges: {1, 1, 3, 2} is 3 by 2 and lands on {4, 3, 6, 4}. A source
    // rect from -2 is cut to 0 and the target start moves the same 2 pixels. A target at -6 keeps
    // only the part landing at 0 or beyond. Starting at x = 8 copies nothing, and {0, 0, -1, -1}
    // holds no pixel.
    for (const auto& c : cases) {
        tbmp target = filled(8, 6, 0);
        target.copyrect(source, c.from, c.x, c.y);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const uint32_t want = c.hit.contains(x, y) ? source.row(y - c.dy)[x - c.dx] : 0u;
                EXPECT_EQ(target.row(y)[x], want) << "case at " << c.x << "," << c.y << ": " << x << "," << y;
            }
    }
}

// Each shift direction must give the same pixels as copying from an untouched copy, so copyrect
// must not read pixels it has already overwritten.
TEST(tbmp, CopyrectWithinItselfOverlapping) {
    for (const auto& [dx, dy] : {std::pair{1, 1}, std::pair{-1, -1}, std::pair{2, 0}, std::pair{0, -2}}) {
        const tbmp before = numbered(8, 6);
        tbmp b = numbered(8, 6);
        const trect from{2, 2, 5, 3};
        b.copyrect(b, from, from.left + dx, from.top + dy);
        for (int32_t y = from.top; y <= from.bottom; ++y)
            for (int32_t x = from.left; x <= from.right; ++x)
                EXPECT_EQ(b.row(y + dy)[x + dx], before.row(y)[x]) << dx << "," << dy << ": " << x << "," << y;
    }
}

}  // namespace
