/*
 * Tests how a settings grid turns pointer events into item clicks and hover help. eventgrid passes
 * every event that is neither a key nor a wheel event through gridpointer and logs the item
 * indexes it returns. The tests press, move and release over item centres, then read that log,
 * presseditem and hoverhelp.
 */
#include "tests/system/guifixture.h"

#include "fenncore/controls/settings/tbasicset.h"
#include "fenncore/system/tinput.h"

#include <vector>

namespace {

// An option set that hands every pointer event to the grid's event form
// and logs the items it reports clicked.
class eventgrid : public tbasicset {
public:
    using tbasicset::tbasicset;
    std::vector<int32_t> clicks;

    bool input(const tinput& event) override {
        // Keys and wheel events return false and stay unhandled; every other event is claimed,
        // whether or not it completes a click.
        if (event.iskey() || event.kind == tinputkind::wheel) return false;
        const int32_t clicked = gridpointer(event);
        // gridpointer gives a negative value unless the event completes a click on an item.
        if (clicked >= 0) clicks.push_back(clicked);
        return true;
    }
};

} // namespace

class tgridtest : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        grid = new eventgrid(base);
        grid->setcaption("Grid");
        grid->setitem(0, "One", "", false, "The first", "one");
        grid->setitem(1, "Two", "", false, "The second", "two");
        grid->setcolumns(2);
        // Two items in two columns across 300 pixels, painted once before any test reads item
        // rectangles.
        grid->setbounds(trect{20, 20, 319, 20 + grid->heightfor(300) - 1});
        pump();
        sys->paintcycle(false);
    }
    // The middle of an item, in client coordinates.
    tpoint centre(int32_t item) const {
        // itemrect is relative to the grid, so the grid's bounds are added to reach client
        // coordinates.
        const trect r = grid->itemrect(item);
        return tpoint{grid->bounds().left + (r.left + r.right) / 2, grid->bounds().top + (r.top + r.bottom) / 2};
    }
    eventgrid* grid = nullptr;
};

TEST_F(tgridtest, AnItemIsClickedOnlyByALeftPressAndReleaseOnIt) {
    struct tcase {
        const char* name;
        int32_t press, release;   // items
        int32_t button;
        std::vector<int32_t> clicks;
    };
    const tcase cases[] = {
        {"press and release on One", 0, 0, 1, {0}},
        {"press and release on Two", 1, 1, 1, {1}},
        {"press on One, release on Two", 0, 1, 1, {}},
        {"right button on One", 0, 0, 3, {}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        grid->clicks.clear();
        const tpoint from = centre(c.press);
        const tpoint to = centre(c.release);
        driver.press(from.x, from.y, c.button);
        pump();
        // Only a left press records the item as pressed; other buttons leave presseditem at -1.
        EXPECT_EQ(grid->presseditem(), c.button == 1 ? c.press : -1);
        driver.move(to.x, to.y);
        pump();
        driver.release(to.x, to.y, c.button);
        pump();
        EXPECT_EQ(grid->clicks, c.clicks);
        EXPECT_EQ(grid->presseditem(), -1);
        advance(1000);   // no double clicks between cases
    }
}

TEST_F(tgridtest, TheHelpFollowsTheItemUnderThePointer) {
    const tpoint one = centre(0);
    const tpoint two = centre(1);
    driver.move(one.x, one.y);
    pump();
    EXPECT_EQ(grid->hoverhelp, "The first");
    driver.move(two.x, two.y);
    pump();
    EXPECT_EQ(grid->hoverhelp, "The second");
    // Between the grid and the caption no item is under the pointer.
    driver.move(grid->bounds().left + 3, grid->bounds().top + 3);
    pump();
    EXPECT_EQ(grid->hoverhelp, "");
}
