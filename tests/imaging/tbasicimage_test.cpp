/*
 * Checks tbasicimage, an image of 8, 16, 24 or 32 bits a pixel with animation settings. It covers
 * the defaults of a new image, which depths setsize accepts and how rows are laid out, how colours
 * come back at each depth, and copying to and from another image or a tbmp. Each test reads the
 * image back through pixel, row, width and bits.
 */
#include "fenncore/imaging/tbasicimage.h"
#include "fenncore/imaging/tbmp.h"

#include <gtest/gtest.h>

namespace {

TEST(tbasicimage, DepthsRowsAndAnimationDefaults) {
    tbasicimage im;
    EXPECT_EQ(im.width(), 1);
    EXPECT_EQ(im.height(), 1);
    EXPECT_EQ(im.animation.cellcount, 1);
    EXPECT_EQ(im.animation.celldelay, 0);
    EXPECT_EQ(im.animation.bits, 24);
    EXPECT_FALSE(im.animation.transparent);
    EXPECT_FALSE(im.animation.recolour);

    for (int32_t bits : {8, 16, 24, 32}) {
        ASSERT_TRUE(im.setsize(5, 3, bits));
        // Rows are width times bytes a pixel with no padding, e.g. 5 * 24 / 8 = 15, and row(2)
        // lying two rowbytes after row(0) shows the rows are packed back to back.
        EXPECT_EQ(im.rowbytes(), 5 * bits / 8);
        EXPECT_EQ(im.row(2), im.row(0) + 2 * im.rowbytes());
    }
    // A refused depth leaves the image as the last accepted setsize made it, 5 wide at 32 bits.
    for (int32_t bits : {0, 1, 4, 12, 48}) {
        EXPECT_FALSE(im.setsize(7, 7, bits)) << bits;
        EXPECT_EQ(im.width(), 5);
        EXPECT_EQ(im.bits(), 32);
    }
    // Sizes below 1 are held at 1 rather than refused.
    ASSERT_TRUE(im.setsize(0, -3, 8));
    EXPECT_EQ(im.width(), 1);
    EXPECT_EQ(im.height(), 1);
}

TEST(tbasicimage, PixelsRoundTripPerDepth) {
    struct {
        int32_t bits;
        uint32_t in, out;
    } cases[] = {
        {32, 0x123456, 0x123456},
        {24, 0xABCDEF, 0xABCDEF},
        {16, 0xFF0000, 0xFF0000},
        {16, 0x00FF00, 0x00FF00},
        {16, 0x0000FF, 0x0000FF},
        {16, 0xFFFFFF, 0xFFFFFF},
        {16, 0x808080, 0x848284},   // 5-6-5 loses the low bits
        {8, 0x404040, 0x404040},
        {8, 0x300000, 0x101010},    // grey is the mean of the channels
    };
    // At 16 bits the expected values match the kept top bits repeated into the low ones: red 0x80
    // keeps 10000 and reads back 10000100 = 0x84. At 8 bits 0x300000 averages to (0x30 + 0 + 0) /
    // 3 = 0x10.
    for (const auto& c : cases) {
        tbasicimage im(3, 2, c.bits);
        im.setpixel(2, 1, c.in);
        EXPECT_EQ(im.pixel(2, 1), c.out) << c.bits << " " << std::hex << c.in;
        EXPECT_EQ(im.pixel(1, 1), 0u);
        // x = 3 is one past the last column of a 3-wide image.
        im.setpixel(3, 1, c.in);   // outside: ignored
        EXPECT_EQ(im.pixel(3, 1), 0u);
    }
    // 24 bits are stored blue, green, red in memory.
    tbasicimage im(1, 1, 24);
    // 0x112233 puts blue 0x33 in byte 0 and red 0x11 in byte 2.
    im.setpixel(0, 0, 0x112233);
    EXPECT_EQ(im.row(0)[0], 0x33);
    EXPECT_EQ(im.row(0)[2], 0x11);
}

TEST(tbasicimage, CopiesAndCells) {
    tbasicimage a(6, 2, 24);
    a.setpixel(5, 1, 0x445566);
    a.animation.cellcount = 3;
    a.animation.celldelay = 80;
    a.animation.transparent = true;
    // Cell width is width over cell count: 6 / 3 = 2.
    EXPECT_EQ(a.cellwidth(), 2);

    tbasicimage b(1, 1, 8);
    // copyfrom replaces b's 1x1 size and 8-bit depth as well as its pixels and animation settings.
    ASSERT_TRUE(b.copyfrom(a));
    EXPECT_EQ(b.width(), 6);
    EXPECT_EQ(b.bits(), 24);
    EXPECT_EQ(b.pixel(5, 1), 0x445566u);
    EXPECT_EQ(b.animation.cellcount, 3);
    EXPECT_EQ(b.animation.celldelay, 80);
    EXPECT_TRUE(b.animation.transparent);

    // Through a bitmap and back.
    tbmp bmp;
    ASSERT_TRUE(a.copyto(bmp));
    EXPECT_EQ(bmp.width(), 6);
    EXPECT_EQ(bmp.row(1)[5], 0x445566u);
    bmp.row(0)[0] = 0x010203;
    tbasicimage c;
    ASSERT_TRUE(c.copyfrom(bmp));
    // An image filled from a tbmp takes 32 bits, whatever depth it had.
    EXPECT_EQ(c.bits(), 32);
    EXPECT_EQ(c.pixel(0, 0), 0x010203u);
    EXPECT_EQ(c.pixel(5, 1), 0x445566u);

    // 6 / 10 would be 0, so the width is held at 1; a count of 0 gives one cell of the full width.
    a.animation.cellcount = 10;   // more cells than columns
    EXPECT_EQ(a.cellwidth(), 1);
    a.animation.cellcount = 0;
    EXPECT_EQ(a.cellwidth(), 6);
}

}  // namespace
