#include "tests/system/guifixture.h"
#include "tests/support/modalscript.h"

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/base/scrollgeometry.h"
#include "fenncore/controls/text/tbasicedit.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/bars/tbasicscroll.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/files/tvars8.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tvirtualinfo.h"

#include <string>
#include <vector>

namespace {

// The driver shows 0x00RRGGBB; colours are 0x00BBGGRR.
uint32_t pixelof(uint32_t colour) { return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF); }

// A container that shows pages, as the scroll container does.
class pageholder : public tbasiccontrol {
public:
    using tbasiccontrol::tbasiccontrol;
    std::string page;
    int32_t switches = 0;
    bool haspages() const override { return true; }
    std::string currentpage() const override { return page; }
    void setpage(const std::string& name) override {
        page = name;
        ++switches;
    }
};

} // namespace

// Icon-only links are 20 pixels wide at zoom 1 whatever the fonts, so the
// layout can be checked to the pixel: margin 2 leaves an inner width of
// width - 4, and links stand 5 pixels apart.
class toolbartest : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        bar = new tbasictoolbar(base);
        bar->setbounds(trect{0, 0, 399, 29});
        pump();
    }
    int32_t iconlink(const std::string& command, int32_t code = 0) { return bar->addlink("", 6, "hint " + command, command, code); }
    // The centre of a link in client coordinates.
    void clicklink(int32_t index, int32_t button = 1) {
        const trect r = bar->linkrect(index);
        ASSERT_FALSE(r.isempty()) << "link " << index << " is not laid out";
        const int32_t x = bar->bounds().left + (r.left + r.right) / 2;
        const int32_t y = bar->bounds().top + (r.top + r.bottom) / 2;
        driver.press(x, y, button);
        pump();
        driver.release(x, y, button);
        pump();
        advance(400);
    }
    void settle() {
        advance(300);
        pump();
    }
    tbasictoolbar* bar = nullptr;
};

TEST_F(toolbartest, LinksThatDoNotFitWrapToNewRows) {
    for (int32_t i = 0; i < 6; ++i) iconlink("c" + std::to_string(i));
    // 6 links of 20 with gaps of 5: 145 pixels in one row.
    EXPECT_EQ(bar->heightfor(400), 4 + bar->linkheight());
    EXPECT_EQ(bar->rows(), 1);
    EXPECT_EQ(bar->linkrect(0), (trect{2, 2, 21, 21}));
    EXPECT_EQ(bar->linkrect(5).left, 2 + 5 * 25);
    // An inner width of 70 holds links 0..2 (ending at 71); link 3 wraps.
    const int32_t lh = bar->linkheight();
    EXPECT_EQ(bar->heightfor(74), 4 + 2 * lh + 2);
    EXPECT_EQ(bar->rows(), 2);
    EXPECT_EQ(bar->linkrect(3), (trect{2, 2 + lh + 2, 21, 2 + 2 * lh + 1}));
    // Narrower than one link: every link still gets a row of its own.
    EXPECT_EQ(bar->heightfor(10), 4 + 6 * lh + 5 * 2);
}

TEST_F(toolbartest, MarksHiddenLinksAndPercentWidthsInTheLayout) {
    iconlink("a");
    bar->addseparator();
    iconlink("b");
    bar->addbreak();
    bar->addbreak();    // a break on an empty row does nothing
    iconlink("c");
    bar->addrule();
    const int32_t hidden = iconlink("d");
    bar->setshown("d", false);
    const int32_t wide = bar->addpagelink("", 6, -50, "", "page:x", 0);
    bar->heightfor(404);
    EXPECT_EQ(bar->rows(), 2);
    EXPECT_EQ(bar->linkrect(2).left, 2 + 25 + 10);   // the separator takes 10
    EXPECT_EQ(bar->linkrect(5).left, 2);             // after the break
    EXPECT_TRUE(bar->linkrect(hidden).isempty());
    EXPECT_EQ(bar->linkrect(wide).left, 2 + 25);     // the hidden link takes no room
    EXPECT_EQ(bar->linkrect(wide).right - bar->linkrect(wide).left + 1, 200);   // 50 % of 400
    EXPECT_TRUE(bar->linkrect(1).isempty());         // marks take no rectangle
}

