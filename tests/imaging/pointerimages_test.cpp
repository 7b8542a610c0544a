#include "fenncore/imaging/pointerimages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

uint32_t rgbof(uint32_t argb) { return argb & 0xFFFFFF; }
uint32_t alphaof(uint32_t argb) { return argb >> 24; }

// The contrast ratio of two colours, computed here on its own so that a
// wrong outline choice cannot hide behind the code it tests.
double contrast(uint32_t a, uint32_t b) {
    const auto lum = [](uint32_t rgb) {
        double sum = 0;
        const double weights[] = {0.0722, 0.7152, 0.2126};   // blue, green, red
        for (int c = 0; c < 3; ++c) {
            const double v = ((rgb >> (8 * c)) & 0xFF) / 255.0;
            sum += weights[c] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    const double la = lum(a);
    const double lb = lum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

TEST(pointerimages, EverySchemeFillsTheArrowInItsColourInsideAContrastingOutline) {
    struct tcase {
        const char* scheme;
        bool darkoutline;
    };
    const tcase cases[] = {{"orange", true}, {"pink", true},  {"yellow", true}, {"purple", false}, {"navy", false},
                           {"green", true},  {"grey", true},  {"black", false}, {"white", true}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.scheme);
        uint32_t fill = 0;
        ASSERT_TRUE(pointerschemecolour(c.scheme, fill));
        const tpointerimage arrow = drawpointer(tplatformpointer::arrow, fill, 32);
        ASSERT_EQ(arrow.width, 32);
        ASSERT_EQ(arrow.height, 32);
        // Well inside the body (left edge at x = 3, diagonal at x = 15 on
        // this row) the pixel is the fill, fully opaque.
        EXPECT_EQ(arrow.pixel(6, 14), 0xFF000000u | fill);
        // Just outside the left edge lies the outline.
        const uint32_t edge = arrow.pixel(2, 14);
        EXPECT_EQ(alphaof(edge), 255u);
        EXPECT_EQ(rgbof(edge), c.darkoutline ? 0x000000u : 0xFFFFFFu);
        EXPECT_GE(contrast(rgbof(edge), fill), 4.5);
        // Beyond the outline the picture is clear.
        EXPECT_EQ(alphaof(arrow.pixel(31, 0)), 0u);
        // The hot spot is the tip: inside the picture, on a visible pixel,
        // with nothing visible above or left of it beyond the outline.
        EXPECT_LE(arrow.hotx, 4);
        EXPECT_LE(arrow.hoty, 3);
        EXPECT_GT(alphaof(arrow.pixel(arrow.hotx, arrow.hoty)), 0u);
    }
    uint32_t fill = 0;
    EXPECT_TRUE(pointerschemecolour("Pink", fill)) << "scheme names are compared in any case";
    for (const char* none : {"default", "custom", "sparkly", ""}) EXPECT_FALSE(pointerschemecolour(none, fill)) << none;
}

TEST(pointerimages, EveryShapeAtEverySizeHasItsHotSpotOnTheShape) {
    uint32_t fill = 0;
    ASSERT_TRUE(pointerschemecolour("green", fill));
    for (int32_t size : {16, 24, 48, 256}) {
        for (int32_t i = 0; i < pointershapecount; ++i) {
            SCOPED_TRACE(testing::Message() << "size " << size << " shape " << i);
            const tpointerimage image = drawpointer(static_cast<tplatformpointer>(i), fill, size);
            ASSERT_EQ(image.width, size);
            ASSERT_EQ(image.bgra.size(), static_cast<size_t>(size) * size * 4);
            ASSERT_TRUE(image.hotx >= 0 && image.hotx < size && image.hoty >= 0 && image.hoty < size);
            EXPECT_GT(alphaof(image.pixel(image.hotx, image.hoty)), 0u);
            int32_t filled = 0;
            for (int32_t y = 0; y < size; ++y)
                for (int32_t x = 0; x < size; ++x) filled += image.pixel(x, y) == (0xFF000000u | fill) ? 1 : 0;
            EXPECT_GT(filled, size * size / 40) << "the body shows its fill";
        }
    }
    EXPECT_EQ(drawpointer(tplatformpointer::arrow, fill, 4000).width, largestpointersize);
    EXPECT_EQ(drawpointer(tplatformpointer::arrow, fill, 0).width, smallestpointersize);
}

TEST(pointerimages, ScalingKeepsProportionsHotSpotAndCleanEdges) {
    // A white square on a clear background whose hidden colour is black:
    // mixing without the alpha would grey the square's edges.
    tpointerimage source;
    source.width = 64;
    source.height = 32;
    source.hotx = 32;
    source.hoty = 16;
    source.bgra.assign(64 * 32 * 4, 0);
    for (int32_t y = 5; y < 27; ++y)
        for (int32_t x = 11; x < 53; ++x) std::fill_n(&source.bgra[(static_cast<size_t>(y) * 64 + x) * 4], 4, 255);
    const tpointerimage half = scalepointer(source, 32);
    EXPECT_EQ(half.width, 32);
    EXPECT_EQ(half.height, 16);
    EXPECT_EQ(half.hotx, 16);
    EXPECT_EQ(half.hoty, 8);
    int32_t partial = 0;
    for (int32_t y = 0; y < half.height; ++y) {
        for (int32_t x = 0; x < half.width; ++x) {
            const uint32_t p = half.pixel(x, y);
            if (alphaof(p) == 0) continue;
            EXPECT_EQ(rgbof(p), 0xFFFFFFu) << x << "," << y;
            partial += alphaof(p) < 255 ? 1 : 0;
        }
    }
    EXPECT_GT(partial, 0) << "edges that fall between pixels are part covered";
    EXPECT_TRUE(scalepointer(tpointerimage{}, 32).empty());
}
