/*
 * Checks text drawing into a tbmp with a named font. Ink must stay within both the layout
 * rectangle and the clip. Feather level 0 gives only two colours, while higher levels blend. A
 * bitmap's own font and feather settings drive both measuring and drawing. Every test is skipped
 * when the font yields no handle.
 */
#include "fenncore/imaging/drawing.h"
#include "fenncore/imaging/tbmp.h"
#include "fenncore/imaging/tfont.h"
#include "tests/imaging/imagingtestutil.h"

#include <gtest/gtest.h>

using namespace imagingtest;

namespace {

constexpr uint32_t paper = 0xFFFFFF;

tfont testfont(int32_t size = 16) {
    tfont f;
    f.name = "DejaVu Sans";
    f.size = size;
    return f;
}

class text : public ::testing::Test {
protected:
    void SetUp() override {
        // A handle of 0 means the font could not be loaded; the test is skipped rather than
        // failed, since it depends on what fonts the machine has.
        if (testfont().handle() == 0)
            GTEST_SKIP() << "no font could be found";
    }
};

TEST_F(text, InkStaysInsideRectAndClip) {
    const trect rect{4, 2, 40, 25};
    const trect clip{0, 0, 30, 29};
    tbmp b = filled(48, 30, paper);
    // Starts left of the rectangle and runs past both the rectangle and the clip.
    ASSERT_TRUE(drawtext(b, clip, rect, 0, 4, testfont(), 1, "MWMWMWMWMW", 0x000000));
    int32_t inside = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 48; ++x) {
            if (b.row(y)[x] == paper)
                continue;
            EXPECT_TRUE(rect.contains(x, y) && clip.contains(x, y)) << x << "," << y;
            ++inside;
        }
    // At least 20 ink pixels, so drawing nothing cannot pass the check above.
    EXPECT_GT(inside, 20);
}

TEST_F(text, FeatherZeroIsTwoColoursOthersMix) {
    const uint32_t blue = 0xFF0000;   // 0x00BBGGRR
    for (int32_t level = 0; level <= 4; ++level) {
        tbmp b = filled(120, 24, paper);
        ASSERT_TRUE(drawtext(b, b.bounds(), b.bounds(), 2, 2, testfont(), level, "Quick fox 8&@", blue));
        const std::set<uint32_t> seen = distinctpixels(b);
        // Ink arrives as colourtopixel of the 0x00BBGGRR colour, not as that colour itself.
        ASSERT_TRUE(seen.count(colourtopixel(blue))) << level;
        // At level 0 only paper and ink appear; any other level adds blended shades.
        if (level == 0)
            EXPECT_EQ(seen, (std::set<uint32_t>{paper, colourtopixel(blue)}));
        else
            EXPECT_GT(seen.size(), 2u) << level;
    }
}

TEST_F(text, CanvasMeasuresAndDrawsInItsFont) {
    tbmp b = filled(100, 30, paper);
    b.font = testfont(14);
    b.font.colour = 0x0000FF;
    // Feather 0 keeps the ink a single colour: 0x0000FF, red as 0x00BBGGRR, is stored as 0xFF0000.
    b.feather = 0;
    EXPECT_EQ(b.textwidth(""), 0);
    const int32_t one = b.textwidth("M");
    EXPECT_GT(one, 0);
    EXPECT_GT(b.textwidth("MMMM"), 3 * one);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(b.textextent("Mg", w, h));
    EXPECT_GE(h, 14);
    EXPECT_EQ(h, b.textheight("Mg"));

    // A copy with a larger size must measure wider, so size reaches the measure.
    tbmp larger = b;
    larger.font.size = 28;
    EXPECT_GT(larger.textwidth("M"), one);

    b.drawtext(3, 3, "Hi");
    EXPECT_EQ(distinctpixels(b), (std::set<uint32_t>{paper, 0xFF0000}));
    // The ink starts at x = 3 and stays within the measured width.
    EXPECT_EQ(countwhere(b, [](int32_t x, int32_t, uint32_t p) { return p != paper && x < 3; }), 0);
    const int32_t hi = b.textwidth("Hi");
    // Ink may reach x = 3 + hi but not past it.
    EXPECT_EQ(countwhere(b, [&](int32_t x, int32_t, uint32_t p) { return p != paper && x > 3 + hi; }), 0);
}

}  // namespace
