/*
 * Tests a vertical scroll bar through the fixture's test driver: range and position rules with
 * their change reports, thumb size and paint colours, and arrow clicks, thumb drags, wheel and
 * keys, each sent as pointer or key events and handled by `pump()`. Held-arrow repeats are timed
 * by `advance` plus `sys->timerpass()`. `makebar` builds every bar the same way, so pixel
 * positions below can be worked out from `thickness()` alone. The last tests cover a modal loop
 * ending a repeat and hooks that throw or delete the bar.
 */
#include "tests/system/guifixture.h"

#include "fenncore/controls/bars/tbasicscrollbar.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tvirtualinfo.h"

#include <stdexcept>

namespace {

// Swaps the lowest and third bytes so a colour value compares with what `driver.pixel` reports,
// e.g. 0x00112233 becomes 0x00332211.
uint32_t pixelof(uint32_t colour) { return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF); }

class tscrollbar : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        guisettings().autoscroll = false;
    }
    // A vertical bar at (100, 10) of the base window with a 200-pixel track.
    tbasicscrollbar* makebar() {
        auto* b = new tbasicscrollbar(base);
        b->setmargin(0);
        // Each arrow is `thickness() + 5` long; with both arrows added the bar is 200 + 2 * arrow
        // rows high, so the track between them is exactly 200 pixels.
        const int32_t arrow = b->thickness() + 5;
        b->setbounds(trect{100, 10, 100 + b->thickness() - 1, 10 + 200 + 2 * arrow - 1});
        // Hit tests find only what has been painted.
        sys->paintcycle(false);
        return b;
    }
    int32_t arrowlength(const tbasicscrollbar& b) const { return b.thickness() + 5; }
    // How far the bar moves while `ms` milliseconds pass in timer passes
    // `tick` ms apart.
    int32_t stepsover(const tbasicscrollbar& b, int32_t ms, int32_t tick = 1) {
        const int32_t from = b.position();
        // Runs ceil(ms / tick) timer passes, each after moving the clock by `tick`: `stepsover(b,
        // 1000, 10)` makes 100 passes of 10 ms.
        for (int32_t i = 0; i < ms; i += tick) {
            advance(static_cast<uint32_t>(tick));
            sys->timerpass();
        }
        return b.position() - from;
    }
};

} // namespace

TEST_F(tscrollbar, RangeNeverInvertsAndChangesAreReported) {
    tbasicscrollbar* b = makebar();
    int32_t reports = 0;
    b->onposition = [&](tbasicscrollbar&) { ++reports; };
    // Arguments read as position, minimum, maximum: the maximum 5 is raised to 10, and position 50
    // is clamped into 10..10.
    b->setrange(50, 10, 5);   // maximum raised to the minimum
    EXPECT_EQ(b->minimum(), 10);
    EXPECT_EQ(b->maximum(), 10);
    EXPECT_EQ(b->position(), 10);
    EXPECT_EQ(reports, 1);
    b->setrange(10, 10, 10);   // nothing changed: no report
    EXPECT_EQ(reports, 1);
    b->setrange(0, 0, 99);
    // Already 0 after the range change, so clamping -5 to 0 is no change and makes no report.
    b->setposition(-5);
    EXPECT_EQ(b->position(), 0);
    b->onstep = [](tbasicscrollbar&, int32_t& n) { n *= 3; };
    // The step hook triples the 4 to 12 before it is applied, giving the third report after the
    // two range changes.
    b->step(4);
    EXPECT_EQ(b->position(), 12);
    EXPECT_EQ(reports, 3);
}