TEST_F(toolbartest, StatesByCommandIgnoreCaseAndSkipLinksWithoutContent) {
    bar->addlink("", 0, "", "save", 1);          // neither caption nor icon: never found
    const int32_t save = bar->addlink("Save", 8, "", "Save", 2);
    const int32_t other = bar->addlink("Other", 0, "", "other", 3);
    bar->setenabled("SAVE", false);
    bar->setmarked("save", true);
    bar->setdown("save", true);
    bar->setflashing("save", true);
    bar->setcaption("save", "Store");
    bar->setshown("other", false);
    bar->setenabled("nothing", false);           // unknown: no effect
    EXPECT_FALSE(bar->enabledat(save));
    EXPECT_TRUE(bar->markedat(save));
    EXPECT_TRUE(bar->downat(save));
    EXPECT_TRUE(bar->flashingat(save));
    EXPECT_EQ(bar->captionat(save), "Store");
    EXPECT_TRUE(bar->enabledat(0));
    EXPECT_FALSE(bar->shownat(other));
    std::string expected(80, '1');
    expected[other] = '0';
    EXPECT_EQ(bar->shownstring(), expected);
    EXPECT_EQ(bar->codeat(save), 2);
    EXPECT_EQ(bar->commandat(other), "other");
    bar->setmarkedat(80, true);                  // outside the slots: ignored
    bar->setmarkedat(-1, true);
    bar->clearlinks();
    EXPECT_EQ(bar->linkcount(), 0);
    for (int32_t i = 0; i < 80; ++i) ASSERT_EQ(bar->addlink("x", 0, "", "", 0), i);
    EXPECT_EQ(bar->addlink("x", 0, "", "", 0), -1);
    EXPECT_EQ(bar->linkcount(), 80);
}

TEST_F(toolbartest, TheTimerReLaysOnlyWhenALinkOrTheBarChanged) {
    iconlink("a");
    const int32_t b = bar->addlink("B", 0, "", "b", 0);
    settle();
    const int64_t layouts = bar->timerlayouts;
    settle();
    settle();
    EXPECT_EQ(bar->timerlayouts, layouts);
    bar->setcaption("b", "Bee");
    bar->setcaption("b", "Bee");
    advance(100);
    pump();
    EXPECT_EQ(bar->timerlayouts, layouts);   // not before the 250 ms check
    settle();
    EXPECT_EQ(bar->timerlayouts, layouts + 1);
    bar->setenabledat(b, true);              // already so: nothing to do
    settle();
    EXPECT_EQ(bar->timerlayouts, layouts + 1);
    bar->setgap(8);
    settle();
    EXPECT_EQ(bar->timerlayouts, layouts + 2);
}

TEST_F(toolbartest, ProgressFillsALinkAndRepaintsOnlyOnAVisibleStep) {
    const int32_t cancel = bar->addlink("Cancel", 14, "", "status.cancel", 0);
    bar->setprogress("status.cancel", int64_t{1}, int64_t{4});
    EXPECT_DOUBLE_EQ(bar->progressat(cancel), 25.0);
    bar->setprogress("status.cancel", 250.0);
    EXPECT_DOUBLE_EQ(bar->progressat(cancel), 100.0);
    bar->setprogress("status.cancel", int64_t{5}, int64_t{0});
    EXPECT_DOUBLE_EQ(bar->progressat(cancel), 0.0);
    sys->paintcycle(false);
    bar->setprogress("status.cancel", 0.5);
    EXPECT_FALSE(bar->repaintpending());
    bar->setprogress("status.cancel", 1.2);
    EXPECT_TRUE(bar->repaintpending());
}

