#include "corvane/trepeater.h"

#include "fenncore/controls/text/tbasicedit.h"
#include "fenncore/controls/bars/tbasichead.h"
#include "fenncore/controls/text/tbasickel.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/nav/tbasicnav.h"
#include "fenncore/controls/bars/tbasicscroll.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/system/systemsettings.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/testfolder.h"
#include "tests/system/loopfixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

// The program window at the largest zoom, the largest font and touch sizes
// on a small work area: nothing overlaps and nothing leaves its parent, on
// every panel, and the toolbar folds what does not fit into "More" so that
// the password box and the file list keep room to be used.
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
    // Starts the program window on the settings as they stand and shows the
    // home folder in it.
    void openprogram() {
        rep = std::make_unique<trepeater>(750, 1100, &driver);
        ASSERT_NE(rep->system(), nullptr);
        driver.setvisible(true);
        rep->system()->paintcycle(false);
        rep->openfile(home.path());
        settle();
    }
    void settle() {
        for (int32_t i = 0; i < 4; ++i) {
            fakeloop::tick += 300;
            while (driver.pending() > 0) pumpmessages();
            rep->system()->timerpass();
        }
    }

    // The heading `caption` among the children of `holder`; none when
    // missing.
    static const tbasiccontrol* heading(const tbasiccontrol* holder, const std::string& caption) {
        for (int32_t i = 0; holder != nullptr && i < holder->childcount(); ++i) {
            const tbasiccontrol* c = holder->child(i);
            if (c->classname() == "tbasictitle" && c->caption() == caption) return c;
        }
        return nullptr;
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
    ASSERT_NO_FATAL_FAILURE(openprogram());
    tbasiccontrol* root = rep->rootcontainer();
    ASSERT_NE(root, nullptr);
    tbasictoolbar* bar = rep->toolbar();
    ASSERT_NE(bar, nullptr);
    for (int32_t panel = 0; panel < panelcount; ++panel) {
        SCOPED_TRACE(panel);
        // As the panel link does, folded or not: every holder of panel
        // controls switches.
        bar->runlink(bar->findcommand("page:" + panelpage(panel)));
        settle();
        ASSERT_EQ(root->currentpage(), panelpage(panel));
        EXPECT_EQ(layoutfaults(*root), "");
        EXPECT_GT(bar->foldedfrom(), 0);
        EXPECT_FALSE(bar->linkrect(tbasictoolbar::morelink).isempty());
        const int32_t belowtitle = root->height() - 2 * root->borderwidth() - root->titlebarheight();
        EXPECT_LE(bar->height(), belowtitle * bar->foldpercent / 100);
        // The password box keeps its full height and the file list some room:
        // with every link on the toolbar it got none. More is not to be had
        // in 800 pixels at this size.
        tbasicedit* box = rep->currentpassbox();
        ASSERT_NE(box, nullptr);
        EXPECT_GE(box->height(), box->heightfor(box->width()));
        ASSERT_NE(rep->currentnav(), nullptr);
        const tbasicmenu* list = rep->currentnav()->filelist();
        ASSERT_NE(list, nullptr);
        EXPECT_GE(list->height(), list->rowheight() / 2);
        // The column headings give their room to the list and the log, and
        // the frame is narrower where so few rows fit: the list shows its
        // summary row and an entry. Two entries would need another 86 pixels
        // that only the title bar, toolbar or status line could give.
        EXPECT_GE((list->height() - 2 * list->borderwidth()) / list->rowheight(), 2);
        EXPECT_LE(root->borderwidth(), 800 / 24);
        const tbasickel* log = rep->currentlog();
        ASSERT_NE(log, nullptr);
        for (const tbasiccontrol* title : {heading(rep->currentnav(), "Navigation"), heading(log->parent(), "Log")}) {
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->height(), 0) << title->caption();
        }
        EXPECT_EQ(log->bounds().top, list->bounds().top);
        if (const char* folder = std::getenv("OPTIONS_SHOTS"); folder != nullptr && panel == 0) {
            rep->system()->paintcycle(false);
            driver.savepng(std::string(folder) + "/extreme-program.png");
            // The "More" menu open over the window, for a person to look at.
            tmodalscript player(20);
            player.start({[&](tbasiccontrol&) { driver.savepng(std::string(folder) + "/extreme-more.png"); },
                          [&](tbasiccontrol&) { driver.key(pkescape); }});
            player.attach(*rep->system(), driver);
            bar->runlink(tbasictoolbar::morelink);
            player.detach();
            EXPECT_EQ(player.next, 2u);
        }
    }
}