TEST_F(tscrollbar, ThumbLengthFollowsTheRangeAndThePaintPutsItThere) {
    tbasicscrollbar* b = makebar();
    b->setrange(0, 0, 99);
    tscrollgeometry g = b->geometry();
    EXPECT_EQ(g.track.height(), 200);
    // 100 units shown over 200 pixels give a thumb of 100 pixels and exactly one unit per pixel.
    EXPECT_EQ(g.thumb.height(), 100);
    EXPECT_DOUBLE_EQ(g.unitsperpixel, 1.0);
    b->setrange(0, 0, 999);
    EXPECT_EQ(b->geometry().thumb.height(), 24);

    b->setrange(500, 0, 999);
    g = b->geometry();
    sys->paintcycle(false);
    const int32_t x = 100 + b->thickness() / 2;
    const int32_t y0 = 10 + g.thumb.top;
    const uint32_t background = standardset().background;
    // The thumb is the background shaded by -30, and the track around it is the thumb lightened by
    // a further 20.
    const uint32_t thumb = shade(background, -30);
    EXPECT_EQ(driver.pixel(x, y0 + 12), pixelof(thumb));
    EXPECT_EQ(driver.pixel(x, y0 - 3), pixelof(shade(thumb, 20)));       // track above
    EXPECT_EQ(driver.pixel(x, 10 + g.thumb.bottom + 3), pixelof(shade(thumb, 20)));
    // Hovered, the thumb takes the hover colour.
    driver.move(x, y0 + 12);
    // The pointer must rest before the hover colour shows, so the clock moves on before the bar
    // repaints.
    advance(200);
    pump();
    EXPECT_EQ(driver.pixel(x, y0 + 12), pixelof(standardset().hover));
}

TEST_F(tscrollbar, ArrowClicksStepAndAnEmptyRangeIgnoresThem) {
    tbasicscrollbar* b = makebar();
    const int32_t x = 100 + b->thickness() / 2;
    // `top` and `bottom` land two pixels inside the upper and lower arrows.
    const int32_t top = 12;
    const int32_t bottom = b->bounds().bottom - 2;
    b->setrange(0, 0, 0);
    driver.press(x, bottom, 1);
    driver.release(x, bottom, 1);
    pump();
    EXPECT_EQ(b->position(), 0);
    b->setrange(0, 0, 50);
    b->arrowstep = 7;
    driver.press(x, bottom, 1);
    driver.release(x, bottom, 1);
    pump();
    EXPECT_EQ(b->position(), 7);
    // Without the second of waiting, this press would follow the last one closely enough to count
    // as a double click.
    advance(1000);   // no double click
    driver.press(x, top, 1);
    driver.release(x, top, 1);
    pump();
    EXPECT_EQ(b->position(), 0);
    // A press on one arrow released over the other is no click.
    advance(1000);
    driver.press(x, top, 1);
    driver.release(x, bottom, 1);
    pump();
    EXPECT_EQ(b->position(), 0);
}

TEST_F(tscrollbar, DraggingTheThumbMovesByUnitsPerPixel) {
    tbasicscrollbar* b = makebar();
    b->setrange(0, 0, 99);
    const int32_t x = 100 + b->thickness() / 2;
    const int32_t y = 10 + b->geometry().thumb.top + 5;
    driver.press(x, y, 1);
    // The press is 5 pixels inside the thumb, and at one unit per pixel a 40 pixel drag gives
    // position 40; 500 pixels clamps to the maximum 99.
    driver.move(x, y + 10);
    driver.move(x, y + 40);
    pump();
    EXPECT_EQ(b->position(), 40);
    driver.move(x, y + 500);
    pump();
    EXPECT_EQ(b->position(), 99);
    driver.release(x, y + 500, 1);
    pump();
    EXPECT_EQ(b->pressedpart(), -1);
}

TEST_F(tscrollbar, WheelAndKeysActOnlyWhenTheBarTakesThem) {
    tbasicscrollbar* b = makebar();
    b->setrange(50, 0, 100);
    b->wheelstep = 3;
    sys->focusto(b);
    driver.move(100 + b->thickness() / 2, 10 + b->geometry().thumb.top + 5);   // the wheel goes where the pointer is
    // -240 moves by twice `wheelstep` (50 to 56), which matches the -120 later in this test moving
    // by one `wheelstep`.
    driver.wheel(-240);
    pump();
    EXPECT_EQ(b->position(), 56);
    struct {
        tplatformkey key;
        int32_t position;
    } const steps[] = {{pkup, 55}, {pkdown, 56}, {pkpagedown, 66}, {pkpageup, 56}, {pkend, 100}, {pkhome, 0}};
    for (const auto& s : steps) {
        driver.key(s.key);
        pump();
        EXPECT_EQ(b->position(), s.position) << s.key;
    }
    // With `takeskeys` off, both End and the wheel leave the position at 0.
    b->takeskeys = false;
    driver.key(pkend);
    driver.wheel(-120);
    pump();
    EXPECT_EQ(b->position(), 0);
}