TEST_F(toolbartest, ReportedCommandsReachBothHooksAndBuiltInsDoNot) {
    const int32_t save = iconlink("file.save", 7);
    const int32_t page = iconlink("page:two");
    const int32_t options = iconlink("sys:options");
    std::vector<std::string> heard;
    std::vector<std::string> system;
    bar->oncommand = [&](tbasictoolbar& t) {
        heard.push_back(t.resultcommand + "/" + std::to_string(t.resultcode));
        EXPECT_EQ(t.resultvalue, unsetvalue);
        EXPECT_EQ(sys->busycount(), 1);
    };
    bar->oncommandex = [&](tbasiccontrol&, const std::string& name, int32_t, const std::string& command, int32_t code) {
        heard.push_back("ex:" + name + command + "/" + std::to_string(code));
        return true;
    };
    sys->onsystemcommand = [&](tbasicsystem&, const std::string& command) {
        system.push_back(command);
        return true;
    };
    settle();
    clicklink(save);
    clicklink(page);
    clicklink(options);
    EXPECT_EQ(heard, (std::vector<std::string>{"file.save/7", "ex:file.save/7"}));
    EXPECT_EQ(system, (std::vector<std::string>{"sys:options"}));
    EXPECT_EQ(bar->lastlink(), options);
    bar->alwaysnotify = true;
    clicklink(page);
    EXPECT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[2], "page:two/0");
    EXPECT_EQ(sys->busycount(), 0);
}

TEST_F(toolbartest, OnlyACompletedLeftClickOnAnEnabledLinkRuns) {
    const int32_t link = iconlink("go");
    int32_t runs = 0;
    bar->oncommand = [&](tbasictoolbar&) { ++runs; };
    settle();
    const trect r = bar->linkrect(link);
    const int32_t x = (r.left + r.right) / 2;
    const int32_t y = (r.top + r.bottom) / 2;
    clicklink(link, 3);                         // right button
    EXPECT_EQ(runs, 0);
    driver.press(x, y, 1);                      // press, drag away and back, release
    pump();
    driver.move(x, y + 60);
    pump();
    driver.move(x, y);
    pump();
    driver.release(x, y, 1);
    pump();
    advance(400);
    EXPECT_EQ(runs, 0);
    bar->setenabled("go", false);
    clicklink(link);
    EXPECT_EQ(runs, 0);
    bar->setenabled("go", true);
    bar->setenabled(false);                     // the whole bar
    bar->runlink(link);
    EXPECT_EQ(runs, 0);
    bar->setenabled(true);
    clicklink(link);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(bar->pressedlink(), -1);
}

TEST_F(toolbartest, DialogLinksEndTheTopmostModalWindow) {
    auto* dialog = addwindow(4, trect{50, 50, 349, 249});
    auto* dialogbar = new tbasictoolbar(dialog);
    dialogbar->setbounds(trect{60, 200, 339, 229});
    dialogbar->addlink("", 6, "", "dlg:ok", 1);
    dialogbar->addtimedlink("Cancel", 14, 3, "", "dlg:cancel", 0);
    bar->addtimedlink("Later", 0, 1, "", "later", 0);   // under the modal window: it waits
    EXPECT_EQ(dialogbar->showncaption(1), "Cancel - 3s");
    pump();
    for (int32_t second = 0; second < 2; ++second) {
        advance(1000);
        pump();
    }
    EXPECT_EQ(dialogbar->countdownat(1), 1);
    EXPECT_EQ(bar->countdownat(0), 1);
    dialogbar->runlink(0);
    EXPECT_FALSE(dialog->visible());
    EXPECT_EQ(dialog->resultcode, 1);
    EXPECT_EQ(dialog->resultcommand, "ok");
    dialog->setvisible(true);
    advance(1000);
    pump();
    EXPECT_FALSE(dialog->visible());            // the countdown reached 0 and ran Cancel
    EXPECT_EQ(dialog->resultcode, 0);
    EXPECT_EQ(dialog->resultcommand, "cancel");
}

