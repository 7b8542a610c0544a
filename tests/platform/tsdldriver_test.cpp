#include "fenncore/platform/tsdldriver.h"

#include "fenncore/platform/platformclock.h"
#include "fenncore/platform/platformsignals.h"
#include "tests/support/childprocess.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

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

// The program of that name on PATH, empty when there is none.
std::string onpath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin";
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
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

// Xlib ends a process whose X server went away, in the middle of whatever it
// was doing. The driver turns that into the program's own end, as at the end
// of a session, and sends nothing more to the dead server, whose answers
// SDL would wait for. A private X server ends under a driver in a copy of
// the test process: a lost display is never closed, and a copy that Xlib
// ended would answer 1, one that hangs is stopped by its alarm.
TEST(tsdldriver, AnXServerThatEndsAsksForTheEndInsteadOfEndingTheProcess) {
    testfolder dir;
    childprocess server;
    // The server picks a free display itself and writes its number once it
    // listens.
    const std::string xvfb = onpath("Xvfb");
    ASSERT_FALSE(xvfb.empty()) << "Xvfb is installed by tools/setup.sh";
    ASSERT_TRUE(server.start({xvfb, "-displayfd", "1", "-screen", "0", "320x240x24", "-nolisten", "tcp"}, "",
                             dir.file("display")));
    std::string number;
    for (int i = 0; i < 100 && number.empty(); ++i) {
        std::ifstream in(dir.file("display"));
        const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const char c : said)
            if (c >= '0' && c <= '9') number += c;
        if (number.empty()) sleepmicroseconds(100000);
    }
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";

    enum : int { ended = 0, novideo = 2, notnoticed = 3, nosignal = 4, noquit = 5 };
    const int result = runforked([&] {
        alarm(30);
        setenv("DISPLAY", (":" + number).c_str(), 1);
        platformclearendsignal();
        {
            tsdldriver driver;
            if (!driver.ready() || !driver.createwindow("lost", {0, 0, 100, 80})) return int{novideo};
            driver.setvisible(true);
            std::vector<uint32_t> pixels(100 * 80, 0x00336699u);
            driver.present(pixels.data(), 100, 80, 100, {0, 0, 100, 80});
            driver.flush();
            tplatformevent event;
            for (int i = 0; i < 10; ++i) driver.waitevent(event, 10);
            if (driver.displaylost()) return int{notnoticed};

            server.signal(SIGTERM);
            for (int i = 0; i < 250 && !driver.displaylost(); ++i) driver.waitevent(event, 20);
            if (!driver.displaylost()) return int{notnoticed};
            if (platformendsignal() != SIGHUP) return int{nosignal};
            // What the program does on its way out.
            driver.present(pixels.data(), 100, 80, 100, {0, 0, 100, 80});
            driver.flush();
            driver.setbounds({10, 10, 120, 90});
            driver.setpointershape(tplatformpointer::hand);
            driver.setclipboardtext("gone");
            driver.setvisible(false);
            driver.postquit();
            bool quit = false;
            for (int i = 0; i < 50 && !quit; ++i)
                quit = driver.waitevent(event, 20) && event.kind == tplatformeventkind::quit;
            if (!quit) return int{noquit};
            driver.destroywindow();
        }
        return int{ended};
    });
    EXPECT_EQ(result, ended) << "2: no video on the private server, 3: the lost display went unnoticed, 4: no end "
                                "was asked for, 5: the quit did not arrive, 1: Xlib ended the process, -1: it died "
                                "or hung";
}
