/*
 * Drives the popup menu through a guifixture with scripted keys and clicks. The fixture gives a
 * probe control a menu of numbered entries and records every choice and close. It registers a
 * timer that plays one scripted step per tick, but only while a painted popup exists. When the
 * script runs dry it presses Escape at the 20th idle tick and hides the window after the 40th. The
 * tests check the reported command, code and value, where the popup is placed against the client,
 * the visible area and a toolbar link, and per-title memory of scroll and hover.
 */
#include "tests/system/guifixture.h"

#include "fenncore/controls/menus/menupopup.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/system/tmenumemory.h"

#include <functional>
#include <string>
#include <vector>

// A control with a popup menu of `items` entries, and a script that plays
// one step at a time while a popup is open and painted. A popup that the
// script leaves open is closed with Escape, so no test hangs.
class tpopuptest : public guifixture {
protected:
    using tstep = std::function<void(tbasiccontrol& window, tbasicmenu& list)>;

    // The owner fills the whole 400x300 client, so a right click anywhere in 0..399 x 0..299 opens
    // its menu.
    void SetUp() override {
        guifixture::SetUp();
        owner = addprobe(base, "owner", {0, 0, 399, 299});
        owner->menuenabled = true;
        owner->onmenubuild = [this](tbasiccontrol&, const std::string&, std::string& title, int32_t&, tstr8& menu) {
            title = menutitle;
            for (int32_t i = 0; i < items; ++i) {
                // Item i gets value 10*i and code i+1, except zerocodeitem, which gets code 0. For
                // example, item 3 reports code 4 and value 30.
                additemvalue(menu, 0, 10 * i, true, menunoshortcut, i == zerocodeitem ? 0 : i + 1,
                             "Entry " + std::to_string(i), "", "entry." + std::to_string(i));
            }
        };
        owner->onmenuchosen = [this](tbasiccontrol&, const std::string&, int32_t value, const std::string& command,
                                     int32_t code) {
            // Each choice is recorded as "command/code/value", for example "entry.1/2/10".
            chosen.push_back(command + "/" + std::to_string(code) + "/" + std::to_string(value));
            return true;
        };
        owner->onmenuclosed = [this](tbasiccontrol&) { ++closed; };
        // The script runs on this timer rather than inline, because the popup is only opened and
        // painted once events are pumped.
        registertimer(this, 20, ttimercallback{playscript, this});
        pump();
    }

    static void playscript(void* data) {
        auto* self = static_cast<tpopuptest*>(data);
        tbasiccontrol* window = self->popupwindow();
        // Steps wait until the popup has a non-empty clip, so a step never acts on a window that
        // is not yet placed and painted.
        if (window == nullptr || window->cliprect().isempty()) return;
        auto* list = dynamic_cast<tbasicmenu*>(window->child(0));
        if (list == nullptr) return;
        ++self->popupticks;
        // Each tick plays at most one step, so every key or click is processed before the next one
        // is sent.
        if (self->next < self->steps.size()) {
            self->steps[self->next++](*window, *list);
        } else if (++self->idle == 20) {
            self->driver.key(pkescape);
        } else if (self->idle > 40) {
            // A popup that ignored Escape is hidden outright past 40 idle ticks, which ends any
            // modal wait.
            window->setvisible(false);
        }
    }
    tbasiccontrol* popupwindow() const {
        // The stack is searched from the top, so a visible layer-4 window is the most recently
        // stacked one.
        for (int32_t p = sys->stackcount() - 1; p >= 0; --p) {
            tbasiccontrol* w = sys->controlat(sys->stackentry(p));
            if (w != nullptr && w->layer() == 4 && w->visible()) return w;
        }
        return nullptr;
    }
    // Resets the script position and idle count, so every opening plays its steps from the first
    // one.
    void rightclick(int32_t x, int32_t y) {
        next = 0;
        idle = 0;
        driver.move(x, y);
        driver.press(x, y, 3);
        driver.release(x, y, 3);
        pump();
        // Advancing the clock lets the script timer fire while the popup is open.
        advance(400);
    }
    // Opens a menu of `count` items with a right click at (x, y), notes
    // where its window was placed and whether its list scrolls, and closes
    // it again.
    trect placepopup(int32_t x, int32_t y, int32_t count, bool& scrolls) {
        // The step closes the popup once it has read the bounds, so the call returns with no popup
        // left open.
        items = count;
        trect placed;
        scrolls = false;
        // The step captures placed and scrolls by reference; it only runs inside rightclick below,
        // while both are alive.
        steps = {[&](tbasiccontrol& window, tbasicmenu& list) {
            placed = window.bounds();
            scrolls = list.bar().needed;
            driver.key(pkescape);
        }};
        rightclick(x, y);
        return placed;
    }
    // Script steps.
    tstep press(tplatformkey key) {
        return [this, key](tbasiccontrol&, tbasicmenu&) { driver.key(key); };
    }
    tstep clickon(int32_t index) {
        return [this, index](tbasiccontrol&, tbasicmenu& list) {
            const trect r = list.rowrect(index);
            // rowrect is relative to the list, so the list's bounds are added to get client
            // coordinates for the driver.
            const int32_t x = list.bounds().left + (r.left + r.right) / 2;
            const int32_t y = list.bounds().top + (r.top + r.bottom) / 2;
            driver.move(x, y);
            driver.press(x, y, 1);
            driver.release(x, y, 1);
        };
    }