TEST_F(toolbartest, PageLinksSwitchTheirContainersAndShowTheCurrentPageDown) {
    auto* holder = new pageholder(base);
    holder->setbounds(trect{0, 0, 399, 299});
    holder->page = "plus~0";
    auto* panelbar = new tbasictoolbar(holder);
    panelbar->setbounds(trect{0, 0, 399, 59});
    panelbar->addpanellinks(0, "", true, true, "");
    EXPECT_EQ(panelbar->linkcount(), 9);
    EXPECT_EQ(panelbar->captionat(2), "Panel 3");
    EXPECT_EQ(panelbar->commandat(2), "page:plus~2");
    // Another container elsewhere holds panel controls and follows too.
    auto* other = new pageholder(base);
    auto* panelcontrol = new tbasiccontrol(other);
    panelcontrol->pagename = "plus~4";
    settle();
    EXPECT_TRUE(panelbar->downat(0));
    EXPECT_FALSE(panelbar->downat(2));
    panelbar->runlink(2);
    EXPECT_EQ(holder->page, "plus~2");
    EXPECT_EQ(other->page, "plus~2");
    pump();   // the switch asks for the check at the next step
    EXPECT_FALSE(panelbar->downat(0));
    EXPECT_TRUE(panelbar->downat(2));
    panelbar->markpanel();
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(panelbar->markedat(i), i == 2) << i;
    panelbar->runlink(2);   // already there: nobody switches again
    EXPECT_EQ(holder->switches, 1);
    EXPECT_EQ(other->switches, 1);
}

TEST_F(toolbartest, KeyboardMovesBetweenEnabledLinksAndRunsThem) {
    const int32_t a = bar->addlink("&Alpha", 0, "", "alpha", 0);
    bar->addseparator();
    const int32_t b = bar->addlink("Beta", 0, "", "beta", 0);
    bar->setenabled("beta", false);
    const int32_t c = bar->addlink("&Gamma", 0, "", "gamma", 0);
    EXPECT_EQ(bar->showncaption(a), "Alpha");
    std::vector<std::string> ran;
    bar->oncommand = [&](tbasictoolbar& t) { ran.push_back(t.resultcommand); };
    settle();
    bar->takefocus();
    driver.key(pkright);
    pump();
    EXPECT_EQ(bar->keylink(), a);
    driver.key(pkright);                   // skips the separator and the disabled link
    pump();
    EXPECT_EQ(bar->keylink(), c);
    driver.key(pkright);                   // wraps around
    pump();
    EXPECT_EQ(bar->keylink(), a);
    driver.key(pkleft);
    pump();
    EXPECT_EQ(bar->keylink(), c);
    driver.key(pkenter);
    pump();
    driver.character(' ');
    pump();
    EXPECT_EQ(ran, (std::vector<std::string>{"gamma", "gamma"}));
    base->takefocus();                     // Alt+letter works without the focus
    driver.key(static_cast<tplatformkey>('A'), pmalt);
    pump();
    driver.key(static_cast<tplatformkey>('B'), pmalt);   // Beta has no mark
    pump();
    EXPECT_EQ(ran, (std::vector<std::string>{"gamma", "gamma", "alpha"}));
    EXPECT_NE(b, -1);
}