TEST_F(tscrollbar, HeldArrowRepeatsFasterUntilEveryTenMilliseconds) {
    tbasicscrollbar* b = makebar();
    b->setrange(0, 0, 1000000);
    const int32_t x = 100 + b->thickness() / 2;
    const int32_t bottom = b->bounds().bottom - 2;
    driver.press(x, bottom, 1);
    pump();
    // 499 one-millisecond passes stay short of the 500 ms delay; the next 171 ms cover the first
    // repeat at 500 and the second 170 ms later.
    EXPECT_EQ(stepsover(*b, 499), 0);   // the repeat waits half a second
    EXPECT_EQ(stepsover(*b, 171), 2);   // then 170 ms apart
    // One pass after a 20 second jump lets the repeat reach its shortest interval before counting.
    advance(20000);
    sys->timerpass();
    EXPECT_NEAR(stepsover(*b, 1000), 100, 2);   // after 20 s: every 10 ms
    driver.release(x, bottom, 1);
    pump();
}

// A modal loop takes the pointer over without a release reaching the bar:
// its repeat must stop.
TEST_F(tscrollbar, AModalLoopEndsTheHeldArrowsRepeat) {
    tbasicscrollbar* b = makebar();
    b->setrange(0, 0, 1000000);
    const int32_t x = 100 + b->thickness() / 2;
    const int32_t bottom = b->bounds().bottom - 2;
    driver.press(x, bottom, 1);
    pump();
    // Passes 10 ms apart confirm the repeat is running before the modal loop takes the pointer.
    EXPECT_GT(stepsover(*b, 1000, 10), 0);
    probe* dialog = addwindow(layermodal, {300, 200, 399, 299});
    sys->runmodal(dialog, nullptr, true, 50);
    EXPECT_EQ(stepsover(*b, 1000, 10), 0);
}

TEST_F(tscrollbar, AnArrowReleasedAfterTheButtonWanderedFarIsNoClick) {
    tbasicscrollbar* b = makebar();
    b->setrange(0, 0, 50);
    const int32_t x = 100 + b->thickness() / 2;
    const int32_t bottom = b->bounds().bottom - 2;
    driver.press(x, bottom, 1);
    // A 200 pixel move counts as a drag, so returning to the arrow before release neither steps
    // nor leaves a part pressed.
    driver.move(x + 200, bottom);   // far enough to be a drag
    driver.move(x, bottom);
    driver.release(x, bottom, 1);
    pump();
    EXPECT_EQ(b->position(), 0);
    EXPECT_EQ(b->pressedpart(), -1);
}

TEST_F(tscrollbar, HooksThatThrowAreReportedAndThoseThatFreeTheBarEndTheClick) {
    tbasicscrollbar* b = makebar();
    b->setrange(0, 0, 50);
    const int32_t x = 100 + b->thickness() / 2;
    const int32_t bottom = b->bounds().bottom - 2;
    const int64_t failures = hookfailures();
    b->onposition = [](tbasicscrollbar&) { throw std::runtime_error("position hook"); };
    driver.press(x, bottom, 1);
    driver.release(x, bottom, 1);
    pump();
    // The throwing position hook still lets one arrow step land and adds exactly one hook failure.
    EXPECT_EQ(b->position(), 1);
    EXPECT_EQ(hookfailures(), failures + 1);

    // A step hook that frees its bar: nothing touches the bar afterwards.
    b->onposition = nullptr;
    // The step hook deletes its own bar; the check below shows the base window has no children
    // left afterwards.
    b->onstep = [](tbasicscrollbar& bar, int32_t&) { delete &bar; };
    advance(1000);   // no double click
    driver.press(x, bottom, 1);
    driver.release(x, bottom, 1);
    pump();
    EXPECT_EQ(base->childcount(), 0);
}
