/*
 * Exercises the drawing routines on small bitmaps filled with one background pixel, then reads the
 * results back through the helpers' text pictures, pixel sets and counts. Colour arguments are
 * 0x00BBGGRR and land in the bitmap with red and blue exchanged, so pictures are matched against
 * inkpixel rather than ink. Every routine takes a clip rectangle before the target rectangle, and
 * both have inclusive edges. Optional trailing arguments cover rounded corners, zoom, gradient
 * effects, per-edge colours, dotting, bands with sparkle, image scaling, cells, transparency and
 * recolouring.
 */
#include "fenncore/imaging/drawing.h"
#include "fenncore/imaging/tbasicimage.h"
#include "fenncore/imaging/tbmp.h"
#include "tests/imaging/imagingtestutil.h"

#include <gtest/gtest.h>

using namespace imagingtest;

namespace {

constexpr uint32_t paper = 0x101010;     // bitmap background, as a pixel
constexpr uint32_t ink = 0x3366CC;       // a colour 0x00BBGGRR ...
// Exchanging the outer bytes of 0x3366CC gives 0xCC6633; the middle byte, green, never moves.
constexpr uint32_t inkpixel = 0xCC6633;  // ... and the pixel it becomes

TEST(drawing, ColourAndPixelSwapRedAndBlue) {
    EXPECT_EQ(colourtopixel(0x0000FF), 0xFF0000u);
    EXPECT_EQ(colourtopixel(ink), inkpixel);
    EXPECT_EQ(pixeltocolour(inkpixel), ink);
}

TEST(drawing, FillrectInclusiveEdgesAndClipping) {
    // Right and bottom edges are inclusive, so {0, 0, 7, 5} covers every pixel of the 8 x 6
    // bitmaps used here.
    const trect all{0, 0, 7, 5};
    struct {
        trect rect;
        trect clip;
        const char* expected;
    } cases[] = {
        {{1, 1, 4, 3}, all,
         "........\n"
         ".####...\n"
         ".####...\n"
         ".####...\n"
         "........\n"
         "........\n"},
        // The clip cuts the rectangle on its left; its own edges stay inclusive.
        {{1, 1, 4, 3}, {2, 0, 7, 2},
         "........\n"
         "..###...\n"
         "..###...\n"
         "........\n"
         "........\n"
         "........\n"},
        // Far outside the bitmap on three sides: only the bitmap is touched.
        {{-100, 4, 100, 100}, all,
         "........\n"
         "........\n"
         "........\n"
         "........\n"
         "########\n"
         "########\n"},
        // A single pixel, an empty rectangle, a clip that misses.
        {{7, 5, 7, 5}, all,
         "........\n"
         "........\n"
         "........\n"
         "........\n"
         "........\n"
         ".......#\n"},
        // Edges at the ends of int32_t: the whole bitmap, no overflow.
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, all,
         "########\n########\n########\n########\n########\n########\n"},
        {{3, 2, 2, 4}, all,
         "........\n........\n........\n........\n........\n........\n"},
        {{0, 0, 7, 5}, {8, 0, 20, 5},
         "........\n........\n........\n........\n........\n........\n"},
    };
    // In the third case, columns -100 to 100 and rows 4 to 100 shrink to the bitmap's last two
    // rows.
    for (const auto& c : cases) {
        tbmp b = filled(8, 6, paper);
        fillrect(b, c.clip, c.rect, ink);
        EXPECT_EQ(picture(b, inkpixel), c.expected) << c.rect.left << "," << c.rect.top << " clip " << c.clip.left;
    }
    tbmp b = filled(8, 6, paper);
    // With unsetcolour the fill leaves every pixel as it was, so only the paper value remains.
    fillrect(b, all, all, unsetcolour);
    EXPECT_EQ(distinctpixels(b), std::set<uint32_t>{paper});

    // The other shapes with such a rectangle draw their edges far off the bitmap.
    const trect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    outline(b, all, huge, ink, true, 4);
    edges(b, all, huge, ink, ink, ink, ink, true);
    band(b, all, huge, ink, true, 3);
    // Still one value: the outline of width 4, the rounded four-coloured edges and the band of
    // width 3 wrote nothing, though each spanned the whole int32_t range.
    EXPECT_EQ(distinctpixels(b), std::set<uint32_t>{paper});
}

