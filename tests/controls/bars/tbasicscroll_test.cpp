#include "tests/system/guifixture.h"

#include "fenncore/controls/bars/tbasiccols.h"
#include "fenncore/controls/bars/tbasicscroll.h"
#include "fenncore/controls/bars/tbasicscrollbar.h"
#include "fenncore/controls/bars/tbasictitle.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/system/tguisettings.h"

namespace {

class tscroll : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        // Flicks are tested on their own; elsewhere they would keep moving
        // what a test has just scrolled.
        guisettings().autoscroll = false;
    }

    // A floating window without frame at (0, 0), 200 x 100.
    tbasicscroll* window(bool scrollbar = true) {
        auto* w = new tbasicscroll(sys.get(), true, scrollbar);
        w->setmargin(0);
        w->setlayer(layerwindow);
        w->setbounds(trect{0, 0, 199, 99});
        return w;
    }
    probe* box(tbasiccontrol* owner, int32_t w, int32_t h, bool fullwidth = false) {
        auto* p = new probe(owner);
        p->name = "box";
        p->fullwidth = fullwidth;
        p->setbounds(trect{0, 0, w - 1, h - 1});
        return p;
    }
    // Lays out and paints every window that asked, and `w` in any case.
    void layout(tbasiccontrol* w = nullptr) {
        if (w != nullptr) w->requestlayout();
        sys->paintcycle(false);
    }
    // Where a child lies relative to its container's top-left.
    static trect at(const tbasiccontrol& c) {
        return trect{c.left(), c.top(), c.left() + c.width() - 1, c.top() + c.height() - 1};
    }
};

} // namespace

TEST_F(tscroll, ChildrenFlowInRowsAndFullWidthChildrenTakeARowOfTheirOwn) {
    tbasicscroll* w = window(false);
    probe* a = box(w, 60, 20);
    probe* b = box(w, 60, 30);
    probe* c = box(w, 60, 10);
    probe* d = box(w, 60, 10);   // 180 + 60 does not fit in 200: a new row
    probe* e = box(w, 10, 15, true);
    probe* f = box(w, 500, 5);   // wider than the content: cut to it
    layout(w);
    EXPECT_EQ(at(*a), (trect{0, 0, 59, 19}));
    EXPECT_EQ(at(*b), (trect{60, 0, 119, 29}));
    EXPECT_EQ(at(*c), (trect{120, 0, 179, 9}));
    EXPECT_EQ(at(*d), (trect{0, 30, 59, 39}));   // below the tallest of the row
    EXPECT_EQ(at(*e), (trect{0, 40, 199, 54}));
    EXPECT_EQ(at(*f), (trect{0, 55, 199, 59}));
    // Hidden children take no room; gaps are kept left of and below a child.
    b->setvisible(false);
    d->leftgap = 7;
    d->bottomgap = 3;
    layout(w);
    EXPECT_EQ(at(*c), (trect{60, 0, 119, 9}));
    EXPECT_EQ(at(*d), (trect{127, 0, 186, 9}));
    EXPECT_EQ(at(*e), (trect{0, 20, 199, 34}));
    // A filling last child of a container that does not scroll reaches its bottom.
    f->fill = true;
    layout(w);
    EXPECT_EQ(at(*f), (trect{0, 35, 199, 99}));
}

// A heading above a filling list in an area that does not scroll gives the
// list its room while fewer than three rows would fit below it, and takes it
// back once the area is tall enough again. Labels and scrolling areas keep
// their headings.
TEST_F(tscroll, AHeadingGivesItsRoomToAFillingListThatWouldGetUnderThreeRows) {
    guisettings().rowheight = 20;
    tbasicscroll* w = window(false);
    auto* heading = w->addtitle(ttitlestyle::heading, "Log", "");
    ASSERT_NE(heading, nullptr);
    heading->fullwidth = true;
    probe* list = box(w, 10, 10, true);
    list->fill = true;
    const int32_t h = heading->heightfor(200);
    struct tcase {
        const char* name;
        int32_t height;
        bool shown;
    };
    const tcase cases[] = {
        {"three rows fit below it", h + 60, true},
        {"one pixel short of three rows", h + 59, false},
        {"the window grows again", h + 200, true},
        {"room for one row", h + 20, false},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        w->setbounds(trect{0, 0, 199, c.height - 1});
        layout(w);
        if (c.shown) {
            EXPECT_EQ(at(*heading), (trect{0, 0, 199, h - 1}));
            EXPECT_EQ(at(*list), (trect{0, h, 199, c.height - 1}));
        } else {
            EXPECT_EQ(heading->height(), 0);
            EXPECT_EQ(at(*list), (trect{0, 0, 199, c.height - 1}));
        }
    }
    // A label is text the user needs next to its control: it stays.
    heading->setstyle(ttitlestyle::label);
    const int32_t labelh = heading->heightfor(200);
    w->setbounds(trect{0, 0, 199, labelh + 19});
    layout(w);
    EXPECT_EQ(heading->height(), labelh);
    // So does a heading in an area that scrolls: the list can be scrolled
    // to instead.
    heading->setstyle(ttitlestyle::heading);
    w->setscrollbar(true);
    layout(w);
    EXPECT_EQ(heading->height(), h);
}

