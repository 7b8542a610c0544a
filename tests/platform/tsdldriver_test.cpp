#include "fenncore/platform/tsdldriver.h"

#include "fenncore/platform/platformclock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

// SDL opens the session bus when its video starts, and libdbus keeps a
// block until dbus_shutdown, which SDL 2.26 never calls. It is not ours to
// free, so the leak checker is told about it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// Waits up to `ms` for an event of the kind, passing over others.
bool waitfor(tsdldriver& driver, tplatformeventkind kind, int32_t ms, tplatformevent& found) {
    const uint32_t start = platformtickcount();
    while (static_cast<int32_t>(platformtickcount() - start) < ms) {
        tplatformevent event;
        if (driver.waitevent(event, 20) && event.kind == kind) {
            found = event;
            return true;
        }
    }
    return false;
}

} // namespace

// Needs a display. `bash tools/setup.sh test` runs every test inside a
// private Xvfb, so the test fails rather than skips where there is none: a
// skip would pass unnoticed on every machine without a screen.
TEST(tsdldriver, ShowsAWindowPresentsAndPollsEvents) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no DISPLAY: run the tests through 'bash tools/setup.sh test', "
                                                  "which gives them a private Xvfb";
    tsdldriver driver;
    ASSERT_TRUE(driver.ready()) << "no video: " << driver.lasterror();

    ASSERT_TRUE(driver.createwindow("Corvane test", {40, 40, 200, 120})) << driver.lasterror();
    EXPECT_TRUE(driver.haswindow());
    EXPECT_FALSE(driver.visible());
    driver.setvisible(true);
    EXPECT_TRUE(driver.visible());
    EXPECT_EQ(driver.clientsize().width, 200);
    EXPECT_EQ(driver.clientsize().height, 120);

    const tplatformrect screen = driver.screenrect();
    const tplatformrect work = driver.workarea();
    EXPECT_GT(screen.width, 0);
    EXPECT_GT(screen.height, 0);
    EXPECT_LE(work.width, screen.width);
    EXPECT_LE(work.height, screen.height);

    std::vector<uint32_t> pixels(240 * 160, 0x00336699u);
    driver.present(pixels.data(), 240, 160, 240, {10, 10, 50, 30});
    driver.present(pixels.data(), 240, 160, 240, {190, 100, 100, 100});   // reaches past the window
    driver.flush();
    driver.setpointershape(tplatformpointer::hand);
    driver.setpointershape(tplatformpointer::ibeam);
    driver.setstayontop(true);
    driver.acceptfiles(true);

    // Whatever the display sends first (expose, focus), polling copes.
    tplatformevent event;
    for (int i = 0; i < 20; ++i) driver.waitevent(event, 10);

    // A new size comes back as a resize event, and the texture follows it.
    driver.setbounds({40, 40, 240, 160});
    tplatformevent resized;
    EXPECT_TRUE(waitfor(driver, tplatformeventkind::resize, 3000, resized));
    EXPECT_EQ(resized.width, 240);
    EXPECT_EQ(resized.height, 160);
    driver.present(pixels.data(), 240, 160, 240, {0, 0, 240, 160});
    driver.flush();

    EXPECT_TRUE(driver.setclipboardtext("corvane \xC3\xBC"));
    EXPECT_TRUE(driver.hasclipboardtext());
    EXPECT_EQ(driver.clipboardtext(), "corvane \xC3\xBC");

    int32_t x = 0;
    int32_t y = 0;
    int32_t sx = 0;
    int32_t sy = 0;
    driver.pointerclient(x, y);
    driver.pointerscreen(sx, sy);
    const tplatformrect bounds = driver.bounds();
    EXPECT_EQ(sx - x, bounds.left);
    EXPECT_EQ(sy - y, bounds.top);

    driver.postquit();
    tplatformevent quit;
    EXPECT_TRUE(waitfor(driver, tplatformeventkind::quit, 3000, quit));

    driver.destroywindow();
    EXPECT_FALSE(driver.haswindow());
}