TEST(drawing, RoundedCornersLeaveCornerPixels) {
    tbmp b = filled(8, 6, paper);
    // At zoom 1 on an 8 x 6 rectangle, each rounded corner removes exactly one pixel.
    fillrect(b, b.bounds(), b.bounds(), ink, true);
    EXPECT_EQ(picture(b, inkpixel),
              ".######.\n"
              "########\n"
              "########\n"
              "########\n"
              "########\n"
              ".######.\n");

    // From 11 pixels on, the corner is 3, 2, 1, 1, 1 pixels deep at zoom 1.
    tbmp big = filled(12, 12, paper);
    fillrect(big, big.bounds(), big.bounds(), ink, true);
    // Row 0 loses 3 pixels at each end, 12 - 6 = 6; row 1 loses 2, giving 8; rows 2 to 4 lose 1;
    // rows 5 and 6 are full; the bottom mirrors the top.
    const int32_t expectedwidth[12] = {6, 8, 10, 10, 10, 12, 12, 10, 10, 10, 8, 6};
    for (int32_t y = 0; y < 12; ++y) {
        EXPECT_EQ(countwhere(big, [&](int32_t, int32_t py, uint32_t p) { return py == y && p == inkpixel; }),
                  expectedwidth[y])
            << "row " << y;
    }
}

TEST(drawing, RoundedCornersAtHigherZoomAreSymmetricAndDeeper) {
    for (int32_t zoom = 2; zoom <= 4; ++zoom) {
        tbmp b = filled(50, 40, paper);
        fillrect(b, b.bounds(), b.bounds(), ink, true, {}, unsetcolour, zoom);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 50; ++x) {
                const uint32_t p = b.row(y)[x];
                // Each pixel is compared with its left-right and top-bottom mirrors; ASSERT leaves
                // the test at the first mismatch instead of reporting up to 2,000 per zoom.
                ASSERT_EQ(p, b.row(y)[49 - x]) << zoom << ": " << x << "," << y;
                ASSERT_EQ(p, b.row(39 - y)[x]) << zoom << ": " << x << "," << y;
            }
        // The corner grows with the zoom: the top row loses more than 3 pixels.
        EXPECT_GT(roundinset(0, 40, zoom), 3) << zoom;
        EXPECT_EQ(b.row(0)[roundinset(0, 40, zoom) - 1], paper);
        // The pixel just before roundinset(0, 40, zoom) in row 0 is paper and the one at it is
        // ink.
        EXPECT_EQ(b.row(0)[roundinset(0, 40, zoom)], inkpixel);
        // Half way down, the fill reaches column 0, so the rounding does not reach the middle row.
        EXPECT_EQ(b.row(20)[0], inkpixel);
    }
}

TEST(drawing, GradientEffectShadesInTheStatedDirection) {
    const uint32_t grey = 0x808080;
    // Takes the low byte of column 3 as the row's level; 0x808080 gives 0x80.
    auto level = [](const tbmp& b, int32_t y) { return static_cast<int32_t>(b.row(y)[3] & 255); };

    tbmp up = filled(8, 6, paper);
    fillrect(up, up.bounds(), up.bounds(), grey, false, "g50");
    tbmp down = filled(8, 6, paper);
    fillrect(down, down.bounds(), down.bounds(), grey, false, "g-50");
    EXPECT_EQ(level(up, 0), 0x80);
    EXPECT_EQ(level(down, 0), 0x80);
    for (int32_t y = 1; y < 6; ++y) {
        // The level must change on every row: rising for g50, falling for g-50.
        EXPECT_GT(level(up, y), level(up, y - 1)) << y;
        EXPECT_LT(level(down, y), level(down, y - 1)) << y;
    }
    // The bottom row has gone half way to white, or to black.
    EXPECT_NEAR(level(up, 5), (0x80 + 255) / 2, 1);
    EXPECT_NEAR(level(down, 5), 0x80 / 2, 1);
    // Every row is one colour.
    for (int32_t y = 0; y < 6; ++y)
        EXPECT_EQ(up.row(y)[0], up.row(y)[7]);

    // A second colour is the target whatever the sign; 100 reaches it.
    tbmp to = filled(8, 6, paper);
    // 0xFF0000 in 0x00BBGGRR form reaches the bitmap as pixel 0x0000FF, which the bottom row must
    // equal.
    fillrect(to, to.bounds(), to.bounds(), 0x000000, false, "g100", 0xFF0000);
    EXPECT_EQ(to.row(0)[0], 0x000000u);
    EXPECT_EQ(to.row(5)[0], 0x0000FFu);

    // An empty string, a zero amount, an unknown letter, a letter without a number and a number
    // followed by other text all give a plain fill; 0x808080 is the same as colour or as pixel.
    for (const char* flat : {"", "g0", "x50", "g", "g5x"}) {
        tbmp b = filled(8, 6, paper);
        fillrect(b, b.bounds(), b.bounds(), grey, false, flat);
        EXPECT_EQ(distinctpixels(b), std::set<uint32_t>{0x808080}) << flat;
    }
}