TEST_F(tscroll, FixedPartsStackAroundTheContentAndTheSidePanelBesideIt) {
    tbasicscroll* w = window();
    w->setbounds(trect{0, 0, 399, 299});
    tbasicscroll* top = w->topbar();
    tbasicscroll* bottom = w->bottombar();
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(w->topbar(), top);   // made once
    box(top, 10, 30, true);
    box(bottom, 10, 20, true);
    probe* status = box(w, 10, 12);
    w->setfixedpart(tscrollpart::statusline, status);
    probe* content = box(w, 10, 40, true);
    w->setsidepanel(-50, 100, true, false, 2);
    layout(w);
    const int32_t barw = w->scrollbar()->preferredwidth(0);
    // 400 wide: the side panel takes 100 + 2 of gap, the bar its width.
    EXPECT_EQ(at(*top), (trect{0, 0, 399, 29}));
    EXPECT_EQ(at(*status), (trect{0, 288, 399, 299}));
    EXPECT_EQ(at(*bottom), (trect{0, 268, 399, 287}));
    EXPECT_EQ(at(*w->sidepanel()), (trect{300, 30, 399, 267}));
    EXPECT_EQ(at(*content), (trect{0, 30, 297 - barw, 69}));
    EXPECT_EQ(w->contentarea().height(), 238);
    EXPECT_EQ(w->contenttop(), 30);
    EXPECT_EQ(at(*w->scrollbar()), (trect{298 - barw, 30, 297, 267}));
    // A column panel takes all the height left between the parts.
    tbasiccols* cols = w->columns();
    ASSERT_NE(cols, nullptr);
    layout(w);
    EXPECT_EQ(at(*cols), (trect{0, 30, 297, 267}));
    EXPECT_EQ(w->contentarea().height(), 0);
    // A side panel of full height narrows the parts instead.
    w->setsidepanel(-50, 100, true, true, 2);
    layout(w);
    EXPECT_EQ(at(*top), (trect{0, 0, 297, 29}));
    EXPECT_EQ(at(*w->sidepanel()), (trect{300, 0, 399, 299}));
    // Content may not paint over the fixed parts.
    EXPECT_EQ(content->cliprect().height(), 0);
}

TEST_F(tscroll, WheelScrollsByStepsWithinTheRange) {
    tbasicscroll* w = window();
    std::vector<probe*> rows;
    for (int i = 0; i < 10; ++i) rows.push_back(box(w, 10, 30, true));
    layout(w);
    EXPECT_EQ(w->scrollmaximum(), 200);   // 300 of content in 100
    EXPECT_TRUE(w->scrollbar()->enabled());
    sys->focusto(w);
    driver.wheel(-120);
    pump();
    EXPECT_EQ(w->scrollposition(), 10);   // 10 % of the height per notch
    EXPECT_EQ(rows[0]->top(), -10);
    EXPECT_EQ(rows[1]->top(), 20);
    for (int i = 0; i < 30; ++i) driver.wheel(-120);
    pump();
    EXPECT_EQ(w->scrollposition(), 200);
    EXPECT_EQ(rows[9]->bounds().bottom, 99);
    driver.wheel(360);
    pump();
    EXPECT_EQ(w->scrollposition(), 170);
    for (int i = 0; i < 30; ++i) driver.wheel(120);
    pump();
    EXPECT_EQ(w->scrollposition(), 0);
    // A disabled container does not scroll.
    w->setenabled(false);
    driver.wheel(-120);
    pump();
    EXPECT_EQ(w->scrollposition(), 0);
}

