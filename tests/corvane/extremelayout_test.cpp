#include "corvane/trepeater.h"

#include "fenncore/controls/tbasicscroll.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/system/systemsettings.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/testfolder.h"
#include "tests/system/loopfixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

// The program window at the largest zoom, the largest font and touch sizes
// on a small work area: nothing overlaps and nothing leaves its parent, on
// every panel.
class extremelayouttest : public loopfixture {
protected:
    void SetUp() override {
        loopfixture::SetUp();
        setrootoverride(home.path());
        sysvars()->clear();
        prgvars()->clear();
        setplatformdriver(&driver);
        driver.setscreen(tplatformrect{0, 0, 1920, 1200}, tplatformrect{0, 0, 1280, 800});
    }
    void TearDown() override {
        rep.reset();
        sysvars()->clear();
        applysettings(&driver);
        setplatformdriver(nullptr);
        setrootoverride("");
        prgvars()->clear();
        loopfixture::TearDown();
    }
    void settle() {
        for (int32_t i = 0; i < 4; ++i) {
            fakeloop::tick += 300;
            while (driver.pending() > 0) pumpmessages();
            rep->system()->timerpass();
        }
    }

    testfolder home;
    tnulldriver driver;
    std::unique_ptr<trepeater> rep;
};

TEST_F(extremelayouttest, TheProgramWindowKeepsItsControlsApart) {
    tvars8& store = *sysvars();
    normalisesettings(store);
    store.seti("zoom", 4);
    store.seti("fontsize", 72);
    store.setb("touch", true);
    applysettings(&driver);
    ASSERT_EQ(guisettings().zoom, 4);
    rep = std::make_unique<trepeater>(750, 1100, &driver);
    ASSERT_NE(rep->system(), nullptr);
    driver.setvisible(true);
    rep->system()->paintcycle(false);
    rep->openfile(home.path());
    settle();
    tbasiccontrol* root = rep->rootcontainer();
    ASSERT_NE(root, nullptr);
    for (int32_t panel = 0; panel < panelcount; ++panel) {
        SCOPED_TRACE(panel);
        root->setpage(panelpage(panel));
        settle();
        EXPECT_EQ(layoutfaults(*root), "");
        if (const char* folder = std::getenv("OPTIONS_SHOTS"); folder != nullptr && panel == 0) {
            rep->system()->paintcycle(false);
            driver.savepng(std::string(folder) + "/extreme-program.png");
        }
    }
}

// A zoom chosen while the program runs lays the window out again for it.
TEST_F(extremelayouttest, AZoomChosenWhileRunningLaysTheWindowOutAgain) {
    driver.setscreen(tplatformrect{0, 0, 1280, 1024}, tplatformrect{0, 0, 1280, 1024});
    normalisesettings(*sysvars());
    applysettings(&driver);
    rep = std::make_unique<trepeater>(750, 1100, &driver);
    driver.setvisible(true);
    rep->system()->paintcycle(false);
    rep->openfile(home.path());
    settle();
    sysvars()->seti("zoom", 2);
    markforapply();
    settle();
    EXPECT_EQ(guisettings().zoom, 2);
    tbasicscroll* root = rep->rootcontainer();
    EXPECT_EQ(layoutfaults(*root), "");
    ASSERT_NE(root->titlebar(), nullptr);
    EXPECT_EQ(root->titlebar()->bounds().left, root->borderwidth()) << "the parts sit inside the frame of the new zoom";
    if (const char* folder = std::getenv("OPTIONS_SHOTS")) driver.savepng(std::string(folder) + "/zoomed-program.png");
}
