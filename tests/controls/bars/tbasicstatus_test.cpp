#include "tests/system/guifixture.h"

#include "fenncore/controls/bars/tbasicstatus.h"
#include "fenncore/system/tguisettings.h"

#include <cmath>
#include <limits>

namespace {

class tstatustest : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        status = new tbasicstatus(base);
        status->setrect(0, 270, 400, status->heightfor(400));
        sys->paintcycle(false);
    }
    // A width in units as the line turns it into pixels.
    static int32_t px(int32_t units) {
        return std::max(static_cast<int32_t>(std::lround(units * guisettings().fontscale)), 1);
    }
    tbasicstatus* status = nullptr;
};

} // namespace

TEST_F(tstatustest, CellsLieSideBySideAndTheLastTakesTheRest) {
    // The frame is 1 pixel (margin 1 at zoom 1): cells start at 1 + 4, the
    // line ends at 398, and a 2 pixel separator lies between cells.
    const int32_t right = 398;
    EXPECT_EQ(status->cellrect(0), (trect{5, 1, right, status->height() - 2}));   // all widths 0
    EXPECT_TRUE(status->cellrect(1).isempty());

    status->setcellwidth(0, 50);
    status->setcellwidth(1, 40);
    status->setcellwidth(3, 30);
    const trect c0 = status->cellrect(0);
    const trect c1 = status->cellrect(1);
    const trect c3 = status->cellrect(3);
    EXPECT_EQ(c0.left, 5);
    EXPECT_EQ(c0.width(), px(50));
    EXPECT_EQ(c1.left, c0.right + 1 + 2);
    EXPECT_EQ(c1.width(), px(40));
    EXPECT_TRUE(status->cellrect(2).isempty());            // no width, not the last
    EXPECT_EQ(c3.left, c1.right + 1 + 2);
    EXPECT_EQ(c3.right, right);                            // the last cell runs to the edge
    EXPECT_TRUE(status->cellrect(4).isempty());            // past the last cell

    // Cell 0 without a width takes the whole line; nothing passes the edge,
    // and a cell too wide for the line leaves the others a place.
    status->setcellwidth(0, 0);
    EXPECT_EQ(status->cellrect(0).right, right);
    EXPECT_TRUE(status->cellrect(1).isempty());
    status->setcellwidth(0, 999999999);
    EXPECT_EQ(status->cellwidth(0), 999999);
    EXPECT_LT(status->cellrect(0).right, right);
    EXPECT_FALSE(status->cellrect(1).isempty());
    EXPECT_EQ(status->cellrect(3).right, right);
    status->setcellwidth(-1, 10);
    status->setcellwidth(10, 10);
    status->setcelltext(10, "x");
    EXPECT_EQ(status->celltext(10), "");
}

TEST_F(tstatustest, CellsThatDoNotFitAllShrinkAndTheLastStillShows) {
    // The program's seven cells at twice the zoom on a line of 400 pixels.
    guisettings().zoom = 2;
    const int32_t widths[] = {110, 110, 110, 110, 100, 80, 100};
    for (int32_t i = 0; i < 7; ++i) status->setcellwidth(i, widths[i]);
    int32_t left = 0;
    for (int32_t i = 0; i < 7; ++i) {
        const trect r = status->cellrect(i);
        ASSERT_FALSE(r.isempty()) << "cell " << i;
        EXPECT_GT(r.left, left) << "cell " << i;
        left = r.right;
        if (i > 0 && i < 6) {
            EXPECT_NEAR(r.width(), status->cellrect(0).width() * widths[i] / 110, 2) << "cell " << i;
        }
    }
    EXPECT_EQ(status->cellrect(6).right, status->width() - 1 - status->borderwidth());
    EXPECT_GE(status->cellrect(6).width(), status->cellrect(5).width());
    guisettings().zoom = 1;
}

TEST_F(tstatustest, ACellsRoomBeyondItsTextGivesWayFirst) {
    // The line is too short for the three widths; the first cell holds a
    // short text and far more room than it needs, so it alone gives way and
    // the tight middle cell keeps its whole width and so its number.
    status->setcellwidth(0, 300);
    status->setcelltext(0, "a");
    status->setcellwidth(1, 100);
    status->setcelltext(1, "Selected: 12");
    status->setcellwidth(2, 60);
    status->setcelltext(2, "Ready");
    EXPECT_EQ(status->cellrect(1).width(), px(100));
    EXPECT_LT(status->cellrect(0).width(), px(300));
    EXPECT_FALSE(status->cellrect(2).isempty());
    EXPECT_EQ(status->cellrect(2).right, status->width() - 1 - status->borderwidth());
}

TEST_F(tstatustest, PercentIsClampedAndFillsItsCell) {
    status->setcellwidth(0, 100);
    status->setcellwidth(1, 100);
    struct tcase {
        double percent;
        double stored;
    };
    for (const tcase& c : {tcase{150, 100}, tcase{-3, 0}, tcase{50, 50}, tcase{std::numeric_limits<double>::quiet_NaN(), 0}}) {
        SCOPED_TRACE(c.percent);
        status->setcellpercent(0, c.percent);
        EXPECT_EQ(status->cellpercent(0), c.stored);
        EXPECT_EQ(status->cellfill(0), static_cast<int32_t>(std::lround(status->cellrect(0).width() * c.stored / 100)));
    }
    // A change repaints at once; the same value does not.
    sys->paintcycle(false);
    status->setcellpercent(0, 100);
    EXPECT_TRUE(status->repaintpending());
    sys->paintcycle(true);
    status->setcellpercent(0, 100);
    EXPECT_FALSE(status->repaintpending());

    // The filled cell looks different from the empty one next to it.
    sys->paintcycle(false);
    const trect full = status->cellrect(0);
    const trect empty = status->cellrect(1);
    const int32_t y = status->bounds().top + (full.top + full.bottom) / 2;
    EXPECT_NE(driver.pixel(status->bounds().left + full.left + 2, y), driver.pixel(status->bounds().left + empty.right - 2, y));
}

TEST_F(tstatustest, TextChangesRepaintOnTheTimerUnlessFrozen) {
    status->timerstep();
    sys->paintcycle(false);
    status->setcelltext(0, "3 files");
    EXPECT_FALSE(status->repaintpending());   // only stored
    advance(250);
    status->timerstep();
    EXPECT_TRUE(status->repaintpending());
    sys->paintcycle(true);

    status->freeze = true;
    status->setcelltext(0, "4 files");
    advance(250);
    status->timerstep();
    EXPECT_FALSE(status->repaintpending());
    status->freeze = false;
    advance(250);
    status->timerstep();
    EXPECT_TRUE(status->repaintpending());
}

TEST_F(tstatustest, FlashingCellsBlinkWithTheCaretWhileTheCountIsSet) {
    status->setcellwidth(0, 100);
    status->setcellflash(0, true);
    status->setflashcount(1);
    const int32_t x = status->bounds().left + status->cellrect(0).left + 2;
    const int32_t y = status->bounds().top + status->height() / 2;
    sys->timerpass();
    sys->paintcycle(false);
    const uint32_t first = driver.pixel(x, y);
    // The system timer flips the phase every 700 ms and the line repaints.
    advance(700);
    sys->timerpass();
    EXPECT_NE(driver.pixel(x, y), first);
    advance(700);
    sys->timerpass();
    EXPECT_EQ(driver.pixel(x, y), first);

    status->setflashcount(0);
    sys->paintcycle(false);
    const uint32_t still = driver.pixel(x, y);
    advance(700);
    sys->timerpass();
    sys->paintcycle(false);
    EXPECT_EQ(driver.pixel(x, y), still);
}