TEST_F(tscroll, AnInnerContainerWithNothingToScrollPassesTheWheelOn) {
    tbasicscroll* w = window();
    tbasicscroll* page = w->addpage("p", "");
    std::vector<probe*> rows;
    for (int i = 0; i < 5; ++i) rows.push_back(box(page, 10, 30, true));
    layout(w);
    EXPECT_EQ(page->height(), 152);   // its content and its frame
    EXPECT_EQ(page->scrollmaximum(), 0);
    ASSERT_EQ(w->scrollmaximum(), 52);
    sys->focusto(rows[1]);
    driver.wheel(-120);
    driver.key(pkdown);
    pump();
    EXPECT_EQ(w->scrollposition(), 20);
}

TEST_F(tscroll, KeysScrollByStepPageAndToTheEnds) {
    tbasicscroll* w = window();
    for (int i = 0; i < 10; ++i) box(w, 10, 30, true);
    layout(w);
    sys->focusto(w);
    struct {
        tplatformkey key;
        int32_t position;
    } const steps[] = {{pkdown, 10},  {pkright, 20}, {pkpagedown, 70}, {pkup, 60},  {pkleft, 50},
                       {pkpageup, 0}, {pkend, 200},  {pkdown, 200},     {pkhome, 0}, {pkup, 0}};
    for (const auto& s : steps) {
        driver.key(s.key);
        pump();
        EXPECT_EQ(w->scrollposition(), s.position) << "after key " << s.key;
    }
}

TEST_F(tscroll, ShortContentDisablesTheBarUntilItOverflows) {
    tbasicscroll* w = window();
    box(w, 10, 60, true);
    layout(w);
    EXPECT_EQ(w->scrollmaximum(), 0);
    EXPECT_TRUE(w->scrollbar()->visible());
    EXPECT_FALSE(w->scrollbar()->enabled());
    box(w, 10, 60, true);
    advance(300);
    pump();   // the timer step notices the new child
    EXPECT_EQ(w->scrollmaximum(), 20);
    EXPECT_TRUE(w->scrollbar()->enabled());
    // A position asked for before the content exists arrives with it.
    w->scrollto(500);
    layout(w);
    EXPECT_EQ(w->scrollposition(), 20);
    box(w, 10, 60, true);
    w->scrollto(75);
    layout(w);
    EXPECT_EQ(w->scrollposition(), 75);
    // Without scrolling there is no range and no bar.
    w->setscrollingoff(true);
    layout(w);
    EXPECT_EQ(w->scrollmaximum(), 0);
    EXPECT_FALSE(w->scrollbar()->visible());
}

TEST_F(tscroll, PagesShowTheirChildrenOnlyWhileCurrent) {
    tbasicscroll* w = window();
    tbasicscroll* pages[4] = {};
    for (int i = 0; i < 4; ++i) {
        pages[i] = w->addpage("plus~" + std::to_string(i), "");
        ASSERT_NE(pages[i], nullptr);
        box(pages[i], 10, 20 + i, true);
    }
    probe* everywhere = box(w, 10, 10, true);
    EXPECT_TRUE(w->haspages());
    w->setpage("PLUS~3");
    EXPECT_EQ(w->currentpage(), "plus~3");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pages[i]->visible(), i == 3) << i;
    EXPECT_TRUE(everywhere->visible());
    layout(w);
    EXPECT_EQ(at(*pages[3]).top, 0);
    EXPECT_EQ(at(*everywhere).top, pages[3]->height());
    w->setpage("plus~1");
    EXPECT_TRUE(pages[1]->visible());
    EXPECT_FALSE(pages[3]->visible());
    // An empty name is the "user" page, which none of these belong to.
    w->setpage("");
    EXPECT_EQ(w->currentpage(), "user");
    for (tbasicscroll* p : pages) EXPECT_FALSE(p->visible());
    // A page added while another is current waits for its turn.
    tbasicscroll* late = w->addpage("late", "");
    EXPECT_FALSE(late->visible());
    w->setpage("Late");
    EXPECT_TRUE(late->visible());
}