    probe* owner = nullptr;
    std::string menutitle = "Test";
    int32_t items = 5;
    // -1 matches no index, so by default every item has a nonzero code.
    int32_t zerocodeitem = -1;
    std::vector<tstep> steps;
    size_t next = 0;
    int32_t idle = 0;
    int32_t popupticks = 0;
    std::vector<std::string> chosen;
    int32_t closed = 0;
};

TEST_F(tpopuptest, KeyboardChoiceReachesTheOwnerAndLeavesNothingBehind) {
    owner->takefocus();
    const int32_t windows = sys->stackcount();
    const int64_t live = tbasiccontrol::livecount();
    // From no hover, three Downs reach row 2 and Up returns to row 1. Enter then chooses entry.1,
    // code 2, value 10.
    steps = {press(pkdown), press(pkdown), press(pkdown), press(pkup), press(pkenter)};
    rightclick(100, 80);
    EXPECT_EQ(chosen, (std::vector<std::string>{"entry.1/2/10"}));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(next, steps.size());
    // The popup and its list are gone, no modal or busy state remains, and the focus is back on
    // the owner.
    EXPECT_EQ(sys->stackcount(), windows);
    EXPECT_EQ(tbasiccontrol::livecount(), live);
    EXPECT_EQ(sys->busycount(), 0);
    EXPECT_EQ(sys->modaldepth(), 0);
    EXPECT_EQ(sys->focus(), owner->slot);
}

TEST_F(tpopuptest, PointerChoiceReportsCommandCodeAndValue) {
    steps = {clickon(3)};
    rightclick(50, 40);
    EXPECT_EQ(chosen, (std::vector<std::string>{"entry.3/4/30"}));
}

TEST_F(tpopuptest, EscapeAClickElsewhereAndACodeZeroItemReportNothing) {
    steps = {press(pkescape)};
    rightclick(50, 40);
    steps = {[this](tbasiccontrol&, tbasicmenu&) {
        // This point is inside the client but far from a popup opened at 50,40, so the click lands
        // outside the popup.
        driver.press(395, 295, 1);
        driver.release(395, 295, 1);
    }};
    rightclick(50, 40);
    // Clicking item 2 now closes the menu but reports no choice, because its code is 0.
    zerocodeitem = 2;
    steps = {clickon(2)};
    rightclick(50, 40);
    EXPECT_TRUE(chosen.empty());
    // Each of the three openings was closed once, none of them with a choice.
    EXPECT_EQ(closed, 3);
    EXPECT_EQ(popupwindow(), nullptr);
    EXPECT_EQ(sys->modaldepth(), 0);
}

