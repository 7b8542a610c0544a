#include "fenncore/system/framestyles.h"

#include "fenncore/imaging/drawing.h"
#include "fenncore/system/tvirtualinfo.h"
#include "guifixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

constexpr uint32_t frame = rgb(100, 150, 200);
constexpr uint32_t frame2 = rgb(20, 40, 60);

} // namespace

TEST(framestyles, ColourCodes) {
    struct tcase {
        const char* code;
        uint32_t expected;
    };
    const tcase cases[] = {
        {"sd10", rgb(92, 139, 186)},   // Frame with 10 % of Frame 2
        {"sb60", rgb(40, 60, 80)},     // Frame with 60 % black
        {"s60", frame},                // second letter "6" is black, but the share is 0
        {"s", frame},
        {"", frame},
        {"d", frame2},
        {"2", frame2},
        {"db50", rgb(10, 20, 30)},
        {"i", rgb(155, 105, 55)},
        {"j", rgb(235, 215, 195)},
        {"r", rgb(255, 0, 0)},
        {"g", rgb(128, 128, 128)},
        {"w", rgb(255, 255, 255)},
        {"sw100", rgb(255, 255, 255)},
        {"sw250", rgb(255, 255, 255)},  // shares above 100 are 100
        {"z", 0},
        {"SD10", rgb(92, 139, 186)},
    };
    for (const tcase& c : cases)
        EXPECT_EQ(codecolour(parsecolourcode(c.code), frame, frame2), c.expected) << '"' << c.code << '"';
    // Unset frame colours count as white and grey.
    EXPECT_EQ(codecolour(parsecolourcode("sd50"), unsetcolour, unsetcolour), rgb(191, 191, 191));
}

TEST(framestyles, ModernIsOneBandOverTheWholeFrame) {
    const tparsedstyle modern = parseframestyle(framestyletext("Modern"));
    EXPECT_EQ(modern.recommended, 5);
    const std::vector<tframeband> bands = framebands(modern, 32, frame, frame2);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].width, 32);
    EXPECT_EQ(bands[0].outer, rgb(40, 60, 80));
    EXPECT_EQ(bands[0].inner, frame2);
    uint32_t outer = 0;
    uint32_t fill = 0;
    ASSERT_TRUE(derivedframecolours(modern, frame, frame2, outer, fill));
    EXPECT_EQ(outer, rgb(40, 60, 80));
    EXPECT_EQ(fill, frame2);
}

TEST(framestyles, BandsShareTheFrameOutsideFirst) {
    struct tcase {
        const char* text;
        int32_t width;
        std::vector<int32_t> widths;
    };
    const tcase cases[] = {
        {"m32|20,ss,dd|8,dd,ss|65,ss,ss|100,dd,dd", 32, {6, 3, 21, 2}},   // Flat
        {"80,s,d|80,d,s", 10, {8, 2}},           // never more than is still free
        {",s,d|50,d,s", 10, {10}},               // an empty width takes it all
        {"0,s,d|50,d,s", 10, {5}},               // a band of 0 draws nothing
        {"50,s,d", 0, {}},
        {"m12", 20, {}},
    };
    for (const tcase& c : cases) {
        std::vector<int32_t> widths;
        for (const tframeband& b : framebands(parseframestyle(c.text), c.width, frame, frame2))
            widths.push_back(b.width);
        EXPECT_EQ(widths, c.widths) << c.text;
    }
    // Derived colours come from the first and last bands that have a width.
    uint32_t outer = 0;
    uint32_t fill = 0;
    ASSERT_TRUE(derivedframecolours(parseframestyle("0,w,w|30,d,sb60|40,s,g|0,w,w"), frame, frame2, outer, fill));
    EXPECT_EQ(outer, frame2);
    EXPECT_EQ(fill, rgb(128, 128, 128));
    EXPECT_FALSE(derivedframecolours(parseframestyle("m7"), frame, frame2, outer, fill));
}

TEST(framestyles, SwapExchangesFrameAndFrame2ForTheRestOfTheText) {
    const std::vector<tframeband> bands =
        framebands(parseframestyle("50,s,d|x|25,s,sd10|x|100,s,d"), 40, frame, frame2);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[0].outer, frame);
    EXPECT_EQ(bands[1].outer, frame2);
    EXPECT_EQ(bands[1].inner, codecolour(parsecolourcode("ds10"), frame, frame2));
    EXPECT_EQ(bands[2].outer, frame);
    // "x" as a field of a band swaps too.
    const std::vector<tframeband> inband = framebands(parseframestyle("x,100,s,d"), 4, frame, frame2);
    ASSERT_EQ(inband.size(), 1u);
    EXPECT_EQ(inband[0].outer, frame2);
}

