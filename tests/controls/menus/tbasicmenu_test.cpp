#include "tests/system/guifixture.h"

#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/imaging/drawing.h"
#include "fenncore/system/tvirtualinfo.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// n items "Item 0".. with command "item.<i>", code i + 1, value 10 * i and
// hint "Hint <i>".
void numbered(tstr8& menu, int32_t n) {
    beginmenu(menu);
    for (int32_t i = 0; i < n; ++i) {
        additemvalue(menu, 0, 10 * i, true, menunoshortcut, i + 1, "Item " + std::to_string(i),
                     "Hint " + std::to_string(i), "item." + std::to_string(i));
    }
    finishmenu(menu);
}

} // namespace

// An embedded list in the base window, reporting its choices.
class tmenutest : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        list = new tbasicmenu(base);
        list->closeonchoose = false;
        list->onchoose = [this](tbasicmenu& m) { chosen.push_back(m.resultcommand); };
    }
    // Places the list at 20, 20, 200 wide, `rows` rows high, and paints it.
    void place(int32_t rows) {
        const int32_t h = rows * list->rowheight() + 2 * list->borderwidth();
        list->setbounds(trect{20, 20, 219, 20 + h - 1});
        sys->refreshall();
        pump();
    }
    void key(tplatformkey k, uint32_t modifiers = 0) {
        driver.key(k, modifiers);
        pump();
    }
    // The middle of a row on screen.
    void rowpoint(int32_t index, int32_t& x, int32_t& y) const {
        const trect r = list->rowrect(index);
        x = list->bounds().left + (r.left + r.right) / 2;
        y = list->bounds().top + (r.top + r.bottom) / 2;
    }
    void clickrow(int32_t index) {
        int32_t x = 0;
        int32_t y = 0;
        rowpoint(index, x, y);
        driver.move(x, y);
        driver.press(x, y, 1);
        driver.release(x, y, 1);
        pump();
        advance(400);   // no double click with the next one
    }

    tbasicmenu* list = nullptr;
    std::vector<std::string> chosen;
};

TEST_F(tmenutest, KeysMoveTheHoverWrapAndChooseOnlyChoosableItems) {
    tstr8 menu;
    addheading(menu, 0, "Files", "");
    addtextitem(menu, 0, "Alpha", true, 1, "alpha", "");
    addtextitem(menu, 0, "Beta", false, 2, "beta", "");
    addtextitem(menu, 0, "Gamma", true, 3, "gamma", "");
    addtextitem(menu, 0, "Omega", true, 4, "omega", "");
    list->setitems(menu);
    place(8);
    list->takefocus();

    struct tstep {
        tplatformkey key;
        int32_t hover;
    };
    const tstep steps[] = {{pkdown, 0}, {pkdown, 1}, {pkup, 0}, {pkup, 4},   {pkdown, 0},
                           {pkend, 4},  {pkhome, 0}, {pkleft, 4}, {pkright, 0}, {pktab, 0}};   // Tab leaves an embedded list to the focus walk
    for (const tstep& s : steps) {
        key(s.key);
        EXPECT_EQ(list->hover(), s.hover) << "after key " << static_cast<int>(s.key);
        EXPECT_EQ(list->cursor(), s.hover);
    }
    EXPECT_TRUE(chosen.empty());   // moving never chooses in a plain list

    key(pkhome);
    key(pkenter);   // the heading
    key(pkdown);
    key(pkdown);
    key(pkenter);   // disabled
    driver.typetext(" ");
    pump();
    EXPECT_TRUE(chosen.empty());
    key(pkdown);
    key(pkenter);
    ASSERT_EQ(chosen, (std::vector<std::string>{"gamma"}));
    EXPECT_EQ(list->resultcode, 3);
    driver.typetext(" ");
    pump();
    EXPECT_EQ(chosen.size(), 2u);
    // While it has the focus the list keeps every shortcut to itself.
    EXPECT_TRUE(list->shortcut(keycode::ctrlletter + 'C'));
}

TEST_F(tmenutest, PageKeysGoToThePageEdgeFirstThenScroll) {
    tstr8 menu;
    numbered(menu, 20);
    list->setitems(menu);
    place(5);
    ASSERT_EQ(list->rowsperpage(), 5);
    list->takefocus();
    struct tstep {
        tplatformkey key;
        int32_t hover, scroll;
    };
    const tstep steps[] = {{pkpagedown, 4, 0}, {pkpagedown, 9, 5}, {pkpageup, 5, 5}, {pkpageup, 0, 0},
                           {pkup, 19, 15},     {pkdown, 0, 0},     {pkend, 19, 15}, {pkhome, 0, 0}};
    for (const tstep& s : steps) {
        key(s.key);
        EXPECT_EQ(list->hover(), s.hover) << "after key " << static_cast<int>(s.key);
        EXPECT_EQ(list->scrollposition(), s.scroll) << "after key " << static_cast<int>(s.key);
    }
}

