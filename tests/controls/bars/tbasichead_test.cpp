/*
 * Tests the window bar control by driving the fake platform driver and checking what the bar, the
 * system and the driver report afterwards. Every test starts from a bar the fixture has made and
 * laid out across the top of the base window. Input goes in as driver presses, moves and releases,
 * and `pump` delivers them before anything is checked. Settings change in two steps: the value is
 * written to the system variables, then `readguisettings` applies it. Time moves only through
 * `advance`, which the double-click and animation tests depend on.
 */
#include "tests/system/guifixture.h"

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/bars/tbasichead.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/system/tguisettings.h"

#include <vector>

namespace {

// Each test gets a fresh bar 400 wide at the top left of the base window, as tall as `heightfor`
// asks for that width.
class theadtest : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        head = new tbasichead(base);
        head->setrect(0, 0, 400, head->heightfor(400));
        // The paint cycle lays the bar out, so `buttonrect` has real positions before any test
        // asks for them.
        sys->paintcycle(false);
    }

    // The middle of a button in client coordinates.
    void centre(int32_t slot, int32_t& x, int32_t& y) const {
        // `buttonrect` is relative to the bar, so the bar's own offset is added to get a point the
        // driver can press.
        const trect r = head->buttonrect(slot);
        x = head->bounds().left + (r.left + r.right) / 2;
        y = head->bounds().top + (r.top + r.bottom) / 2;
    }
    void click(int32_t x, int32_t y) {
        // Press and release at one spot, then pump, so the bar sees both as a single click.
        driver.press(x, y, 1);
        driver.release(x, y, 1);
        pump();
    }
    void clickbutton(int32_t slot) {
        int32_t x = 0;
        int32_t y = 0;
        centre(slot, x, y);
        click(x, y);
    }
    void setsetting(const char* key, bool value) {
        // Writing the variable alone changes nothing the bar reads; `readguisettings` carries it
        // into the live settings.
        sysvars()->setb(key, value);
        readguisettings(&driver);
    }

    tbasichead* head = nullptr;
};

} // namespace

TEST_F(theadtest, HeightFollowsCompactAndHeadlarge) {
    // A margin of 1 on each side plus a button row: 36 with large heads, 28 without, 26 once
    // compact.
    EXPECT_EQ(head->heightfor(400), 2 + 34);   // margin 1 on each side, headlarge on by default
    setsetting("headlarge", false);
    EXPECT_EQ(head->heightfor(400), 2 + 26);
    head->setcompact(true);
    EXPECT_EQ(head->heightfor(400), 2 + 24);
}

TEST_F(theadtest, ButtonsSitRightToLeftWithCloseOutermost) {
    const trect close = head->buttonrect(tbasichead::closebutton);
    const trect toggle = head->buttonrect(tbasichead::togglebutton);
    const trect minimise = head->buttonrect(tbasichead::minimisebutton);
    const trect menu = head->buttonrect(tbasichead::menubutton);
    ASSERT_FALSE(close.isempty());
    EXPECT_LT(close.right, head->width() - 1);
    EXPECT_EQ(close.width(), 20);
    // `left - right - 1` counts the free pixels between two buttons.
    EXPECT_EQ(close.left - toggle.right - 1, 30);   // the wider gap after Close
    EXPECT_EQ(toggle.left - minimise.right - 1, 20);
    EXPECT_EQ(minimise.left - menu.right - 1, 20);
    EXPECT_TRUE(head->buttonrect(5).isempty());     // a free slot takes no room
}

TEST_F(theadtest, CloseRunsOnlyWhenReleasedOverIt) {
    int32_t x = 0;
    int32_t y = 0;
    centre(tbasichead::closebutton, x, y);
    driver.press(x, y, 1);
    pump();
    EXPECT_EQ(head->pressedbutton(), tbasichead::closebutton);
    EXPECT_TRUE(head->button(tbasichead::closebutton).press.held);
    // Moving away before the release turns the press into a cancel: no close request, and no
    // button is held afterwards.
    driver.move(100, y);
    driver.release(100, y, 1);
    pump();
    EXPECT_FALSE(closerequested());
    EXPECT_EQ(head->pressedbutton(), -1);
    click(x, y);
    EXPECT_TRUE(closerequested());
}

