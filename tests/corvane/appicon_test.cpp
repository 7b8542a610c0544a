#include "corvane/appicon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The built-in window icon decodes to the launcher's 64 px picture and keeps
// its transparency: a lost alpha channel would put the icon on a black square.
TEST(appicon, DecodesWithTransparentCornersAndAnOpaqueMiddle) {
    std::vector<uint8_t> bgra;
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(appiconpixels(bgra, width, height));
    ASSERT_EQ(width, 64);
    ASSERT_EQ(height, 64);
    ASSERT_EQ(bgra.size(), size_t{64 * 64 * 4});
    auto alpha = [&](int x, int y) { return bgra[(static_cast<size_t>(y) * 64 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(63, 0), 0);
    EXPECT_EQ(alpha(32, 50), 255);
}