// Tab from a password box below the bar reaches the bar with its first
// reachable link marked, Enter runs it, and Tab goes on to the box again;
// the box shows the focus mark only while it has the focus.
TEST_F(toolbartest, TabReachesTheBarWithAMarkedLinkThatEnterRuns) {
    bar->addlink("Off", 0, "", "off", 0);
    bar->setenabled("off", false);
    const int32_t on = bar->addlink("On", 0, "", "on", 0);
    std::vector<std::string> ran;
    bar->oncommand = [&](tbasictoolbar& t) { ran.push_back(t.resultcommand); };
    tbasicedit* box = base->addpassword("Password", "");
    ASSERT_NE(box, nullptr);
    box->setbounds(trect{10, 50, 209, 75});
    settle();
    box->takefocus();
    sys->paintcycle(false);
    const tpaintinfo pi = box->paintinfo();
    const uint32_t mark = pixelof(contrasting(statecolours(pi, false, false, false, true).border, pi.background));
    const int32_t edgey = (box->bounds().top + box->bounds().bottom) / 2;
    EXPECT_EQ(driver.pixel(box->bounds().left, edgey), mark);

    driver.key(pktab);
    pump();
    EXPECT_TRUE(bar->isfocus());
    EXPECT_EQ(bar->keylink(), on);
    sys->paintcycle(false);
    EXPECT_NE(driver.pixel(box->bounds().left, edgey), mark);
    const tpaintinfo barpi = bar->paintinfo();
    const trect r = bar->linkrect(on);
    EXPECT_EQ(driver.pixel(bar->bounds().left + r.left, bar->bounds().top + (r.top + r.bottom) / 2),
              pixelof(contrasting(statecolours(barpi, false, false, false, true).border, barpi.background)));
    driver.key(pkenter);
    pump();
    EXPECT_EQ(ran, (std::vector<std::string>{"on"}));
    driver.key(pktab);
    pump();
    EXPECT_TRUE(box->isfocus());
    EXPECT_EQ(box->text(), "");
}

TEST_F(toolbartest, OnTopLinkFlipsTheSettingAndBlinksWhileItIsOn) {
    const int32_t ontop = bar->addlink("On top", 81, "", "sys:ontop", 0);
    settle();
    bar->runlink(ontop);
    EXPECT_TRUE(sysvars()->getbdef("ontop", false));
    EXPECT_TRUE(driver.stayontop());
    settle();
    EXPECT_TRUE(bar->markedat(ontop));
    EXPECT_TRUE(bar->flashingat(ontop));
    bar->runlink(ontop);
    settle();
    EXPECT_FALSE(driver.stayontop());
    EXPECT_FALSE(bar->flashingat(ontop));
}