TEST_F(theadtest, ButtonStyleDecidesWhichButtonsWork) {
    int32_t menus = 0;
    // Counts menu requests; returning false shows nothing.
    sys->menushower = [&](tbasiccontrol&, const std::string&, int32_t&, std::string&, int32_t&) {
        ++menus;
        return false;
    };
    // Close asks first here, and the answer keeps the program open, so the
    // loop stays alive for the next case.
    int32_t prompts = 0;
    sys->confirmclose = true;
    sys->closequery = [&](tbasicsystem&) {
        ++prompts;
        return false;
    };
    struct tcase {
        tbasichead::tbuttonstyle style;
        bool othersact;
        bool closeacts;
    };
    // Each case says whether menu, toggle and minimise act, and whether Close acts.
    for (const tcase& c : {tcase{tbasichead::nobuttonworks, false, false}, tcase{tbasichead::closeworks, false, true},
                          tcase{tbasichead::allbuttonswork, true, true}}) {
        SCOPED_TRACE(c.style);
        menus = 0;
        prompts = 0;
        driver.setwindowstate(tplatformwindowstate::normal);
        head->setbuttonstyle(c.style);
        clickbutton(tbasichead::menubutton);
        EXPECT_EQ(menus, c.othersact ? 1 : 0);
        clickbutton(tbasichead::togglebutton);
        // A working toggle takes a normal window to state 2. The test then asks for state 0 again
        // so the next button starts from a normal window.
        EXPECT_EQ(sys->windowstate(), c.othersact ? 2 : 0);
        sys->requeststate(0);
        pump();
        clickbutton(tbasichead::minimisebutton);
        EXPECT_EQ(driver.windowstate() == tplatformwindowstate::minimised, c.othersact);
        driver.setwindowstate(tplatformwindowstate::normal);
        clickbutton(tbasichead::closebutton);
        EXPECT_EQ(prompts, c.closeacts ? 1 : 0);
    }
    // A style past the known ones reads back as 2.
    head->setbuttonstyle(static_cast<tbasichead::tbuttonstyle>(7));
    EXPECT_EQ(head->buttonstyle(), 2);
}

TEST_F(theadtest, DoubleClickTogglesMaximisedUnlessSwitchedOff) {
    head->setbuttonstyle(tbasichead::allbuttonswork);
    auto doubleclick = [&] {
        click(120, 10);
        click(120, 10);
        // Waiting 1000 ms after each pair keeps it from running into the next pair; the last block
        // shows that a 1000 ms gap is too long for a double click.
        advance(1000);
        pump();
    };
    doubleclick();
    EXPECT_TRUE(sys->ismaximised());
    // "sync" makes the bar read the host's state again, so the toggle picture follows it: 204
    // while maximised, 205 while normal.
    head->headcommand("sync");
    EXPECT_EQ(head->button(tbasichead::togglebutton).picture, 204);
    doubleclick();
    EXPECT_TRUE(sys->isnormal());
    head->headcommand("sync");
    EXPECT_EQ(head->button(tbasichead::togglebutton).picture, 205);
    setsetting("doubleclicks", false);
    doubleclick();
    EXPECT_TRUE(sys->isnormal());
    // Two clicks far apart in time are no double click either.
    setsetting("doubleclicks", true);
    click(120, 10);
    advance(1000);
    click(120, 10);
    pump();
    EXPECT_TRUE(sys->isnormal());
}

TEST_F(theadtest, DraggingTheBaseWindowBarMovesTheHostUnlessLocked) {
    const tplatformrect before = driver.bounds();
    // Dragging from (120, 10) to (180, 40) moves the host by (60, 30) and leaves its width alone.
    driver.press(120, 10, 1);
    driver.move(180, 40);
    pump();
    EXPECT_EQ(driver.bounds().left, before.left + 60);
    EXPECT_EQ(driver.bounds().top, before.top + 30);
    EXPECT_EQ(driver.bounds().width, before.width);
    driver.release(180, 40, 1);
    pump();

    // With the position locked, the same kind of drag leaves the host where it was.
    setsetting("lockposition", true);
    const tplatformrect locked = driver.bounds();
    driver.press(120, 10, 1);
    driver.move(200, 60);
    driver.release(200, 60, 1);
    pump();
    EXPECT_EQ(driver.bounds().left, locked.left);
    EXPECT_EQ(driver.bounds().top, locked.top);
}