TEST_F(tpopuptest, PopupStaysInsideTheClientAtItsEdges) {
    struct tcase {
        const char* name;
        int32_t x, y, items;
    };
    const tcase cases[] = {
        {"top left", 0, 0, 5},
        {"near the right edge", 395, 20, 5},
        {"near the bottom: the row above the pointer", 60, 290, 5},
        {"bottom right corner", 399, 299, 5},
        {"taller than the client", 200, 150, 60},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        bool scrolls = false;
        const trect placed = placepopup(c.x, c.y, c.items, scrolls);
        // An empty rect would mean the script step never ran.
        ASSERT_FALSE(placed.isempty());
        EXPECT_GE(placed.left, 0);
        EXPECT_GE(placed.top, 0);
        EXPECT_LE(placed.right, 399);
        EXPECT_LE(placed.bottom, 299);
        EXPECT_GE(placed.width(), 120);
        // Five items fit in the 300-row client; 60 do not, so that popup takes the full height and
        // scrolls.
        if (c.items < 10) {
            // A short menu opens at the pointer, or ends just above it.
            EXPECT_TRUE(placed.top == c.y || placed.bottom == c.y - 1) << placed.top << " " << placed.bottom;
            EXPECT_FALSE(scrolls);
        } else {
            // 300 is the full client height, rows 0..299.
            EXPECT_EQ(placed.height(), 300);
            EXPECT_TRUE(scrolls);
        }
    }
}

TEST_F(tpopuptest, PopupStaysOnTheScreenWhenTheWindowRunsPastItsEdge) {
    // The window's last 180 columns and 160 rows lie past the work area's
    // right and bottom edges: only 0..219 x 0..139 of the client is seen.
    driver.setbounds(tplatformrect{1700, 900, 400, 300});
    // The visible area clips the client to the part that lies on the work area. All popup bounds
    // below are checked against it, not against the full client.
    EXPECT_EQ(sys->visiblearea(), (trect{0, 0, 219, 139}));
    struct tcase {
        const char* name;
        int32_t x, y, items;
    };
    const tcase cases[] = {
        {"at the seen corner: shifted left and flipped up", 215, 135, 3},
        {"in the hidden part", 300, 250, 3},
        {"taller than the seen part: it scrolls", 20, 20, 60},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        bool scrolls = false;
        const trect placed = placepopup(c.x, c.y, c.items, scrolls);
        ASSERT_FALSE(placed.isempty());
        EXPECT_GE(placed.left, 0);
        EXPECT_GE(placed.top, 0);
        EXPECT_LE(placed.right, 219);
        EXPECT_LE(placed.bottom, 139);
        // Three items fit in the 140 visible rows, and 60 do not.
        EXPECT_EQ(scrolls, c.items > 10);
    }
    // On the screen as a whole the window offers its whole client again.
    driver.setbounds(tplatformrect{10, 10, 400, 300});
    EXPECT_EQ(sys->visiblearea(), (trect{0, 0, 399, 299}));
}