TEST_F(toolbartest, AHoveredLinkPaintsInTheHoverColour) {
    // A boxed link 60 pixels wide with its icon in the middle.
    const int32_t link = bar->addpagelink("", 6, 60, "the hint", "go", 0);
    settle();
    sys->paintcycle(false);
    const trect r = bar->linkrect(link);
    const int32_t x = bar->bounds().left + r.left + 4;
    const int32_t y = bar->bounds().top + (r.top + r.bottom) / 2;
    const uint32_t plain = driver.pixel(x, y);
    driver.move((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    pump();
    EXPECT_EQ(bar->hoverlink(), link);
    EXPECT_EQ(bar->helptext(), "the hint");
    sys->paintcycle(false);
    const uint32_t hovered = driver.pixel(x, y);
    EXPECT_NE(plain, hovered);
    const tpaintinfo pi = bar->barpaintinfo();
    EXPECT_EQ(plain, pixelof(statecolours(pi, false, false, true, false).background));
    EXPECT_EQ(hovered, pixelof(statecolours(pi, true, false, false, false).background));
    driver.move(300, 200);
    pump();
    EXPECT_EQ(bar->hoverlink(), -1);
    sys->paintcycle(false);
    EXPECT_EQ(driver.pixel(x, y), plain);
}

TEST_F(toolbartest, CurvedShadingAndColoriseImagesChangeWhatTheBarDraws) {
    const int32_t link = bar->addlink("", 6, "hint", "go");
    settle();
    const trect r = bar->linkrect(link);
    // The top and bottom rows of the bar beside the link, and every pixel of
    // the link's icon.
    const auto look = [&](const char* key, bool value) {
        sysvars()->setb(key, value);
        readguisettings(&driver);
        bar->requestpaint();
        sys->paintcycle(false);
        std::vector<uint32_t> seen;
        const int32_t x = bar->bounds().left + 300;
        // Inside the frame band, as far from the top as from the bottom.
        seen.push_back(driver.pixel(x, bar->bounds().top + 4));
        seen.push_back(driver.pixel(x, bar->bounds().bottom - 4));
        for (int32_t y = r.top; y <= r.bottom; ++y) {
            for (int32_t x2 = r.left; x2 <= r.right; ++x2) seen.push_back(driver.pixel(bar->bounds().left + x2, y));
        }
        return seen;
    };
    const std::vector<uint32_t> curved = look("shaderound", true);
    const std::vector<uint32_t> flat = look("shaderound", false);
    // The shading runs the other way: what was at the top is at the bottom.
    EXPECT_NE(curved[0], flat[0]);
    EXPECT_EQ(curved[0], flat[1]);
    EXPECT_EQ(curved[1], flat[0]);

    const std::vector<uint32_t> plain = look("coloriseimages", false);
    const std::vector<uint32_t> colourised = look("coloriseimages", true);
    EXPECT_EQ(plain[0], colourised[0]);
    EXPECT_NE(plain, colourised) << "the icon takes the scheme's accent";
    sysvars()->setb("coloriseimages", false);
    sysvars()->setb("shaderound", true);
    readguisettings(&driver);
}

// ---- folding into "More" ----------------------------------------------------------------

// A window 160 pixels wide whose top toolbar holds twelve icon links, six to
// a row, then four links that fold first: a disabled one, a marked one, one
// with a caption and an Alt letter, and one known only by its hint. Three
// rows in a tall window, more than its share of a low one.
class toolbarfoldtest : public toolbartest {
protected:
    using tstep = tmodalscript::tstep;

    void SetUp() override {
        toolbartest::SetUp();
        window = new tbasicscroll(base);
        window->setscrollbar(false);
        bar = dynamic_cast<tbasictoolbar*>(window->toptoolbar());
        ASSERT_NE(bar, nullptr);
        for (int32_t i = 0; i < 12; ++i) iconlink("c" + std::to_string(i));
        bar->addlink("", 6, "hint off", "off", 0);
        bar->setenabled("off", false);
        bar->addlink("", 6, "hint marked", "marked", 0);
        bar->setmarked("marked", true);
        bar->addlink("&Zed", 6, "hint zed", "zed", 0);
        bar->addlink("", 6, "Named | and the rest", "named", 0);
        bar->oncommand = [this](tbasictoolbar& t) { ran.push_back(t.resultcommand); };
        player.attach(*sys, driver);
    }
    // A window whose share for the bar holds `rows` and a half rows of links
    // (0: a tall one).
    void sizewindow(int32_t rows) {
        const int32_t height =
            rows == 0 ? 300 : (2 * rows + 1) * (bar->linkheight() + 2) * 100 / (2 * bar->foldpercent);
        window->setbounds(trect{0, 0, 159, height - 1});
        settle();
        settle();
    }
    int32_t innerheight() const { return window->height() - 2 * window->borderwidth(); }
    tstep press(tplatformkey key) {
        return [this, key](tbasiccontrol&) { driver.key(key); };
    }
    // Clicks the row of the menu item with this command.
    tstep choose(const std::string& command) {
        return [this, command](tbasiccontrol& popup) {
            auto* list = dynamic_cast<tbasicmenu*>(popup.child(0));
            ASSERT_NE(list, nullptr);
            const trect r = list->rowrect(list->findcommand(command));
            ASSERT_FALSE(r.isempty()) << command;
            const int32_t x = list->bounds().left + (r.left + r.right) / 2;
            const int32_t y = list->bounds().top + (r.top + r.bottom) / 2;
            driver.move(x, y);
            driver.press(x, y, 1);
            driver.release(x, y, 1);
        };
    }
    void keyto(tplatformkey key) {
        driver.key(key);
        pump();
    }

    tbasicscroll* window = nullptr;
    tmodalscript player{20};
    std::vector<std::string> ran;
};

TEST_F(toolbarfoldtest, ATallWindowKeepsTheNaturalLayoutAndALowOneFoldsTheRest) {
    const std::string shown = bar->shownstring();
    sizewindow(0);
    ASSERT_EQ(bar->rows(), 3);
    EXPECT_EQ(bar->foldedfrom(), -1);
    EXPECT_TRUE(bar->linkrect(tbasictoolbar::morelink).isempty());
    for (int32_t i = 0; i < bar->linkcount(); ++i) EXPECT_FALSE(bar->linkrect(i).isempty()) << i;

    sizewindow(2);
    EXPECT_EQ(bar->rows(), 2);
    EXPECT_LE(bar->height(), innerheight() * bar->foldpercent / 100);
    const int32_t cut = bar->foldedfrom();
    ASSERT_GT(cut, 6);
    ASSERT_LT(cut, 12);
    for (int32_t i = 0; i < bar->linkcount(); ++i) EXPECT_EQ(bar->linkrect(i).isempty(), i >= cut) << i;
    // "More" ends the last row, after the last link that stays.
    const trect more = bar->linkrect(tbasictoolbar::morelink);
    ASSERT_FALSE(more.isempty());
    EXPECT_EQ(more.top, bar->linkrect(cut - 1).top);
    EXPECT_GT(more.left, bar->linkrect(cut - 1).right);
    EXPECT_LE(more.right, bar->width() - 1);
    EXPECT_LE(more.bottom, bar->height() - 1);
    // The parts below get what the bar left.
    EXPECT_EQ(window->contentarea().top, bar->bounds().bottom + 1);
    // "More" is none of the bar's links.
    EXPECT_EQ(bar->linkcount(), 16);
    EXPECT_EQ(bar->shownstring(), shown);
    EXPECT_EQ(bar->findcommand("named"), 15);
    EXPECT_EQ(bar->commandat(16), "");

    // Growing the window unfolds again.
    sizewindow(0);
    EXPECT_EQ(bar->rows(), 3);
    EXPECT_EQ(bar->foldedfrom(), -1);
}

// The window's arrange asks the bar its height within its room, which lays
// the links out; the bar's own arrange that follows, at the same width and
// room, reuses that layout. A change in between is still laid out.
TEST_F(toolbarfoldtest, OneArrangeOfTheWindowLaysTheBarOutOnce) {
    for (const int32_t rows : {0, 2}) {
        SCOPED_TRACE(rows);
        sizewindow(rows);
        const int32_t cut = bar->foldedfrom();
        const int64_t before = bar->linklayouts();
        window->requestlayout();
        sys->paintcycle(false);
        EXPECT_EQ(bar->linklayouts(), before + 1);
        EXPECT_EQ(bar->foldedfrom(), cut);
    }
    sizewindow(0);
    const int32_t first = bar->linkrect(0).left;
    ASSERT_GE(first, 0);
    // The window asked the bar its height just before.
    bar->heightwithin(bar->width(), bar->room());
    bar->setshown("c0", false);
    window->requestlayout();
    sys->paintcycle(false);
    EXPECT_TRUE(bar->linkrect(0).isempty());
    EXPECT_EQ(bar->linkrect(1).left, first);
}

TEST_F(toolbarfoldtest, TheMoreMenuListsTheFoldedLinksAndRunsTheChosenOne) {
    sizewindow(2);
    const int32_t cut = bar->foldedfrom();
    ASSERT_GT(cut, 6);
    std::vector<std::string> items;
    tstep look = [&](tbasiccontrol& popup) {
        auto* list = dynamic_cast<tbasicmenu*>(popup.child(0));
        ASSERT_NE(list, nullptr);
        EXPECT_GT(popup.bounds().top, bar->bounds().top + bar->linkrect(tbasictoolbar::morelink).bottom)
            << "the menu hangs below More";
        for (int32_t i = 0; i < list->count(); ++i) {
            tmenuitem item;
            list->item(i, item);
            items.push_back(item.caption + "/" + item.command + (item.enabled ? "" : " disabled") +
                            (item.icon == 61 ? " ticked" : ""));
        }
    };
    player.start({look, choose("zed")});
    clicklink(tbasictoolbar::morelink);
    ASSERT_EQ(player.next, 2u);
    std::vector<std::string> expected;
    for (int32_t i = cut; i < 12; ++i) expected.push_back("hint c" + std::to_string(i) + "/c" + std::to_string(i));
    expected.insert(expected.end(), {"hint off/off disabled", "hint marked/marked ticked", "Zed/zed", "Named/named"});
    EXPECT_EQ(items, expected);
    EXPECT_EQ(ran, (std::vector<std::string>{"zed"}));

    // Escape closes the menu and runs nothing; a disabled item runs nothing.
    player.start({press(pkescape)});
    clicklink(tbasictoolbar::morelink);
    player.start({choose("off")});
    clicklink(tbasictoolbar::morelink);
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_EQ(sys->modaldepth(), 0);
    EXPECT_EQ(bar->pressedlink(), -1);
}

TEST_F(toolbarfoldtest, KeysReachMoreAndSkipTheFoldedLinksWhoseShortcutsStillWork) {
    sizewindow(2);
    const int32_t cut = bar->foldedfrom();
    ASSERT_GT(cut, 6);
    settle();
    bar->takefocus();
    keyto(pkleft);                            // from nothing backwards: the last place is More
    EXPECT_EQ(bar->keylink(), tbasictoolbar::morelink);
    EXPECT_EQ(bar->helptext(), "Show the links that do not fit");
    keyto(pkright);                           // past More, around to the first link
    EXPECT_EQ(bar->keylink(), 0);
    keyto(pkleft);
    keyto(pkleft);                            // the last link that stays, not a folded one
    EXPECT_EQ(bar->keylink(), cut - 1);
    keyto(pkright);
    EXPECT_EQ(bar->keylink(), tbasictoolbar::morelink);
    // Opened by a key, chosen with the pointer.
    player.start({choose("named")});
    keyto(pkenter);
    EXPECT_EQ(player.next, 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"named"}));
    base->takefocus();
    driver.key(static_cast<tplatformkey>('Z'), pmalt);
    pump();
    EXPECT_EQ(ran, (std::vector<std::string>{"named", "zed"}));
}