TEST_F(tmenutest, TypingInACursorListJumpsToTheNextMatchAndWraps) {
    tstr8 menu;
    for (const char* name : {"Apple", "Cherry", "Banana", "Coconut", "Date"}) {
        addtextitem(menu, 0, name, true, 1, name, "");
    }
    list->setitems(menu);
    place(5);
    list->takefocus();
    driver.typetext("c");   // a plain list ignores letters
    pump();
    EXPECT_TRUE(chosen.empty());

    list->setcursorlistplain();
    list->select(3, 1);   // on the last item that starts with "c"
    driver.typetext("c");
    pump();
    EXPECT_EQ(list->cursor(), 1);
    EXPECT_EQ(chosen, (std::vector<std::string>{"Cherry"}));
    // A key move in a cursor list chooses at once.
    key(pkdown);
    EXPECT_EQ(list->cursor(), 2);
    EXPECT_EQ(chosen.back(), "Banana");
}

TEST_F(tmenutest, PointerHoversClicksWheelsAndDrags) {
    tstr8 menu;
    numbered(menu, 20);
    list->setitems(menu);
    place(5);
    int32_t x = 0;
    int32_t y = 0;
    rowpoint(2, x, y);
    driver.move(x, y);
    pump();
    EXPECT_EQ(list->hover(), 2);
    EXPECT_EQ(list->hoverhelp, "Hint 2");
    clickrow(2);
    EXPECT_EQ(chosen, (std::vector<std::string>{"item.2"}));
    EXPECT_EQ(list->resultvalue, 20);

    driver.wheel(-120);
    pump();
    EXPECT_GE(list->scrollposition(), 1);
    list->stopflick();
    list->scrollto(0);

    // Dragging three rows up moves the list three rows on and chooses nothing.
    rowpoint(4, x, y);
    driver.press(x, y, 1);
    for (int32_t step = 1; step <= 3; ++step) driver.move(x, y - step * list->rowheight());
    driver.release(x, y - 3 * list->rowheight(), 1);
    pump();
    EXPECT_EQ(list->scrollposition(), 3);
    EXPECT_EQ(chosen.size(), 1u);
}

// The second click of a double click chooses again and tells the double
// choice; a choice hook that throws is reported, and one that frees the
// list ends the choice there.
TEST_F(tmenutest, DoubleClicksAndHooksThatFailOrFreeTheList) {
    tstr8 menu;
    numbered(menu, 5);
    list->setitems(menu);
    place(5);
    int32_t doubles = 0;
    list->ondoublechoose = [&](tbasicmenu&) { ++doubles; };
    int32_t x = 0;
    int32_t y = 0;
    rowpoint(1, x, y);
    driver.move(x, y);
    for (int32_t i = 0; i < 2; ++i) {
        driver.press(x, y, 1);
        driver.release(x, y, 1);
    }
    pump();
    EXPECT_EQ(chosen, (std::vector<std::string>{"item.1", "item.1"}));
    EXPECT_EQ(doubles, 1);

    advance(1000);
    list->onchoose = [](tbasicmenu&) { throw std::runtime_error("no choice"); };
    const int64_t before = hookfailures();
    clickrow(2);
    EXPECT_EQ(hookfailures(), before + 1);
    EXPECT_EQ(list->chosenindex, 2);
    EXPECT_EQ(doubles, 1);

    list->onchoose = [this](tbasicmenu& m) {
        delete &m;
        list = nullptr;
    };
    rowpoint(3, x, y);
    driver.move(x, y);
    for (int32_t i = 0; i < 2; ++i) {
        driver.press(x, y, 1);
        driver.release(x, y, 1);
    }
    pump();
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(doubles, 1);
}