TEST(drawing, OutlineRepeatsInwardsByZoom) {
    tbmp one = filled(8, 6, paper);
    outline(one, one.bounds(), one.bounds(), ink);
    EXPECT_EQ(picture(one, inkpixel),
              "########\n"
              "#......#\n"
              "#......#\n"
              "#......#\n"
              "#......#\n"
              "########\n");

    tbmp two = filled(8, 6, paper);
    // At zoom 2 the frame is two pixels thick, the second ring one pixel inside the first.
    outline(two, two.bounds(), two.bounds(), ink, false, 2);
    EXPECT_EQ(picture(two, inkpixel),
              "########\n"
              "########\n"
              "##....##\n"
              "##....##\n"
              "########\n"
              "########\n");

    tbmp round = filled(8, 6, paper);
    // Rounded: each corner pixel is left out and the pixel diagonally inside it is inked, so the
    // frame stays closed around the bend.
    outline(round, round.bounds(), round.bounds(), ink, true);
    EXPECT_EQ(picture(round, inkpixel),
              ".######.\n"
              "##....##\n"
              "#......#\n"
              "#......#\n"
              "##....##\n"
              ".######.\n");

    const uint32_t fillc = 0x00FF00;
    tbmp both = filled(8, 6, paper);
    // The outline colour goes on the border of {1, 1, 6, 4} and the fill colour only on the
    // interior, columns 2 to 5 of rows 2 and 3; the two pictures never overlap.
    fillandoutline(both, both.bounds(), trect{1, 1, 6, 4}, fillc, ink);
    EXPECT_EQ(picture(both, inkpixel),
              "........\n"
              ".######.\n"
              ".#....#.\n"
              ".#....#.\n"
              ".######.\n"
              "........\n");
    EXPECT_EQ(picture(both, colourtopixel(fillc)),
              "........\n"
              "........\n"
              "..####..\n"
              "..####..\n"
              "........\n"
              "........\n");
}

TEST(drawing, EdgesTakeTheirOwnColours) {
    const uint32_t l = 0x0000F1, t = 0x0000F2, r = 0x0000F3, bo = 0x0000F4;
    tbmp b = filled(8, 6, paper);
    // Colours come in the order left, top, right, bottom; top and bottom rows run the full width,
    // corners included, while the sides cover rows 1 to 4.
    edges(b, b.bounds(), b.bounds(), l, t, r, bo);
    auto at = [&](int32_t x, int32_t y) { return pixeltocolour(b.row(y)[x]); };
    for (int32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(at(x, 0), t);
        EXPECT_EQ(at(x, 5), bo);
    }
    for (int32_t y = 1; y < 5; ++y) {
        EXPECT_EQ(at(0, y), l);
        EXPECT_EQ(at(7, y), r);
        for (int32_t x = 1; x < 7; ++x)
            EXPECT_EQ(b.row(y)[x], paper);
    }

    // An unset colour leaves its edge alone.
    tbmp partial = filled(8, 6, paper);
    // Only the left edge is unset; the right edge is still drawn.
    edges(partial, partial.bounds(), partial.bounds(), unsetcolour, t, r, bo);
    EXPECT_EQ(partial.row(3)[0], paper);
    EXPECT_EQ(pixeltocolour(partial.row(3)[7]), r);
}