TEST_F(tpopuptest, AMenuOpenedFromALinkHangsBelowItOrStandsOnIt) {
    // A bar of one "Menu" link whose command opens the owner's popup menu,
    // as the program's toolbar does; the menu itself knows no anchor.
    auto* bar = new tbasictoolbar(base);
    // addlink returns the link's index, which linkrect uses below.
    const int32_t link = bar->addlink("Menu", 42, "Show menu", "menu");
    bar->oncommand = [this](tbasictoolbar&) { owner->showmenu(); };
    struct tcase {
        const char* name;
        int32_t bartop, items;
    };
    const tcase cases[] = {
        {"room below", 40, 5},
        {"no room below", 260, 5},
        {"room on neither side: the larger one, scrolling", 40, 60},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        items = c.items;
        // The bar spans columns 100..299, and its height comes from heightfor at that width.
        bar->setbounds(trect{100, c.bartop, 299, c.bartop + bar->heightfor(200) - 1});
        sys->refreshall();
        pump();
        const trect r = bar->linkrect(link);
        ASSERT_FALSE(r.isempty());
        // linkrect is relative to the bar, so it is shifted by the bar's origin into client
        // coordinates.
        const trect a{bar->bounds().left + r.left, bar->bounds().top + r.top, bar->bounds().left + r.right,
                      bar->bounds().top + r.bottom};
        trect placed;
        bool scrolls = false;
        steps = {[&](tbasiccontrol& window, tbasicmenu& list) {
            placed = window.bounds();
            scrolls = list.bar().needed;
            driver.key(pkescape);
        }};
        next = 0;
        idle = 0;
        // The click lands on the right half of the caption, where a menu
        // at the pointer used to cover it.
        const int32_t x = a.left + a.width() * 3 / 4;
        const int32_t y = (a.top + a.bottom) / 2;
        driver.move(x, y);
        driver.press(x, y, 1);
        driver.release(x, y, 1);
        pump();
        advance(400);
        ASSERT_FALSE(placed.isempty());
        EXPECT_TRUE(intersectrect(placed, a).isempty())
            << placed.left << "," << placed.top << " " << placed.right << "," << placed.bottom;
        EXPECT_EQ(placed.left, a.left);
        // A bar at row 40 leaves room below the link; a bar at 260 leaves none, so the menu ends
        // on the row just above the link.
        if (c.bartop < 150) {
            EXPECT_EQ(placed.top, a.bottom + 1);
        } else {
            EXPECT_EQ(placed.bottom, a.top - 1);
        }
        EXPECT_LE(placed.bottom, 299);
        EXPECT_EQ(scrolls, c.items > 10);
        // The link's run is over: a menu opened later by other means does
        // not take its place from the link.
        EXPECT_TRUE(sys->partanchor.rect.isempty());
    }
}

TEST_F(tpopuptest, ReopeningATitleShowsTheListAsItWasLeft) {
    items = 60;
    // With 60 items, End hovers 59 and Up hovers 58, so Enter chooses entry.58 with code 59 and
    // value 580.
    steps = {press(pkend), press(pkup), press(pkenter)};
    rightclick(200, 150);
    ASSERT_EQ(chosen, (std::vector<std::string>{"entry.58/59/580"}));
    int32_t scroll = -1;
    int32_t hover = -1;
    steps = {[&](tbasiccontrol&, tbasicmenu& list) {
        scroll = list.scrollposition();
        hover = list.hover();
        driver.key(pkescape);
    }};
    rightclick(200, 150);
    // Reopening the same title restores hover 58 and a scroll position that lies somewhere in
    // 1..58.
    EXPECT_EQ(hover, 58);
    EXPECT_GT(scroll, 0);
    EXPECT_LE(scroll, 58);
    // Another title starts from the top.
    menutitle = "Other";
    // steps still holds the reading step from above, and its reference captures of scroll and
    // hover are still alive in this test.
    rightclick(200, 150);
    EXPECT_EQ(hover, -1);
    EXPECT_EQ(scroll, 0);
}

TEST(menumemory, TheTwentyFirstTitleReplacesTheOneUsedLongestAgo) {
    tmenumemory memory;
    // An empty title gets no slot.
    EXPECT_EQ(memory.use(""), -1);
    for (int32_t i = 0; i < tmenumemory::entries; ++i) {
        const int32_t slot = memory.use("Menu" + std::to_string(i));
        // Fills every slot, Menu0 through Menu19, each with its own index as its stored values.
        memory.store(slot, tmenumemory::tstate{i, i, 1, i});
    }
    EXPECT_EQ(memory.state(memory.use("MENU3")).scroll, 3);   // titles ignore case; a use renews
    // This is the 21st title. Menu3 was just renewed, so Menu0 is now the least recently used and
    // is replaced.
    memory.use("menu20");
    EXPECT_FALSE(memory.remembers("menu0"));
    EXPECT_TRUE(memory.remembers("menu3"));
    memory.use("menu21");
    // Menu1 is replaced next; Menu3 survives because its use above renewed it.
    EXPECT_FALSE(memory.remembers("menu1"));
    EXPECT_EQ(memory.state(memory.use("menu22")).hover, -1);   // a new title starts from nothing
}