TEST_F(theadtest, DraggingAFloatingWindowBarMovesTheWindow) {
    auto* window = addwindow(2, {50, 50, 249, 199});
    window->setmargin(2);
    auto* bar = new tbasichead(window);
    window->onarrange = [bar](tbasiccontrol&) { bar->setrect(2, 2, 196, bar->heightfor(196)); };
    bar->setrect(2, 2, 196, bar->heightfor(196));
    sys->paintcycle(false);
    // The window sits at (50, 50) to (249, 199). A drag from (70, 60) to (100, 80) moves it by
    // (30, 20), to (80, 70) to (279, 219).
    driver.press(70, 60, 1);
    driver.move(100, 80);
    pump();
    EXPECT_EQ(window->bounds(), (trect{80, 70, 279, 219}));
    // While the drag lasts, the system names the window's slot as the one being dragged; after the
    // release it gives -1.
    EXPECT_EQ(sys->draggedwindow(), window->slot);
    driver.release(100, 80, 1);
    pump();
    EXPECT_EQ(sys->draggedwindow(), -1);
    EXPECT_EQ(window->bounds(), (trect{80, 70, 279, 219}));

    // Its Close hides the window instead of closing the program.
    bar->setbuttonstyle(tbasichead::closeworks);
    sys->paintcycle(false);
    const trect r = bar->buttonrect(tbasichead::closebutton);
    // Two pixels inside the button's top left corner are enough to hit it.
    click(bar->bounds().left + r.left + 2, bar->bounds().top + r.top + 2);
    EXPECT_FALSE(window->visible());
    EXPECT_FALSE(closerequested());
}

TEST_F(theadtest, HoverShowsTheButtonsHelpAndADisabledButtonMovesTheWindow) {
    int32_t x = 0;
    int32_t y = 0;
    centre(tbasichead::closebutton, x, y);
    driver.move(x, y);
    pump();
    EXPECT_EQ(head->hoverbutton(), tbasichead::closebutton);
    EXPECT_EQ(head->hoverhelp, "Close");
    EXPECT_EQ(sys->helpline, "Close");   // the help line follows at once, for the help bar
    EXPECT_EQ(head->helptext(), "Close");
    driver.move(100, y);
    pump();
    EXPECT_EQ(head->hoverbutton(), -1);
    // Away from the buttons, the help shows the product line with the drag hint.
    EXPECT_EQ(head->helptext(), tbasicsystem::productname + " by tarnwell.works | Click and drag to position window");

    // A minimised host disables the minimise button; pressing where it sits
    // is then a press on the bar.
    driver.setwindowstate(tplatformwindowstate::minimised);
    head->headcommand("sync");
    EXPECT_FALSE(head->button(tbasichead::minimisebutton).enabled);
    centre(tbasichead::minimisebutton, x, y);
    driver.press(x, y, 1);
    pump();
    EXPECT_EQ(head->pressedbutton(), -1);
    driver.release(x, y, 1);
    pump();
}

TEST_F(theadtest, ProgramMenuListsItsItemsAndRunsPlacements) {
    tstr8 menu;
    beginmenu(menu);
    std::string title;
    int32_t align = 1;
    // The menu holds 19 items. Item 0 is a heading, 9 is "defaultzoom", 13 is "position.l" and 18
    // is "folder".
    head->buildmenu("head.1", menu, title, align);
    ASSERT_TRUE(finishmenu(menu));
    ASSERT_EQ(menucount(menu), 19);
    tmenuitem item;
    menuitem(menu, 0, item);
    EXPECT_TRUE(item.heading);
    EXPECT_EQ(item.caption, "Visit Tarnwell Works");
    menuitem(menu, 9, item);
    EXPECT_EQ(item.command, "defaultzoom");
    EXPECT_FALSE(item.enabled);   // no zoom is set
    menuitem(menu, 13, item);
    EXPECT_EQ(item.command, "position.l");
    EXPECT_TRUE(item.enabled);
    menuitem(menu, 18, item);
    EXPECT_EQ(item.command, "folder");

    // With this fixture's screen, "position.l" puts the host at the left edge, 960 wide.
    EXPECT_TRUE(head->menuchosen("head.1", 0, "position.l", 100));
    EXPECT_EQ(driver.bounds().left, 0);
    EXPECT_EQ(driver.bounds().width, 960);
    std::string asked;
    // Commands the bar does not run itself go to this hook; returning true says it was handled.
    head->onprogramcommand = [&](tbasichead&, const std::string& command) {
        asked = command;
        return true;
    };
    EXPECT_TRUE(head->menuchosen("head.1", 0, "about", 100));
    EXPECT_EQ(asked, "about");
    EXPECT_TRUE(head->menuchosen("head.1", 0, "toggle.touch", 100));
    EXPECT_TRUE(guisettings().touch);

    // Placement items are disabled while the window is maximised.
    sys->requeststate(2);
    pump();
    tstr8 again;
    beginmenu(again);
    head->buildmenu("head.1", again, title, align);
    finishmenu(again);
    menuitem(again, 13, item);
    EXPECT_FALSE(item.enabled);
}