TEST(drawing, LinesSolidDottedAndClipped) {
    tbmp b = filled(8, 6, paper);
    hline(b, b.bounds(), 6, 1, 0, ink);               // endpoints in either order
    vline(b, trect{0, 0, 7, 3}, 3, 2, 100, ink);      // clipped below row 3
    hline(b, b.bounds(), -5, 20, 5, ink, true);        // dotted: x + y even
    vline(b, b.bounds(), 7, 0, 5, ink, true);
    // Row 0: columns 1 to 6. Column 3: rows 2 and 3, cut by the clip's bottom edge. Row 5 dotted:
    // x + 5 even means x is 1, 3, 5, 7. Column 7 dotted: 7 + y even means y is 1, 3, 5.
    EXPECT_EQ(picture(b, inkpixel),
              ".######.\n"
              ".......#\n"
              "...#....\n"
              "...#...#\n"
              "........\n"
              ".#.#.#.#\n");
}

TEST(drawing, BandRunsFromOuterToInnerColour) {
    const uint32_t outer = 0x0000FF, inner = 0xFF0000;
    tbmp b = filled(8, 6, paper);
    // A band of width 2 puts the outer colour on the outermost ring and the inner colour on the
    // next; the interior keeps the paper.
    band(b, b.bounds(), b.bounds(), outer, false, 2, inner);
    EXPECT_EQ(picture(b, colourtopixel(outer)),
              "########\n"
              "#......#\n"
              "#......#\n"
              "#......#\n"
              "#......#\n"
              "########\n");
    EXPECT_EQ(picture(b, colourtopixel(inner)),
              "........\n"
              ".######.\n"
              ".#....#.\n"
              ".#....#.\n"
              ".######.\n"
              "........\n");

    // Sparkle changes some band pixels, always the same ones.
    tbmp s1 = filled(60, 60, paper);
    tbmp s2 = filled(60, 60, paper);
    // Width 10, with the sparkle amount 20 last; the arguments in between are unsetcolour,
    // unsetcolour and nullptr.
    band(s1, s1.bounds(), s1.bounds(), outer, false, 10, unsetcolour, unsetcolour, nullptr, 20);
    band(s2, s2.bounds(), s2.bounds(), outer, false, 10, unsetcolour, unsetcolour, nullptr, 20);
    // Identical calls give identical pictures, so the sparkle is the same from call to call.
    EXPECT_EQ(picture(s1, colourtopixel(outer)), picture(s2, colourtopixel(outer)));
    const int32_t lit = countwhere(s1, [&](int32_t, int32_t, uint32_t p) { return p != paper && p != colourtopixel(outer); });
    EXPECT_GT(lit, 0);
    // Sparkled pixels, neither paper nor the outer colour, must exist but stay under a tenth of
    // 3,600, that is 360.
    EXPECT_LT(lit, 60 * 60 / 10);
}

// A 2 x 2 picture with four distinct colours.
tbasicimage quad() {
    tbasicimage im(2, 2, 24);
    im.setpixel(0, 0, 0x110000);
    im.setpixel(1, 0, 0x002200);
    im.setpixel(0, 1, 0x000033);
    im.setpixel(1, 1, 0x444444);
    return im;
}

TEST(drawing, DrawimageScalesTwoByTwoToFourByFour) {
    tbmp b = filled(6, 6, paper);
    // The 2 x 2 source fills the 4 x 4 target {1, 1, 4, 4}, so each source pixel becomes a 2 x 2
    // block; image pixel values land unconverted, without the red and blue exchange.
    drawimage(b, b.bounds(), trect{1, 1, 4, 4}, quad());
    const uint32_t expected[6][6] = {
        {paper, paper, paper, paper, paper, paper},
        {paper, 0x110000, 0x110000, 0x002200, 0x002200, paper},
        {paper, 0x110000, 0x110000, 0x002200, 0x002200, paper},
        {paper, 0x000033, 0x000033, 0x444444, 0x444444, paper},
        {paper, 0x000033, 0x000033, 0x444444, 0x444444, paper},
        {paper, paper, paper, paper, paper, paper},
    };
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(b.row(y)[x], expected[y][x]) << x << "," << y;

    // Shrinking samples at the target pixels' centres: of four, the 2nd and 4th.
    tbasicimage row(4, 1, 32);
    for (int32_t x = 0; x < 4; ++x)
        row.setpixel(x, 0, static_cast<uint32_t>(x + 1));
    tbmp small = filled(2, 1, paper);
    drawimage(small, small.bounds(), small.bounds(), row);
    EXPECT_EQ(small.row(0)[0], 2u);
    // Target pixel centres 0.5 and 1.5, scaled by 2, fall on source columns 1 and 3, giving values
    // 2 and 4.
    EXPECT_EQ(small.row(0)[1], 4u);

    // Clipped to the right half, the left half stays untouched.
    tbmp half = filled(6, 6, paper);
    drawimage(half, trect{3, 0, 5, 5}, trect{1, 1, 4, 4}, quad());
    EXPECT_EQ(half.row(1)[2], paper);
    // The target starts at column 1 but the clip at column 3: column 2 stays paper, and column 3
    // shows source column 1.
    EXPECT_EQ(half.row(1)[3], 0x002200u);
}

