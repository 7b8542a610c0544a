#include "fenncore/platform/tsdldriver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// The desktop's pointer size comes from XCURSOR_SIZE; anything that is not
// a sensible size is the desktops' default.
TEST(sdlpointer, TheBaseSizeFollowsXcursorSize) {
    const char* saved = std::getenv("XCURSOR_SIZE");
    const std::string keep = saved != nullptr ? saved : "";
    tsdldriver driver;
    struct tcase {
        const char* value;
        int32_t size;
    };
    const tcase cases[] = {{"48", 48}, {"32px", 32}, {"", 24}, {"huge", 24}, {"0", 24}, {"100000", 24}};
    for (const tcase& c : cases) {
        setenv("XCURSOR_SIZE", c.value, 1);
        EXPECT_EQ(driver.pointerbasesize(), c.size) << c.value;
    }
    unsetenv("XCURSOR_SIZE");
    EXPECT_EQ(driver.pointerbasesize(), 24);
    if (saved != nullptr) setenv("XCURSOR_SIZE", keep.c_str(), 1);
}

// Pictures replace the pointer in use, are replaced in turn and give way to
// the desktop's own again, on a real window. Needs a display, as the other
// desktop driver tests.
TEST(sdlpointer, PicturesReplaceThePointerInUse) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no DISPLAY: run the tests through 'bash tools/setup.sh test', "
                                                  "which gives them a private Xvfb";
    tsdldriver driver;
    ASSERT_TRUE(driver.ready()) << "no video: " << driver.lasterror();
    ASSERT_TRUE(driver.createwindow("Corvane pointer test", {40, 40, 200, 150})) << driver.lasterror();
    driver.setvisible(true);
    std::vector<uint8_t> red(32 * 32 * 4, 0);
    for (size_t i = 0; i < red.size(); i += 4) {
        red[i + 2] = 255;
        red[i + 3] = 255;
    }
    driver.setpointershape(tplatformpointer::arrow);
    driver.setpointerimage(tplatformpointer::arrow, red.data(), 32, 32, 0, 0);
    // A second picture for the shape on screen frees the first only after
    // the new one took its place.
    driver.setpointerimage(tplatformpointer::arrow, red.data(), 32, 32, 40, -3);
    driver.setpointerimage(tplatformpointer::hand, red.data(), 32, 32, 5, 5);
    driver.setpointershape(tplatformpointer::hand);
    driver.clearpointerimage(tplatformpointer::hand);
    driver.setpointershape(tplatformpointer::arrow);
    driver.setpointerimage(tplatformpointer::ibeam, red.data(), 5000, 32, 0, 0);   // refused: too wide
    driver.clearpointerimage(tplatformpointer::arrow);
    driver.destroywindow();
}