TEST_F(theadtest, TitleAndButtonsArePainted) {
    head->setcaption("Status");
    head->setextratitle(" - 2 files");
    EXPECT_EQ(head->titletext(), "Status - 2 files");
    head->setbuttonstyle(tbasichead::allbuttonswork);
    sys->paintcycle(false);
    const trect r = head->buttonrect(tbasichead::closebutton);
    const int32_t x = (r.left + r.right) / 2;
    const int32_t y = (r.top + r.bottom) / 2;
    // The icon is drawn in the middle of its button; its edge is not.
    const int32_t side = head->bounds().left + r.left - 2;   // beside the picture, inside the highlight
    const uint32_t edge = driver.pixel(side, y);
    bool inked = false;
    // Looks up to 3 pixels either side of the centre for any pixel that differs from the edge
    // colour.
    for (int32_t dx = -3; dx <= 3 && !inked; ++dx) inked = driver.pixel(x + dx, y) != edge;
    EXPECT_TRUE(inked);
    // Hovering highlights the button's background.
    driver.move(x, y);
    pump();
    sys->paintcycle(false);
    EXPECT_NE(driver.pixel(side, y), edge);
}

TEST_F(theadtest, AnimationCyclesTheTitlePictureUntilItsEnd) {
    // Pictures 500, 505 and 506 are shown for 100, 200 and 100 ms, and the whole animation runs
    // for 1000 ms.
    head->setanimation({500, 505, 506}, {100, 200, 100}, 1000);
    std::vector<int32_t> shown;
    // 25 steps, 50 ms apart. One round lasts 400 ms, so 500 shows from 0, 400 and 800 ms and 505
    // from 900 ms. At 1000 ms the animation ends on 500.
    for (int32_t ms = 0; ms <= 1200; ms += 50) {
        head->timerstep();
        if (shown.empty() || shown.back() != head->titlepicture()) shown.push_back(head->titlepicture());
        advance(50);
    }
    // 500 for 100 ms, 505 for 200, 506 for 100, round again, and at 1 s
    // back to the first picture for good.
    EXPECT_EQ(shown, (std::vector<int32_t>{500, 505, 506, 500, 505, 506, 500, 505, 500}));
    EXPECT_FALSE(head->animating());
}

TEST_F(theadtest, TheSparkleSettingGlittersOverTheBar) {
    // An empty stretch of the bar, left of the buttons and with no title.
    head->setcaption(" ");
    const auto lit = [&](int32_t level) {
        sysvars()->seti("sparkle", level);
        readguisettings(&driver);
        head->requestpaint();
        sys->paintcycle(false);
        int32_t count = 0;
        const trect b = head->bounds();
        for (int32_t y = b.top + 2; y < b.bottom - 1; ++y) {
            // Counts the places where a pixel differs from its left neighbour, over 100 columns
            // and every inner row of the bar.
            for (int32_t x = b.left + 150; x < b.left + 250; ++x) count += driver.pixel(x, y) != driver.pixel(x - 1, y);
        }
        return count;
    };
    const int32_t none = lit(0);
    const int32_t full = lit(20);
    // At level 20 the stretch must have more than 50 extra changes. Going back to 0 must give the
    // plain count again, so no glitter is left behind.
    EXPECT_GT(full, none + 50);
    EXPECT_EQ(lit(0), none);
}