TEST_F(toolbarfoldtest, TheWindowSharesItsHeightSoThatTwoBarsFoldAndTheContentKeepsThreeRows) {
    tbasictoolbar* bottom = window->bottomtoolbar();
    ASSERT_NE(bottom, nullptr);
    for (int32_t i = 0; i < 12; ++i) bottom->addlink("", 6, "hint b" + std::to_string(i), "b" + std::to_string(i), 0);
    // A bar among the content is no part: it takes what its links need.
    auto* among = new tbasictoolbar(window);
    among->addlink("", 6, "hint", "among", 0);
    // Neither bar's own share limits them, only the room the content keeps.
    bar->foldpercent = 100;
    bottom->foldpercent = 100;
    const int32_t kept = keptcontentroom(guisettings().rowheight);
    const auto onerow = [](const tbasictoolbar& b) { return 2 * b.borderwidth() + b.linkheight(); };
    // One row of each bar, the rows the content keeps, and less than a row
    // to spare.
    const int32_t low = 2 * window->borderwidth() + onerow(*bar) + onerow(*bottom) + window->bottomtoolbargap + kept +
                        bar->linkheight() / 2;
    window->setbounds(trect{0, 0, 159, low - 1});
    settle();
    settle();
    EXPECT_EQ(bar->rows(), 1);
    EXPECT_EQ(bottom->rows(), 1);
    EXPECT_GE(bar->foldedfrom(), 0);
    EXPECT_GE(bottom->foldedfrom(), 0);
    EXPECT_GE(window->contentarea().height(), kept);
    // The parts had their room from the window; while one bar is measured
    // the other counts unfolded, so here neither had a full row of room and
    // each still keeps one.
    EXPECT_LT(bar->room(), onerow(*bar));
    EXPECT_LT(bottom->room(), onerow(*bottom));
    EXPECT_EQ(among->room(), tbasictoolbar::anyroom);

    sizewindow(0);
    EXPECT_EQ(bar->foldedfrom(), -1);
    EXPECT_EQ(bottom->foldedfrom(), -1);
    EXPECT_GT(bottom->rows(), 1);
}