TEST_F(tmenutest, ScrollBarArrowsTrackAndThumbScrollTheList) {
    tstr8 menu;
    numbered(menu, 30);
    list->setitems(menu);
    place(5);
    const tscrollgeometry g = list->bar();
    ASSERT_TRUE(g.needed);
    ASSERT_FALSE(g.thumb.isempty());
    const int32_t left = list->bounds().left;
    const int32_t top = list->bounds().top;
    auto click = [&](int32_t x, int32_t y) {
        driver.move(left + x, top + y);
        driver.press(left + x, top + y, 1);
        driver.release(left + x, top + y, 1);
        pump();
        advance(400);
    };
    const int32_t barx = (g.track.left + g.track.right) / 2;
    click(barx, (g.endarrow.top + g.endarrow.bottom) / 2);
    EXPECT_EQ(list->scrollposition(), 1);
    click(barx, (g.startarrow.top + g.startarrow.bottom) / 2);
    EXPECT_EQ(list->scrollposition(), 0);
    click(barx, g.track.bottom - 1);   // below the thumb: a page on
    EXPECT_EQ(list->scrollposition(), 5);
    EXPECT_TRUE(chosen.empty());

    // The thumb dragged to the end of the track shows the last page.
    const tscrollgeometry now = list->bar();
    const int32_t thumby = (now.thumb.top + now.thumb.bottom) / 2;
    driver.move(left + barx, top + thumby);
    driver.press(left + barx, top + thumby, 1);
    driver.move(left + barx, top + thumby + 200);
    pump();
    EXPECT_EQ(list->scrollposition(), list->maxscroll());
    driver.release(left + barx, top + thumby + 200, 1);
    pump();
    EXPECT_TRUE(chosen.empty());
}

