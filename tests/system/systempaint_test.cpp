/*
 * Drives the fixture's window system through paint cycles and timer passes, then checks three
 * things: the paint counters, the rectangles the null driver presented and the pixels it holds.
 * Each test builds probes or windows on the fixture's base window, changes a colour, size or
 * pointer state, and asks for paint. The helper pixelof converts a control colour into the byte
 * order that driver.pixel returns, so the two can be compared.
 */
#include "guifixture.h"

#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tvirtualinfo.h"

namespace {
// Swaps byte 0 and byte 2 and keeps byte 1; for example 0x0000FF becomes 0xFF0000, which is how a
// probe painted with backcolour 0x0000FF reads back from the driver.
uint32_t pixelof(uint32_t colour) { return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF); }
} // namespace

using tpaint = guifixture;

TEST_F(tpaint, BaseWindowPaintsItsBackgroundAndFrameIntoTheHost) {
    base->setmargin(4);
    sys->paintcycle(false);
    EXPECT_EQ(driver.pixel(200, 150), pixelof(standardset().background));
    // The frame is drawn in the current style, "Flat" until the settings
    // name another: its outermost ring is Frame and the frame is not the
    // background.
    EXPECT_EQ(driver.pixel(0, 150), pixelof(standardset().frame));
    // With a margin of 4, x = 3 is still inside the frame, so it must not show the background.
    EXPECT_NE(driver.pixel(3, 150), pixelof(standardset().background));
    EXPECT_EQ(sys->fullpaints, 2);
}

TEST_F(tpaint, PartialPaintCopiesOnlyTheChangedControl) {
    std::vector<probe*> boxes;
    // Box i spans x from 10 + 30i to 30 + 30i, so box 3 covers 100 to 120; bounds are inclusive,
    // which gives the width of 21 checked below.
    for (int i = 0; i < 12; ++i) boxes.push_back(addprobe(base, "box", {10 + i * 30, 10, 30 + i * 30, 30}));
    sys->paintcycle(false);
    // Kept so that later checks count only full paints caused inside this test.
    const int64_t full = sys->fullpaints;
    driver.clearpresented();
    boxes[3]->backcolour = 0x0000FF;
    boxes[3]->requestpaint();
    sys->timerpass();
    EXPECT_EQ(sys->partialpaints, 1);
    ASSERT_EQ(driver.presented().size(), 1u);
    // Only the rectangle of the changed box reaches the driver, not the whole window.
    const tplatformrect r = driver.presented()[0];
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.width, 21);
    EXPECT_EQ(driver.pixel(105, 15), 0xFF0000u);
    // Ten waiting parts still paint partially; eleven paint in full.
    for (int i = 0; i < 10; ++i) boxes[i]->requestpaint();
    sys->timerpass();
    EXPECT_EQ(sys->partialpaints, 2);
    EXPECT_EQ(sys->fullpaints, full);
    for (int i = 0; i < 11; ++i) boxes[i]->requestpaint();
    sys->timerpass();
    EXPECT_EQ(sys->fullpaints, full + 1);
    // An exposure is always full.
    boxes[0]->requestpaint();
    driver.expose();
    pump();
    EXPECT_EQ(sys->fullpaints, full + 2);
}

TEST_F(tpaint, BufferGrowsWithSlackAndShrinksAfterFiveSeconds) {
    EXPECT_EQ(sys->buffer().width(), 500);
    EXPECT_EQ(sys->buffer().height(), 400);
    driver.resize(480, 350);
    pump();
    EXPECT_EQ(sys->buffer().width(), 500);   // within the slack: no reallocation
    driver.resize(520, 350);
    pump();
    // Growing past the buffer allocates with slack: asking for a width of 520 gives 620, which is
    // 100 more.
    EXPECT_EQ(sys->buffer().width(), 620);
    // Only after more than five seconds, and on the next paint, does the buffer shrink to exactly
    // the host size; inclusive bounds make a width of 520 end at 519.
    advance(5001);
    sys->invalidate();
    sys->timerpass();
    EXPECT_EQ(sys->buffer().width(), 520);
    EXPECT_EQ(sys->buffer().height(), 350);
    EXPECT_EQ(base->bounds(), (trect{0, 0, 519, 349}));
}

