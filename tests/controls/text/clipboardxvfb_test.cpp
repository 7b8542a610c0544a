#include "fenncore/controls/text/tbasicedit.h"
#include "fenncore/controls/text/tbasickel.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/platform/tsdldriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/windows/installwindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

// SDL opens the session bus when its video starts, and libdbus keeps a
// block until dbus_shutdown, which SDL never calls; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

// The password box and the log viewer through the desktop's real clipboard,
// on a real window. Needs a display: `bash tools/setup.sh test` runs every
// test inside a private Xvfb, so the test fails rather than skips without
// one.
TEST(realclipboard, PastesIntoAPasswordBoxAndCopiesFromTheLogViewer) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no DISPLAY: run the tests through 'bash tools/setup.sh test', "
                                                  "which gives them a private Xvfb";
    tsdldriver driver;
    ASSERT_TRUE(driver.ready()) << "no video: " << driver.lasterror();
    ASSERT_TRUE(driver.createwindow("Corvane clipboard test", {40, 40, 400, 300})) << driver.lasterror();
    setplatformdriver(&driver);
    beginloop();
    {
        installwindows();
        tbasicsystem sys(10020420, 300, 400, &driver);
        driver.setvisible(true);
        auto* base = new tbasiccontrol(&sys);
        base->setlayer(layerbase);
        tbasicedit* box = base->addpassword("Password", "");
        ASSERT_NE(box, nullptr);
        box->setbounds(trect{10, 10, 300, 40});
        tstr8* log = str8newtext("---< Encryption Log >---\r\nEncrypted: a.txt\r\n");
        tbasickel* viewer = base->addviewer("", log, false, false, twrapstyle::words);
        str8free(log);
        ASSERT_NE(viewer, nullptr);
        viewer->setbounds(trect{10, 60, 380, 280});
        sys.paintcycle(false);

        // A password with characters from three scripts, put on the
        // clipboard as another program would.
        const std::string password = "gr\xc3\xbc\xc3\x9f \xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82 \xe5\xaf\x86";
        ASSERT_TRUE(driver.setclipboardtext(password));
        ASSERT_TRUE(box->canpaste());
        box->pastepassword();
        EXPECT_EQ(box->text(), password);

        ASSERT_TRUE(viewer->command("kel.copyallmulti"));
        EXPECT_EQ(driver.clipboardtext(), "---< Encryption Log >---\nEncrypted: a.txt\n");
    }
    setplatformdriver(nullptr);
    driver.destroywindow();
}
