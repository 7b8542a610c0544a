#include "tests/system/guifixture.h"

#include "fenncore/controls/bars/tbasiccols.h"
#include "fenncore/controls/bars/tbasicscroll.h"
#include "fenncore/system/tguisettings.h"

#include <vector>

namespace {

class tcols : public guifixture {
protected:
    // A panel at the top left of the base window, `w` wide and 100 high.
    tbasiccols* panel(int32_t w) {
        driver.resize(std::max(w + 10, 400), 300);
        pump();
        auto* p = new tbasiccols(base);
        p->setbounds(trect{0, 0, w - 1, 99});
        return p;
    }
    void layout(tbasiccontrol* c) {
        c->requestlayout();
        sys->paintcycle(false);
    }
    static std::pair<int32_t, int32_t> span(const tbasiccontrol* c) {
        return {c->bounds().left, c->bounds().right};
    }
};

} // namespace

TEST_F(tcols, WidthsFromPercentagesAndTheLastColumnTakesTheRest) {
    struct tcase {
        const char* name;
        std::vector<int32_t> sizes;
        std::vector<std::pair<int32_t, int32_t>> spans;   // {-1, -1}: not laid out
    };
    const tcase cases[] = {
        {"60 and 40", {60, 40}, {{0, 600}, {605, 999}}},
        {"more than the whole", {50, 70}, {{0, 500}, {505, 999}}},
        {"less than the whole", {10, 10}, {{0, 100}, {105, 999}}},
        {"a size of 0 takes no room", {0, 30}, {{-1, -1}, {0, 999}}},
        {"a single column fills", {25}, {{0, 999}}},
        {"pixels", {-200, 50}, {{0, 200}, {205, 999}}},
        {"the last one past the end gets nothing", {60, 45, 5}, {{0, 600}, {605, 999}, {-1, -1}}},
        {"over 100 counts as 100", {150, 20}, {{0, 999}, {-1, -1}}},
    };
    guisettings().fontscale = 1.0;
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        tbasiccols* p = panel(1000);
        std::vector<tbasicscroll*> made;
        for (size_t i = 0; i < c.sizes.size(); ++i) made.push_back(p->column(static_cast<int32_t>(i), c.sizes[i]));
        layout(p);
        for (size_t i = 0; i < made.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_NE(made[i], nullptr);
            if (c.spans[i].first < 0) {
                EXPECT_EQ(made[i]->width(), 0);
            } else {
                EXPECT_EQ(span(made[i]), c.spans[i]);
                EXPECT_EQ(made[i]->bounds().top, 0);
                EXPECT_EQ(made[i]->bounds().bottom, 99);
            }
        }
        delete p;
    }
}

TEST_F(tcols, PixelSizesFollowTheFontScaleAndStayInsideThePanel) {
    guisettings().fontscale = 1.5;
    tbasiccols* p = panel(1000);
    EXPECT_EQ(p->column(0, -200) != nullptr, true);
    EXPECT_EQ(p->columnlength(0, 1000), 300);
    EXPECT_EQ(p->columnlength(0, 100), 100);   // at most the panel
    EXPECT_EQ(p->columnlength(0, 0), 0);
    p->column(1, 1);
    EXPECT_EQ(p->columnlength(1, 10), 1);      // at least one pixel
}

TEST_F(tcols, HiddenColumnsReversedOrderAndRows) {
    tbasiccols* p = panel(1000);
    tbasicscroll* a = p->column(0, 60);
    tbasicscroll* b = p->column(1, 30);
    tbasicscroll* c = p->column(2, 10);
    // The first size is kept.
    EXPECT_EQ(p->column(0, 30, false), a);
    EXPECT_EQ(p->sizeat(0), 60);
    EXPECT_FALSE(a->scrollingoff());
    p->showcolumn(2, false);
    layout(p);
    EXPECT_EQ(span(a), (std::pair{0, 600}));
    EXPECT_EQ(span(b), (std::pair{605, 999}));   // now the last: the rest
    p->showcolumn(2, true);
    p->setdirection(1);
    layout(p);
    EXPECT_EQ(span(c), (std::pair{0, 100}));
    EXPECT_EQ(span(b), (std::pair{105, 405}));
    EXPECT_EQ(span(a), (std::pair{410, 999}));   // visited last, takes the rest
    p->setdirection(2);
    layout(p);
    EXPECT_EQ(a->bounds().top, 0);
    EXPECT_EQ(a->bounds().bottom, 60);
    EXPECT_EQ(b->bounds().top, 65);
    EXPECT_EQ(b->bounds().bottom, 95);
    EXPECT_EQ(c->bounds().top, 100);   // past the panel: clipped to nothing
    EXPECT_EQ(c->height(), 0);
    EXPECT_EQ(span(c), (std::pair{0, 999}));
    p->setdirection(9);
    EXPECT_EQ(p->direction(), 3);
}

TEST_F(tcols, FillModeSizesThePanelToItsTallestNonScrollingColumn) {
    auto* w = new tbasicscroll(sys.get(), true, false);
    w->setmargin(0);
    w->setlayer(layerwindow);
    w->setbounds(trect{0, 0, 299, 199});
    tbasiccols* cols = w->columns();
    ASSERT_NE(cols, nullptr);
    tbasicscroll* left = cols->column(0, 50, false);
    tbasicscroll* right = cols->column(1, 50, true);
    new tbasiccontrol(left);
    left->child(1)->setbounds(trect{0, 0, 9, 39});
    layout(w);
    // Not filling: all the height there is.
    EXPECT_FALSE(cols->wantsfill());
    EXPECT_EQ(cols->bounds(), (trect{0, 0, 299, 199}));
    EXPECT_EQ(w->fillcolumns(), cols);
    EXPECT_TRUE(left->fill);
    EXPECT_FALSE(right->fill);   // it scrolls
    EXPECT_TRUE(cols->wantsfill());
    EXPECT_EQ(cols->heightfor(300), 40);   // the column's content (columns have no frame)
    layout(w);
    // Anchored at the bottom, its own height; the content area above it.
    EXPECT_EQ(cols->bounds(), (trect{0, 160, 299, 199}));
    EXPECT_EQ(w->contentarea().bottom, 159);
    // A column added later in fill mode fills too.
    tbasicscroll* third = cols->column(2, 10, false);
    EXPECT_TRUE(third->fill);
}

TEST_F(tcols, AColumnTheProgramFreedIsMadeAgainAndTheOthersStay) {
    tbasiccols* p = panel(1000);
    tbasicscroll* first = p->column(0, 50);
    tbasicscroll* second = p->column(1, 50);
    delete first;
    EXPECT_EQ(p->existingcolumn(0), nullptr);
    EXPECT_EQ(p->existingcolumn(1), second);
    // A control made since may sit in the freed slot; it is no column.
    auto* newcomer = new tbasicscroll(base);
    EXPECT_EQ(p->existingcolumn(0), nullptr);
    tbasicscroll* again = p->column(0, 30);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, newcomer);
    EXPECT_EQ(p->existingcolumn(0), again);
    // A column made again takes the size given now.
    EXPECT_EQ(p->sizeat(0), 30);
    layout(p);
    EXPECT_EQ(span(again), (std::pair<int32_t, int32_t>{0, 300}));
}