TEST_F(tpaint, LevelMaskLeavesRoundedCornersToTheWindowBelow) {
    EXPECT_FALSE(sys->maskmode());   // one visible window: no mask
    auto* w = addwindow(2, {100, 100, 199, 199});
    sys->paintcycle(false);
    ASSERT_TRUE(sys->maskmode());
    // The test requires only that the mask's row stride is a multiple of 12.
    EXPECT_EQ(sys->maskstride() % 12, 0);
    struct tcase {
        int32_t x, y;
        uint8_t level;
    };
    // At the window's top-left corner the cut-out covers x up to 102 on row 100, y up to 104 on
    // column 100 and the diagonal point (101,101), so those points stay level 1, while (103,100),
    // (102,101) and (100,105) are level 2; (50,50) is outside the window.
    const tcase cases[] = {{100, 100, 1}, {102, 100, 1}, {103, 100, 2}, {101, 101, 1}, {102, 101, 2},
                           {100, 102, 1}, {100, 104, 1}, {100, 105, 2}, {150, 150, 2}, {199, 199, 1},
                           {196, 199, 2}, {50, 50, 1}};
    for (const tcase& c : cases) EXPECT_EQ(sys->masklevel(c.x, c.y), c.level) << c.x << "," << c.y;
    // Square corners when rounding is off for the window.
    w->rounding = 0;
    sys->paintcycle(false);
    EXPECT_EQ(sys->masklevel(100, 100), 2);
}

TEST_F(tpaint, MaskedPartialPaintLeavesPixelsOfTheWindowAbove) {
    auto* child = addprobe(base, "child", {50, 50, 149, 149});
    auto* w = addwindow(2, {100, 100, 199, 199});
    w->backcolour = 0x00FF00;
    sys->paintcycle(false);
    ASSERT_EQ(driver.pixel(120, 120), 0x00FF00u);
    child->backcolour = 0x0000FF;
    child->requestpaint();
    sys->timerpass();
    EXPECT_EQ(sys->partialpaints, 1);
    // The child's repaint shows where the window above does not cover it.
    EXPECT_EQ(driver.pixel(60, 60), 0xFF0000u);
    EXPECT_EQ(driver.pixel(120, 120), 0x00FF00u);   // still the window above
    EXPECT_EQ(driver.pixel(100, 100), 0xFF0000u);   // its rounded corner shows the child
}

TEST_F(tpaint, FrameDragMovesTheEdgeOverASavedBackground) {
    auto* w = addwindow(2, {100, 100, 199, 199});
    w->resizable = true;
    w->setmargin(4);
    w->backcolour = 0x00FF00;
    pump();
    // x = 198 lies in the 4-pixel frame of a window whose right edge is 199; edgeh 2 and edgev 0
    // are the values the test expects for that edge.
    driver.press(198, 150, 1);   // on the right edge
    pump();
    EXPECT_EQ(sys->edgeh(), 2);
    EXPECT_EQ(sys->edgev(), 0);
    driver.move(228, 150);
    pump();
    // The right edge keeps its offset of 1 from the pointer: moving to 228 puts it at 229, and
    // moving back to 178 puts it at 179.
    EXPECT_EQ(w->bounds(), (trect{100, 100, 229, 199}));
    EXPECT_EQ(sys->draggedwindow(), w->slot);
    driver.move(178, 150);
    pump();
    EXPECT_EQ(w->bounds(), (trect{100, 100, 179, 199}));
    EXPECT_GE(sys->dragframes, 1);
    // Where the window was, the base window shows again.
    EXPECT_EQ(driver.pixel(220, 150), pixelof(standardset().background));
    EXPECT_EQ(driver.pixel(150, 150), 0x00FF00u);
    driver.release(178, 150, 1);
    pump();
    EXPECT_EQ(sys->draggedwindow(), -1);
}

TEST_F(tpaint, EcomodeThrottlesPaintsAfterThirtySecondsIdle) {
    sysvars()->setb("ecomode", true);
    readguisettings(&driver);
    // More than 30 seconds with no input puts the eco mode into its throttling state.
    advance(31000);
    int64_t paints = sys->fullpaints + sys->partialpaints;
    sys->invalidate();
    sys->timerpass();   // first one passes and sets the next time
    EXPECT_EQ(sys->fullpaints + sys->partialpaints, paints + 1);
    sys->invalidate();
    advance(100);
    sys->timerpass();
    // A paint asked for only 100 ms after the one that passed is held back and counted instead of
    // drawn.
    EXPECT_EQ(sys->throttledpaints, 1);
    advance(400);
    sys->timerpass();
    // After 500 ms in all, the held paint goes through.
    EXPECT_EQ(sys->fullpaints + sys->partialpaints, paints + 2);
}