// A zoom chosen while the program runs lays the window out again for it.
TEST_F(extremelayouttest, AZoomChosenWhileRunningLaysTheWindowOutAgain) {
    driver.setscreen(tplatformrect{0, 0, 1280, 1024}, tplatformrect{0, 0, 1280, 1024});
    normalisesettings(*sysvars());
    applysettings(&driver);
    ASSERT_NO_FATAL_FAILURE(openprogram());
    sysvars()->seti("zoom", 2);
    markforapply();
    settle();
    EXPECT_EQ(guisettings().zoom, 2);
    tbasicscroll* root = rep->rootcontainer();
    EXPECT_EQ(layoutfaults(*root), "");
    ASSERT_NE(root->titlebar(), nullptr);
    EXPECT_EQ(root->titlebar()->bounds().left, root->borderwidth()) << "the parts sit inside the frame of the new zoom";
    ASSERT_NE(rep->toolbar(), nullptr);
    EXPECT_EQ(rep->toolbar()->foldedfrom(), -1) << "twice the size still shows every link";
    // Room enough for the column headings and the full frame.
    EXPECT_EQ(root->borderwidth(), 64);
    ASSERT_NE(rep->currentnav(), nullptr);
    ASSERT_NE(rep->currentlog(), nullptr);
    for (const tbasiccontrol* title : {heading(rep->currentnav(), "Navigation"), heading(rep->currentlog()->parent(), "Log")}) {
        ASSERT_NE(title, nullptr);
        EXPECT_GE(title->height(), title->heightfor(title->width()));
    }
    if (const char* folder = std::getenv("OPTIONS_SHOTS")) driver.savepng(std::string(folder) + "/zoomed-program.png");
}

// The window cannot be made smaller than what it needs to be used, at any
// zoom: the desktop is told the size, and the window's own frame keeps to it.
TEST_F(extremelayouttest, TheWindowKeepsAMinimumSizeThatFollowsTheZoom) {
    driver.setscreen(tplatformrect{0, 0, 1920, 1200}, tplatformrect{0, 0, 1920, 1200});
    normalisesettings(*sysvars());
    applysettings(&driver);
    ASSERT_NO_FATAL_FAILURE(openprogram());
    const int32_t width1 = driver.minimumwidth;
    const int32_t height1 = driver.minimumheight;
    EXPECT_GT(width1, 200);
    EXPECT_GT(height1, 150);
    EXPECT_LE(width1, 1100);
    EXPECT_LE(height1, 750);

    rep->system()->setposition(10, 10, 150, 200);
    settle();
    EXPECT_EQ(driver.bounds().width, width1);
    EXPECT_EQ(driver.bounds().height, height1);
    // What the smallest window shows still works: a password box and the
    // file list with its summary and entries.
    EXPECT_EQ(layoutfaults(*rep->rootcontainer()), "");
    const tbasicmenu* list = rep->currentnav()->filelist();
    EXPECT_GE((list->height() - 2 * list->borderwidth()) / list->rowheight(), 3);
    tbasicedit* box = rep->currentpassbox();
    EXPECT_GE(box->height(), box->heightfor(box->width()));

    sysvars()->seti("zoom", 2);
    markforapply();
    settle();
    EXPECT_GT(driver.minimumwidth, width1);
    EXPECT_GT(driver.minimumheight, height1);
    EXPECT_GE(driver.bounds().width, driver.minimumwidth);
    EXPECT_GE(driver.bounds().height, driver.minimumheight);
}