TEST_F(tmenutest, HoldingAScrollArrowRepeatsLikeTheScrollBarsArrows) {
    tstr8 menu;
    numbered(menu, 30);
    list->setitems(menu);
    place(5);
    const tscrollgeometry g = list->bar();
    ASSERT_TRUE(g.needed);
    const int32_t x = list->bounds().left + (g.endarrow.left + g.endarrow.right) / 2;
    const int32_t y = list->bounds().top + (g.endarrow.top + g.endarrow.bottom) / 2;
    driver.move(x, y);
    driver.press(x, y, 1);
    pump();
    // Held: nothing for the first 500 ms, then a row about every 170 ms.
    struct {
        uint32_t after;   // ms since the last step of the table
        int32_t position;
    } const steps[] = {{450, 0}, {60, 1}, {100, 1}, {80, 2}, {170, 3}, {170, 4}};
    for (const auto& step : steps) {
        advance(step.after);
        pump();
        EXPECT_EQ(list->scrollposition(), step.position) << "after " << step.after;
    }
    // The release ends the repeat and adds no step of its own.
    driver.release(x, y, 1);
    pump();
    advance(1000);
    pump();
    EXPECT_EQ(list->scrollposition(), 4);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(tmenutest, AProviderListTakesTextAndStyleFromTheCallback) {
    list->setcustomcount(3);
    tmenuitem it;
    EXPECT_TRUE(list->item(2, it));
    EXPECT_EQ(it.caption, "??2??");

    int32_t asked = 0;
    list->onitem = [&asked](const tbasicmenu&, int32_t index, tmenuitem& item) {
        ++asked;
        item.caption = "line " + std::to_string(index);
        item.heading = index % 10 == 0;
        item.enabled = index != 5;
        item.command = "line";
        item.code = index + 1;
    };
    list->setcustomcount(40);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(list->style(), tbasicmenu::tstyle::cursor);
    EXPECT_TRUE(list->keepposition);
    ASSERT_TRUE(list->item(12, it));
    EXPECT_EQ(it.caption, "line 12");
    list->visiblerows = 8;
    EXPECT_EQ(list->heightfor(200), 8 * list->rowheight() + 2 * list->borderwidth());
    place(8);

    // The heading row is painted in the Title colours the provider asked for.
    const trect r = list->rowrect(0);
    const int32_t x = list->bounds().left + r.right - 8;
    EXPECT_EQ(driver.pixel(x, list->bounds().top + r.top + 4), colourtopixel(titleset().background));
    EXPECT_NE(driver.pixel(x, list->bounds().top + list->rowrect(1).top + 4), colourtopixel(titleset().background));

    // A key move chooses at once in a cursor list, but never a heading or a
    // disabled row. The first move starts from the cursor.
    list->takefocus();
    key(pkdown);
    EXPECT_EQ(list->hover(), 1);
    EXPECT_EQ(list->resultcode, 2);
    key(pkup);     // row 0 is a heading
    EXPECT_EQ(list->hover(), 0);
    EXPECT_EQ(list->resultcode, 2);
    list->select(4, 1);
    list->sethover(4);
    key(pkdown);   // row 5 is disabled
    EXPECT_EQ(list->hover(), 5);
    EXPECT_EQ(list->resultcode, 2);
    // The position survives a new count (keep position).
    list->scrollto(20);
    list->setcustomcount(41);
    EXPECT_EQ(list->scrollposition(), 20);
}

TEST_F(tmenutest, TheHoveredRowIsPaintedInTheHoverState) {
    tstr8 menu;
    numbered(menu, 3);
    list->setitems(menu);
    place(3);
    int32_t x = 0;
    int32_t y = 0;
    rowpoint(1, x, y);
    driver.move(x, y);
    pump();
    ASSERT_EQ(list->hover(), 1);
    const tstatecolours hot = statecolours(list->paintinfo(), true, false, false, false);
    const int32_t px = list->bounds().left + list->rowrect(1).right - 8;
    EXPECT_EQ(driver.pixel(px, list->bounds().top + list->rowrect(1).top), colourtopixel(hot.background));
    EXPECT_EQ(driver.pixel(px, list->bounds().top + list->rowrect(2).top + 2),
              colourtopixel(list->paintinfo().background));
    // Moving on repaints both rows.
    rowpoint(2, x, y);
    driver.move(x, y);
    pump();
    EXPECT_EQ(driver.pixel(px, list->bounds().top + list->rowrect(1).top + 2),
              colourtopixel(list->paintinfo().background));
    EXPECT_EQ(driver.pixel(px, list->bounds().top + list->rowrect(2).top), colourtopixel(hot.background));
}

TEST_F(tmenutest, ThePreferredWidthHoldsTheWidestHeadingAndItemWhole) {
    // As in the program's settings menu: items with icons under a long
    // heading without one, and a long item under short headings.
    struct tcase {
        const char* name;
        const char* heading;
        const char* item;
        int32_t rows;   // on the page; fewer than the items shows the scroll bar
    };
    const tcase cases[] = {
        {"long heading", "Toolbar Links - Show / Hide", "Encrypt", 6},
        {"long item", "Links", "Toggle the password display of every panel", 6},
        {"long heading beside a scroll bar", "Toolbar Links - Show / Hide", "Encrypt", 3},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        tstr8 menu;
        addheading(menu, 0, c.heading, "");
        for (int32_t i = 0; i < 5; ++i) addtextitem(menu, 57, i == 2 ? c.item : "Decrypt", true, i + 1, "x", "");
        list->setitems(menu);
        // The rightmost column of a row that is not its background: where
        // its caption ends.
        const auto inkend = [this](int32_t index, int32_t width, int32_t rows) {
            const int32_t h = rows * list->rowheight() + 2 * list->borderwidth();
            list->setbounds(trect{0, 20, width - 1, 20 + h - 1});
            list->scrollto(index);
            sys->refreshall();
            pump();
            const trect r = list->rowrect(index);
            const uint32_t back = driver.pixel(list->bounds().left + r.right - 2, list->bounds().top + r.top + 3);
            int32_t last = -1;
            for (int32_t x = r.left + 2; x < r.right - 2; ++x) {
                for (int32_t y = r.top + 2; y < r.bottom - 2; ++y) {
                    if (driver.pixel(list->bounds().left + x, list->bounds().top + y) != back) last = x;
                }
            }
            return last;
        };
        const int32_t preferred = list->preferredwidth(400);
        for (int32_t index : {0, 2}) {
            const int32_t whole = inkend(index, 399, c.rows);
            ASSERT_GT(whole, 0);
            EXPECT_EQ(inkend(index, preferred, c.rows), whole) << "row " << index << " is cut at " << preferred;
        }
    }
}

TEST_F(tmenutest, DamagedItemsStillShowAndAreNeverChosen) {
    tstr8 menu;
    addtextitem(menu, 987654, "Unknown icon", true, 1, "unknown", "");
    addtextitem(menu, 0, "Torn", true, 2, "torn", "");
    finishmenu(menu);
    menu.putint4(3, 50000);        // a count far past the buffer
    menu.setlen(menu.len - 3);     // and the last record cut short
    list->setitems(menu);
    place(3);
    EXPECT_EQ(list->count(), 2);
    EXPECT_GT(list->preferredwidth(400), 0);
    list->takefocus();
    key(pkdown);
    key(pkdown);
    key(pkenter);
    EXPECT_TRUE(chosen.empty());
    key(pkup);
    key(pkenter);
    EXPECT_EQ(chosen, (std::vector<std::string>{"unknown"}));
}