TEST(framestyles, LookupFallsBackToFlat) {
    const std::vector<std::string> names = framestylenames();
    ASSERT_GE(names.size(), 42u);
    EXPECT_EQ(names[0], "Antique");
    EXPECT_EQ(names[8], "Flat");
    EXPECT_EQ(names[41], "Gallery 3");
    EXPECT_EQ(framestyletext("modern"), "m5|100,sb60,d");
    EXPECT_EQ(framestyletext("default"), framestyletext("Flat"));
    EXPECT_EQ(framestyletext("No such style"), "m32|20,ss,dd|8,dd,ss|65,ss,ss|100,dd,dd");
    EXPECT_EQ(framestyletext(""), framestyletext("Flat"));
}

TEST(framestyles, ApplyingSetsTheDerivedColoursOfBothSets) {
    titleset().background = rgb(1, 2, 3);
    applyframestyle("Modern", frame, frame2);
    EXPECT_EQ(currentframestylename(), "Modern");
    EXPECT_EQ(recommendedframesize(), 5);
    for (const tvirtualinfo* set : {&standardset(), &titleset()}) {
        EXPECT_EQ(set->framederived, rgb(40, 60, 80));
        EXPECT_EQ(set->framefill, frame2);
    }
    applyframestyle("default", frame, frame2);
    EXPECT_EQ(currentframestyle().bands.size(), 4u);   // Flat
    EXPECT_EQ(recommendedframesize(), 32);
    EXPECT_EQ(standardset().framederived, frame);
    EXPECT_EQ(standardset().framefill, frame2);

    // A style without bands derives the Title background.
    ASSERT_TRUE(registerframestyle("Only Size", "m7"));
    applyframestyle("Only Size", frame, frame2);
    EXPECT_EQ(standardset().framederived, rgb(1, 2, 3));
    EXPECT_EQ(titleset().framefill, rgb(1, 2, 3));
    EXPECT_EQ(recommendedframesize(), 7);
    applyframestyle("Flat", frame, frame2);
}

TEST(framestyles, RegistryHoldsAtMostOneHundred) {
    EXPECT_FALSE(registerframestyle("flat", "100,w,w"));   // taken, any case
    EXPECT_FALSE(registerframestyle("", "100,w,w"));
    int32_t added = 0;
    for (int32_t i = 0; i < 120; ++i)
        if (registerframestyle("Extra " + std::to_string(i), "100,w,w")) ++added;
    EXPECT_EQ(static_cast<int32_t>(framestylenames().size()), maxframestyles);
    EXPECT_GT(added, 0);
    EXPECT_EQ(framestyletext("Extra 119"), framestyletext("Flat"));
}

// Windows draw the current style: each band a gradient from its outer to
// its inner colour, from the outside in.
class framepainttest : public guifixture {};

TEST_F(framepainttest, WindowFramesDrawTheCurrentStyle) {
    // Frame colour overrides stand in for the scheme's Frame and Frame 2.
    base->framecolouroverride1 = rgb(0, 200, 0);
    base->framecolouroverride2 = rgb(0, 0, 200);
    base->setmargin(10);
    base->sparkleoverride = 0;
    const auto at = [this](int32_t x, int32_t y) { return pixeltocolour(driver.pixel(x, y)); };

    // "Traditional": 80 % from Frame to Frame 2, then the rest back.
    applyframestyle("Traditional", frame, frame2);
    sys->refreshall();
    pump();
    EXPECT_EQ(at(0, 150), rgb(0, 200, 0));
    EXPECT_EQ(at(7, 150), rgb(0, 0, 200));
    EXPECT_EQ(at(8, 150), rgb(0, 0, 200));
    EXPECT_EQ(at(9, 150), rgb(0, 200, 0));
    EXPECT_EQ(at(399, 150), rgb(0, 200, 0));
    EXPECT_EQ(at(200, 292), rgb(0, 0, 200));
    EXPECT_NE(at(3, 150), at(4, 150));   // a gradient, not a flat band

    // "Modern": one band from Frame with 60 % black to Frame 2.
    applyframestyle("Modern", frame, frame2);
    sys->refreshall();
    pump();
    EXPECT_EQ(at(0, 150), rgb(0, 80, 0));
    EXPECT_EQ(at(9, 150), rgb(0, 0, 200));
    applyframestyle("Flat", frame, frame2);
}