TEST(drawing, DrawimageCellsTransparencyAndRecolour) {
    // Two cells side by side: cell 1 is the right half.
    tbasicimage strip(4, 1, 32);
    for (int32_t x = 0; x < 4; ++x)
        strip.setpixel(x, 0, 0x010101u * static_cast<uint32_t>(x + 1));
    strip.animation.cellcount = 2;
    tbmp b = filled(2, 1, paper);
    // Two cells make each cell 2 pixels wide, so cell 1 at 1:1 draws source columns 2 and 3.
    drawimage(b, b.bounds(), b.bounds(), strip, 1);
    EXPECT_EQ(b.row(0)[0], 0x030303u);
    EXPECT_EQ(b.row(0)[1], 0x040404u);

    // The top-left colour is not drawn when flagged.
    tbasicimage keyed = quad();
    keyed.setpixel(1, 1, 0x110000);
    keyed.animation.transparent = true;
    tbmp t = filled(2, 2, paper);
    drawimage(t, t.bounds(), t.bounds(), keyed);
    EXPECT_EQ(t.row(0)[0], paper);
    // Pixel (1, 1) now equals the top-left value 0x110000, so it is left out too.
    EXPECT_EQ(t.row(1)[1], paper);
    EXPECT_EQ(t.row(0)[1], 0x002200u);

    // Recolouring swaps the two marker colours, and only when flagged.
    tbasicimage marked(2, 1, 24);
    marked.setpixel(0, 0, 0x000000);
    marked.setpixel(1, 0, 0x000001);
    for (bool flag : {false, true}) {
        marked.animation.recolour = flag;
        tbmp m = filled(2, 1, paper);
        drawimage(m, m.bounds(), m.bounds(), marked, -1, 0x0000FF, 0x00FF00);
        // With the flag, 0x000000 becomes the first colour 0x0000FF, pixel 0xFF0000, and 0x000001
        // becomes 0x00FF00; without the flag both raw values pass through.
        EXPECT_EQ(m.row(0)[0], flag ? 0xFF0000u : 0u);
        EXPECT_EQ(m.row(0)[1], flag ? 0x00FF00u : 1u);
    }
}

TEST(drawing, FeatherCurvesGrowSofterByLevel) {
    for (int32_t level = 0; level <= 4; ++level) {
        // At every level, coverage 0 gives no ink and 255 gives full ink, and ink never falls as
        // coverage rises.
        EXPECT_EQ(featherink(level, 0), 0) << level;
        EXPECT_EQ(featherink(level, 255), 255) << level;
        for (int32_t c = 1; c < 256; ++c)
            ASSERT_GE(featherink(level, static_cast<uint8_t>(c)), featherink(level, static_cast<uint8_t>(c - 1)));
    }
    for (int32_t c = 0; c < 256; ++c) {
        const uint8_t hard = featherink(0, static_cast<uint8_t>(c));
        EXPECT_TRUE(hard == 0 || hard == 255) << c;
    }
    // Faint coverage gives more ink the softer the level.
    for (int32_t level = 1; level <= 4; ++level)
        EXPECT_GT(featherink(level, 96), featherink(level - 1, 96)) << level;
    // Levels outside 0 to 4 clamp: -3 behaves as 0 and 9 as 4.
    EXPECT_EQ(featherink(-3, 100), featherink(0, 100));
    EXPECT_EQ(featherink(9, 100), featherink(4, 100));
}

}  // namespace