TEST_F(tscroll, DraggingTheContentScrollsItAndAQuickReleaseFlicksOn) {
    guisettings().autoscroll = true;
    tbasicscroll* w = window();
    for (int i = 0; i < 7; ++i) box(w, 10, 30, true);
    layout(w);
    ASSERT_EQ(w->scrollmaximum(), 110);
    driver.press(100, 80, 1);
    pump();
    // Quick moves up: the content follows the pointer.
    for (int y = 70; y >= 30; y -= 10) driver.move(100, y);
    pump();
    EXPECT_EQ(w->scrollposition(), 50);
    driver.release(100, 30, 1);
    pump();
    ASSERT_LT(w->flickspeed, 0);
    // The flick carries on, slows down, and stops at the end of the range.
    int32_t last = w->scrollposition();
    int32_t moves = 0;
    for (int i = 0; i < 200 && w->flickspeed != 0; ++i) {
        advance(30);
        pump();
        EXPECT_GE(w->scrollposition(), last);
        if (w->scrollposition() > last) ++moves;
        last = w->scrollposition();
    }
    EXPECT_GT(moves, 3);
    EXPECT_EQ(w->flickspeed, 0);
    EXPECT_EQ(w->scrollposition(), 110);
}

TEST_F(tscroll, ModalDialogEndsOnEscapeAndEnterWithItsResultCode) {
    tbasicscroll* w = window();
    w->makedialog(trect{50, 50, 249, 199}, 0, -1, -1, true, false, "");
    EXPECT_EQ(w->layer(), 4);
    EXPECT_TRUE(w->scrollingoff());
    EXPECT_EQ(w->bounds(), (trect{50, 50, 249, 199}));
    EXPECT_TRUE(w->isfocus());
    w->resultcode = 7;
    driver.key(pkescape);
    EXPECT_FALSE(sys->runmodal(w, nullptr, true, 5000));
    EXPECT_EQ(w->resultcode, 0);
    EXPECT_FALSE(w->visible());

    w->takefocus();
    driver.key(pkenter);
    EXPECT_TRUE(sys->runmodal(w, nullptr, true, 5000));
    EXPECT_EQ(w->resultcode, 1);
    EXPECT_EQ(sys->modaldepth(), 0);
    EXPECT_EQ(sys->busycount(), 0);
}

TEST_F(tscroll, ADialogsButtonsAreBoxedWithCentredSeparatorsAndDownNotHot) {
    tbasicscroll* w = window();
    w->makedialog(trect{50, 50, 249, 199}, 0, 0, 0, true, false, "");
    auto* buttons = dynamic_cast<tbasictoolbar*>(w->bottomtoolbar());
    ASSERT_NE(buttons, nullptr);
    EXPECT_TRUE(buttons->boxed());
    EXPECT_TRUE(buttons->centred());
    EXPECT_FALSE(buttons->downlookshot());
    // The top toolbar keeps the flat links.
    auto* top = dynamic_cast<tbasictoolbar*>(w->toptoolbar());
    ASSERT_NE(top, nullptr);
    EXPECT_FALSE(top->boxed());
    EXPECT_TRUE(top->downlookshot());
}

TEST_F(tscroll, FitToContentSizesAFillingWindowAndCentresIt) {
    tbasicscroll* w = window();
    tbasicscroll* top = w->topbar();
    box(top, 10, 25, true);
    box(w, 10, 40, true);
    box(w, 10, 55, true);
    w->fittocontent();
    EXPECT_EQ(w->height(), 25 + 40 + 55);
    EXPECT_EQ(w->bounds().top, (300 - 120) / 2);
    EXPECT_EQ(w->bounds().left, (400 - 200) / 2);
}

TEST_F(tscroll, FreeingAContainerFreesEveryPartAndChild) {
    const int64_t before = tbasiccontrol::livecount();
    tbasicscroll* w = window();
    box(w->topbar(), 10, 10, true);
    w->columns()->column(2, 50)->addpanel("", "");
    w->setsidepanel(-50, 100, true, false, 0);
    box(w->sidepanel(), 10, 10, true);
    w->addpage("p", "");
    EXPECT_GT(tbasiccontrol::livecount(), before + 8);
    delete w;
    EXPECT_EQ(tbasiccontrol::livecount(), before);
}
