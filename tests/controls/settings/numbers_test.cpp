/*
 * Drives the number control, the option set and the choice control through a simulated window
 * system, and checks their values, layout, hooks and how they follow the settings store. Each
 * fixture builds on numberstest, whose helpers press and release at a control-local point, click
 * the centre of a part rectangle, or send one key after giving the control focus. Every driver
 * event is followed by pump() so the main loop handles it before the next assertion. Each
 * fixture's SetUp adds one control to the base window and wires its hooks to counters or logs. It
 * then pumps once and clears them, so each test counts only what it causes.
 */
#include "tests/system/guifixture.h"

#include "fenncore/controls/settings/tbasicint.h"
#include "fenncore/controls/settings/tbasicsel.h"
#include "fenncore/controls/settings/tbasicset.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/tguisettings.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

// Shared by the three setting controls: a window system with one control
// of each kind on the base window, and a way to click at a control-local
// point.
class numberstest : public guifixture {
protected:
    // Adds bounds() to the control-local point to get window coordinates. It pumps after the press
    // and again after the release so each is handled on its own. It then moves the test clock on
    // 400 ms before the next event.
    void clickat(tbasiccontrol* c, int32_t x, int32_t y) {
        driver.press(c->bounds().left + x, c->bounds().top + y, 1);
        pump();
        driver.release(c->bounds().left + x, c->bounds().top + y, 1);
        pump();
        advance(400);
    }
    // Integer division picks the centre: a rect from 10 to 30 is clicked at 20.
    void clickpart(tbasiccontrol* c, const trect& r) { clickat(c, (r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    // The driver's key carries no target, so focus is taken first to route it to c. One pump
    // delivers it.
    void keyto(tbasiccontrol* c, tplatformkey key) {
        c->takefocus();
        driver.key(key);
        pump();
    }
};

// ---- number control ---------------------------------------------------------------

class inttest : public numberstest {
protected:
    // Adds a number control with no key, range 0..100, value 50 and default 32; the default button
    // later sets 32. The height comes from heightfor at the chosen width. onvaluechange records
    // each new value at once, while onchange only counts. The pump lets SetUp's own pending
    // reports fire before changes is reset.
    void SetUp() override {
        numberstest::SetUp();
        number = base->addnumber("Size", "Adjust the size", "", 0, 100, 50, 32);
        ASSERT_NE(number, nullptr);
        number->setrect(10, 10, 360, number->heightfor(360));
        number->onchange = [this](tbasiccontrol&) { ++changes; };
        number->onvaluechange = [this](tbasicint&, int32_t v) { values.push_back(v); };
        pump();
        changes = 0;
    }
    // Which buttons the current width shows, as a word like "lmdLM".
    std::string shown() const {
        // Index i of letters matches tintpart value i, so less, more, def, less2 and more2 map to
        // l, m, d, L and M. A part whose rect is empty is treated as hidden.
        static const char letters[] = "lmdLM";
        std::string out;
        for (int32_t i = 0; i < 5; ++i) {
            if (!number->partrect(static_cast<tintpart>(i)).isempty()) out += letters[i];
        }
        return out;
    }
    tbasicint* number = nullptr;
    int32_t changes = 0;
    // Grows by one entry per value reported, in the order they were set.
    std::vector<int32_t> values;
};

// setlimits takes minimum, maximum, key, value and default. Here the limits 10, 0 are swapped to
// 0..10, then value 15 clamps to 10 and default -5 clamps to 0.
TEST_F(inttest, SetLimitsSwapsTheRangeAndClampsValueAndDefault) {
    number->setlimits(10, 0, "", 15, -5);
    EXPECT_EQ(number->minimum(), 0);
    EXPECT_EQ(number->maximum(), 10);
    EXPECT_EQ(number->value(), 10);
    EXPECT_EQ(number->defaultvalue(), 0);
    // A key reads the integer setting, clamped; a missing key keeps the value given.
    sysvars()->seti("bordersize", 90);
    // With a key, the stored 90 overrides the given value 5 and clamps to the maximum, 72.
    number->setlimits(0, 72, "bordersize", 5, 32);
    EXPECT_EQ(number->value(), 72);
    EXPECT_EQ(number->key(), "bordersize");
    sysvars()->seti("bordersize", 12);
    // reload reads the key again, and 12 lies inside 0..72, so it is taken as is.
    number->reload();
    EXPECT_EQ(number->value(), 12);
    number->setlimits(0, 72, "nosuchkey", 7, 32);
    EXPECT_EQ(number->value(), 7);
}

// setvalue runs the value hook before it returns, but onchange is only queued and runs on the next
// pump.
TEST_F(inttest, ValueHookRunsAtOnceAndChangeHookOnTheNextTimerStep) {
    number->setvalue(60);
    EXPECT_EQ(values, std::vector<int32_t>{60});
    EXPECT_EQ(changes, 0);
    pump();
    EXPECT_EQ(changes, 1);
    // Setting the value it has changes nothing and reports nothing.
    number->setvalue(60);
    number->setvalue(500);   // clamped to 100
    // Both setvalue calls precede one pump. The repeat of 60 adds nothing, and the clamped 100
    // adds one value and one queued change, so changes reaches 2.
    pump();
    EXPECT_EQ(values, (std::vector<int32_t>{60, 100}));
    EXPECT_EQ(changes, 2);
}

// rowtext joins the caption, the value with thousands separators and the suffix exactly as given;
// hiding the value leaves only the caption. The labels are small steps of 1, the default value 32,
// and big steps of 10.
TEST_F(inttest, RowShowsCaptionValueAndSuffixAndButtonsCarryTheirSteps) {
    number->setlimits(0, 72, "", 5, 32);
    EXPECT_EQ(number->rowtext(), "Size 5");
    number->setlimits(0, 5000, "", 1000, 32);
    number->setsuffix("  (Best viewed at 40+)");
    EXPECT_EQ(number->rowtext(), "Size 1,000  (Best viewed at 40+)");
    number->setshowvalue(false);
    EXPECT_EQ(number->rowtext(), "Size");
    const std::vector<std::string> labels{"-1", "+1", "32", "-10", "+10"};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(number->partlabel(static_cast<tintpart>(i)), labels[i]);
}

TEST_F(inttest, ButtonsFallBackToSmallerSetsAsTheControlNarrows) {
    number->setlimits(0, 72, "", 5, 32);
    ASSERT_EQ(shown(), "lmdLM");
    // Left to right in the full set, right-aligned 2 pixels in from the frame.
    int32_t previous = -1;
    for (tintpart part : {tintpart::less, tintpart::more, tintpart::def, tintpart::less2, tintpart::more2}) {
        const trect r = number->partrect(part);
        EXPECT_GT(r.left, previous);
        previous = r.right;
    }
    // For a width of 360 and border b, the last button ends at 360 - 1 - b - 2 = 357 - b.
    EXPECT_EQ(number->partrect(tintpart::more2).right, number->width() - 1 - number->borderwidth() - 2);

    // Narrows the control one pixel at a time from 400 to 20 and records each new set of shown
    // buttons, dropping repeats, so the result lists the fallbacks in the order they occur.
    auto sequence = [&] {
        std::vector<std::string> seen;
        for (int32_t w = 400; w >= 20; --w) {
            number->setrect(10, 10, w, number->height());
            if (seen.empty() || seen.back() != shown()) seen.push_back(shown());
        }
        return seen;
    };
    // The full set gives way first to the set without big steps, then to the step pair, then to
    // the default button alone, then to nothing.
    EXPECT_EQ(sequence(), (std::vector<std::string>{"lmdLM", "lmd", "lm", "d", ""}));
    // With big steps off, the widest set is lmd. With the default button also off, only lm remains
    // before nothing.
    number->setshowbigsteps(false);
    EXPECT_EQ(sequence(), (std::vector<std::string>{"lmd", "lm", "d", ""}));
    number->setshowdefault(false);
    EXPECT_EQ(sequence(), (std::vector<std::string>{"lm", ""}));

    // With "touch" on every button is at least 32 pixels wide.
    guisettings().touch = true;
    number->setshowdefault(true);
    // The rect is set again so the layout is redone with touch sizing in effect.
    number->setrect(10, 10, 400, number->heightfor(400));
    for (int32_t i = 0; i < 5; ++i) {
        const trect r = number->partrect(static_cast<tintpart>(i));
        if (!r.isempty()) {
            EXPECT_GE(r.width(), 32);
        }
    }
    // At 400 pixels the less button still fits even with the wider touch buttons.
    EXPECT_FALSE(number->partrect(tintpart::less).isempty());
    // guisettings() is shared with later tests, so touch is switched back off.
    guisettings().touch = false;
}

TEST_F(inttest, ButtonsStepTheValueOnlyWhileEnabled) {
    // more steps +1 (50 to 51), less2 steps -10 (51 to 41), def sets 32, and two more2 clicks give
    // 52.
    clickpart(number, number->partrect(tintpart::more));
    EXPECT_EQ(number->value(), 51);
    clickpart(number, number->partrect(tintpart::less2));
    EXPECT_EQ(number->value(), 41);
    clickpart(number, number->partrect(tintpart::def));
    EXPECT_EQ(number->value(), 32);
    clickpart(number, number->partrect(tintpart::more2));
    clickpart(number, number->partrect(tintpart::more2));
    EXPECT_EQ(number->value(), 52);
    number->setvalue(95);
    // 95 + 10 would be 105, so it clamps at the maximum, 100.
    clickpart(number, number->partrect(tintpart::more2));
    EXPECT_EQ(number->value(), 100);
    // A press that leaves the button before the release steps nothing.
    const trect more = number->partrect(tintpart::more);
    // The press lands 2 pixels inside the more button; the release is near the control's
    // bottom-left, off that button.
    driver.press(number->bounds().left + more.left + 2, number->bounds().top + more.top + 2, 1);
    pump();
    driver.release(number->bounds().left + 2, number->bounds().bottom - 2, 1);
    pump();
    EXPECT_EQ(number->value(), 100);
    // While disabled, a click neither steps the value nor leaves a pressed part behind.
    number->setenabled(false);
    clickpart(number, number->partrect(tintpart::less));
    EXPECT_EQ(number->value(), 100);
    EXPECT_EQ(number->pressedpart(), tintpart::none);
}

TEST_F(inttest, HoldingAStepButtonRepeatsFasterTheLongerItIsHeld) {
    std::vector<int64_t> times;
    // Limits of 0..100000 starting at 0 keep every step unclamped, so each repeat appears as one
    // onvaluechange entry with its time.
    number->setlimits(0, 100000, "", 0, 0);
    number->onvaluechange = [&](tbasicint&, int32_t) { times.push_back(msclock()); };
    const trect more = number->partrect(tintpart::more);
    const int32_t x = number->bounds().left + more.left + 3;
    const int32_t y = number->bounds().top + more.top + 3;
    driver.press(x, y, 1);
    pump();
    const int64_t pressed = msclock();
    EXPECT_EQ(number->pressedpart(), tintpart::more);
    // Moves the clock 10 ms per pump until heldms have passed since the press, so repeats land on
    // a 10 ms grid.
    auto holduntil = [&](int64_t heldms) {
        while (msclock() - pressed < heldms) {
            advance(10);
            pump();
        }
    };
    // Nothing fires during the first 2 s, so the press itself does not step.
    holduntil(1990);
    EXPECT_TRUE(times.empty());
    holduntil(3000);
    // At 2,000, 2,300, 2,600 and 2,900 ms; the release adds one more.
    ASSERT_EQ(times.size(), 4U);
    EXPECT_EQ(times[0] - pressed, 2000);
    EXPECT_EQ(times[3] - pressed, 2900);
    driver.release(x, y, 1);
    pump();
    // Four repeats plus the step on release take the value from 0 to 5.
    EXPECT_EQ(number->value(), 5);

    times.clear();
    driver.press(x, y, 1);
    pump();
    const int64_t second = msclock();
    // Holds for 21 s so every repeat rate shows up.
    while (msclock() - second < 21000) {
        advance(10);
        pump();
    }
    driver.release(x, y, 1);
    pump();
    // Finds the first step later than heldms after the second press and returns the gap to the
    // step after it, or -1 if none follows.
    auto gapafter = [&](int64_t heldms) {
        for (size_t i = 1; i < times.size(); ++i) {
            if (times[i - 1] - second > heldms) return times[i] - times[i - 1];
        }
        return int64_t{-1};
    };
    // The gaps are 300 ms after 3 s, 100 ms after 8 s and 50 ms after about 20 s of holding.
    EXPECT_EQ(gapafter(3000), 300);
    EXPECT_EQ(gapafter(8000), 100);
    EXPECT_EQ(gapafter(20100), 50);
}

TEST_F(inttest, DraggingTheBarMovesByTheShareOfTheWidth) {
    // A width of 202 makes the share easy to compute: 101 values across 202 pixels is half a value
    // per pixel.
    number->setrect(10, 10, 202, number->height());
    const trect bar = number->partrect(tintpart::bar);
    // The press lands 20 pixels into the bar, at its vertical centre.
    const int32_t x = number->bounds().left + bar.left + 20;
    const int32_t y = number->bounds().top + (bar.top + bar.bottom) / 2;
    driver.press(x, y, 1);
    pump();
    EXPECT_EQ(number->pressedpart(), tintpart::bar);
    driver.move(x + 100, y);
    pump();
    // 100 / 202 x 101 values = 50.
    EXPECT_EQ(number->value(), 100);
    driver.move(x - 40, y);
    pump();
    // A move to 40 pixels left of the press is 40 / 202 × 101 = 20 below the starting 50, giving
    // 30. The value tracks the offset from the press point, not from the last move.
    EXPECT_EQ(number->value(), 30);
    driver.release(x - 40, y, 1);
    pump();
    EXPECT_EQ(number->pressedpart(), tintpart::none);
    // Releasing keeps the last dragged value and clears the pressed part.
    EXPECT_EQ(number->value(), 30);
}

TEST_F(inttest, OnlyALeftPressOffTheButtonsDragsTheBar) {
    number->setrect(10, 10, 202, number->height());
    const trect bar = number->partrect(tintpart::bar);
    const trect more = number->partrect(tintpart::more);
    struct tcase {
        const char* what;
        int32_t x, y, button, expected;
    };
    const tcase cases[] = {
        {"a left press on the bar", bar.left + 20, (bar.top + bar.bottom) / 2, 1, 100},
        {"a right press on the bar", bar.left + 20, (bar.top + bar.bottom) / 2, 3, 50},
        {"a left press on a step button", more.left + 2, (more.top + more.bottom) / 2, 1, 50},
    };
    // Every case starts at 50 and drags 100 pixels right. Only the left press on the bar moves the
    // value, to 100. A press with button 3, or one that starts on a step button and is released
    // off it, leaves 50.
    for (const tcase& c : cases) {
        number->setvalue(50);
        const int32_t x = number->bounds().left + c.x;
        const int32_t y = number->bounds().top + c.y;
        driver.press(x, y, c.button);
        pump();
        driver.move(x + 100, y);
        pump();
        driver.release(x + 100, y, c.button);
        pump();
        EXPECT_EQ(number->value(), c.expected) << c.what;
        EXPECT_EQ(number->pressedpart(), tintpart::none) << c.what;
    }

    // The bar follows the pointer past the control's edge, and lets go of
    // it once the control is disabled.
    number->setvalue(50);
    const int32_t x = number->bounds().left + bar.left + 20;
    const int32_t y = number->bounds().top + (bar.top + bar.bottom) / 2;
    driver.press(x, y, 1);
    pump();
    // A move far left of and below the control still drags, and clamps at the minimum, 0.
    driver.move(x - 300, y + 200);
    pump();
    EXPECT_EQ(number->value(), 0);
    // Once the control is disabled, further moves and the release no longer change the value.
    number->setenabled(false);
    driver.move(x + 100, y);
    pump();
    EXPECT_EQ(number->value(), 0);
    driver.release(x + 100, y, 1);
    pump();
    EXPECT_EQ(number->value(), 0);
}

// Each throw counts once in hookfailures, yet the value still steps from 50 to 51 to 52. Both
// steps still queue a change report.
TEST_F(inttest, AThrowingValueHookIsReportedAndTheControlGoesOn) {
    number->onvaluechange = [](tbasicint&, int32_t) { throw std::runtime_error("the hook failed"); };
    const int64_t before = hookfailures();
    clickpart(number, number->partrect(tintpart::more));
    clickpart(number, number->partrect(tintpart::more));
    EXPECT_EQ(number->value(), 52);
    EXPECT_EQ(hookfailures(), before + 2);
    pump();
    EXPECT_EQ(changes, 2) << "each step is still reported";
}

TEST_F(inttest, KeysAndTheWheelStepTheValue) {
    struct tcase {
        tplatformkey key;
        int32_t expected;
    };
    // Left and up step down by 1, right and down step up by 1, home and end go to the limits, and
    // page up and page down move by 10.
    const tcase cases[] = {{pkleft, 49},  {pkup, 49},     {pkright, 51},   {pkdown, 51},
                           {pkhome, 0},   {pkend, 100},   {pkpageup, 40},  {pkpagedown, 60}};
    for (const tcase& c : cases) {
        number->setvalue(50);
        keyto(number, c.key);
        EXPECT_EQ(number->value(), c.expected) << c.key;
    }
    number->setvalue(50);
    // The wheel acts on the control under the pointer. +120 is one step down, and -240 is two
    // steps up, from 49 to 51.
    driver.move(number->bounds().left + 20, number->bounds().top + 5);
    driver.wheel(120);
    pump();
    EXPECT_EQ(number->value(), 49);
    driver.wheel(-240);
    pump();
    EXPECT_EQ(number->value(), 51);
}

TEST_F(inttest, ADisabledControlClaimsItsKeysButKeepsItsValue) {
    number->takefocus();
    number->setenabled(false);
    // base->keys records keys that reach the base window. Its size staying the same shows that the
    // disabled control still took both keys.
    const size_t heard = base->keys.size();
    driver.key(pkright);
    driver.key(pkhome);
    pump();
    EXPECT_EQ(number->value(), 50);
    EXPECT_EQ(base->keys.size(), heard);
    // The wheel over the disabled control leaves the value unchanged as well.
    driver.move(number->bounds().left + 20, number->bounds().top + 5);
    driver.wheel(120);
    pump();
    EXPECT_EQ(number->value(), 50);
}

TEST_F(inttest, FollowingTheSettingsRereadsWhenTheGenerationRises) {
    // sparkle is not in the store yet, so the given value 10 is used.
    number->setlimits(0, 20, "sparkle", 10, 10);
    number->setfollowsettings(true);
    pump();
    changes = 0;
    sysvars()->seti("sparkle", 15);
    pump();
    EXPECT_EQ(number->value(), 10);   // the store alone is not a signal
    setapplyingsettings(true);
    raisesettingsgeneration();
    pump();
    EXPECT_EQ(number->value(), 10);   // not while the settings are being applied
    setapplyingsettings(false);
    // Nor while the user holds the button on it.
    driver.press(number->bounds().left + 20, number->bounds().top + 5, 1);
    pump();
    EXPECT_EQ(number->value(), 10);
    driver.release(number->bounds().left + 20, number->bounds().top + 5, 1);
    pump();
    EXPECT_EQ(number->value(), 15);
    EXPECT_EQ(changes, 1);
}

TEST_F(inttest, AHookThatFreesTheControlEndsItsWorkCleanly) {
    // The hook deletes the control in the middle of a click. child(0) being null shows that the
    // base no longer lists it, and the final pump runs whatever was still queued after the
    // deletion.
    number->onvaluechange = [](tbasicint& c, int32_t) { delete &c; };
    clickpart(number, number->partrect(tintpart::more));
    EXPECT_EQ(base->child(0), nullptr);
    pump();
}

// ---- option set -------------------------------------------------------------------

class settest : public numberstest {
protected:
    void SetUp() override {
        numberstest::SetUp();
        // Starts with an empty option set; fill adds the items each test needs.
        options = base->addoptions("Options", "General options");
        ASSERT_NE(options, nullptr);
        options->onchange = [this](tbasiccontrol&) { ++changes; };
    }
    // Adds n items, each with no key, default off, help "Help i" and name "namei". It then sets
    // the columns, sizes the set 380 wide at its needed height, and clears the changes caused by
    // filling.
    void fill(int32_t n, int32_t columns) {
        for (int32_t i = 0; i < n; ++i) {
            options->setitem(i, "Item " + std::to_string(i), "", false, "Help " + std::to_string(i), "name" + std::to_string(i));
        }
        options->setcolumns(columns);
        options->setrect(10, 10, 380, options->heightfor(380));
        pump();
        changes = 0;
    }
    tbasicset* options = nullptr;
    int32_t changes = 0;
};

TEST_F(settest, FifteenItemsInThreeColumnsMakeFiveRowsUnderTheCaption) {
    fill(15, 3);
    // 15 items in 3 columns make 15 / 3 = 5 rows. The height is two frame widths (at least 1 each)
    // plus six row heights: one for the caption and five for the items.
    const int32_t r = settingsrowheight();
    EXPECT_EQ(options->rows(), 5);
    EXPECT_EQ(options->heightfor(380), 2 * std::max(options->borderwidth(), 1) + 6 * r);
    EXPECT_EQ(options->height(), options->heightfor(380));
    // Item 3 starts the second row under item 0; every box lies inside the
    // frame and below the caption row, and boxes do not overlap.
    const trect first = options->itemrect(0);
    const trect fourth = options->itemrect(3);
    EXPECT_EQ(fourth.left, first.left);
    EXPECT_EQ(fourth.top, first.top + r);
    // Columns are separated by 1 pixel plus 2 per zoom step, so at zoom 1 the next column starts 3
    // pixels past the previous right edge.
    EXPECT_EQ(options->itemrect(1).left, first.right + 1 + 2 * options->zoom());
    const int32_t bw = options->borderwidth();
    for (int32_t i = 0; i < 15; ++i) {
        const trect b = options->itemrect(i);
        EXPECT_GE(b.top, bw + r);
        EXPECT_LE(b.bottom, options->height() - 1 - bw);
        EXPECT_LE(b.right, options->width() - 1 - bw);
    }
    // Index 15 is past the last item, so its rect is empty.
    EXPECT_TRUE(options->itemrect(15).isempty());
    // No columns: one row of all items where they fit, else as many rows as
    // their captions need.
    options->setcolumns(0);
    EXPECT_GT(options->rows(), 1);
    options->setrect(10, 10, 3000, options->heightfor(3000));
    EXPECT_EQ(options->rows(), 1);
    // setcolumns clamps to 0..100, so -4 becomes 0 and 500 becomes 100.
    options->setcolumns(-4);
    EXPECT_EQ(options->columns(), 0);
    options->setcolumns(500);
    EXPECT_EQ(options->columns(), 100);
}

TEST_F(settest, ColumnsGiveWayWhenTheCaptionsWouldNotFitTheirButtons) {
    // Six long captions are requested in 4 columns. At 2000 pixels all 4 fit, giving (6 + 3) / 4 =
    // 2 rows. At 300 only 1 fits, giving 6 rows, while columns() still reports the 4 that were
    // requested.
    for (int32_t i = 0; i < 6; ++i) options->setitem(i, "A Rather Long Font Name " + std::to_string(i), "", false, "", "");
    options->setcolumns(4);
    struct tcase {
        int32_t width;
        int32_t columns;
    } const cases[] = {{2000, 4}, {300, 1}};
    for (const tcase& c : cases) {
        options->setrect(10, 10, c.width, options->heightfor(c.width));
        pump();
        EXPECT_EQ(options->fittedcolumns(c.width), c.columns) << c.width;
        EXPECT_EQ(options->rows(), (6 + c.columns - 1) / c.columns) << c.width;
        // A button never narrower than a caption of this length needs.
        for (int32_t i = 0; i < 6; ++i) EXPECT_GE(options->itemrect(i).width(), 250) << c.width << " item " << i;
    }
    EXPECT_EQ(options->columns(), 4) << "what the owner asked for stays";
}

TEST_F(settest, AColumnChangeLaysTheContainerOutAgain) {
    fill(6, 3);
    // The base's onarrange resizes the set. setcolumns(1) leaves the height alone until the pump
    // and paint cycle run that arrangement. Then 2 rows of 3 become 6 rows, which is 4 rows
    // taller.
    base->onarrange = [this](tbasiccontrol&) { options->setrect(10, 10, 380, options->heightfor(380)); };
    const int32_t before = options->height();
    options->setcolumns(1);
    EXPECT_EQ(options->height(), before);   // the layout follows on the timer step
    pump();
    sys->paintcycle(false);
    EXPECT_EQ(options->height(), before + 4 * settingsrowheight());
}

// setitem takes index, caption, key, default, help and name. round is stored true; touch is
// missing from the store, so its default true stands; plain has no key and keeps its default
// false.
TEST_F(settest, ItemsReadTheirFlagAndIgnoreIndexesOutsideTheSet) {
    sysvars()->setb("round", true);
    options->setitem(0, "Curved Corners", "round", false, "Curved corners", "round");
    options->setitem(1, "Touch", "touch", true, "", "touch");   // missing key: the default
    options->setitem(2, "Plain", "", false, "", "plain");
    EXPECT_TRUE(options->itemstate(0));
    EXPECT_TRUE(options->itemstate(1));
    EXPECT_FALSE(options->itemstate(2));
    // options() packs the item states as bits, so items 0 and 1 on give binary 11, which is 3.
    EXPECT_EQ(options->options(), 3U);
    EXPECT_EQ(options->itemcount(), 3);
    // Indexes 40, -1 and 32 lie outside the set and are ignored by the setters; the getters return
    // false or an empty string for them.
    options->setitem(40, "Nowhere", "", true, "", "");
    options->setitemstate(-1, true);
    options->setitemstate(32, true);
    EXPECT_EQ(options->options(), 3U);
    EXPECT_FALSE(options->itemstate(32));
    EXPECT_EQ(options->itemcaption(0), "Curved Corners");
    EXPECT_EQ(options->itemname(1), "touch");
    EXPECT_EQ(options->itemcaption(-1), "");
    EXPECT_EQ(options->itemname(32), "");
    // An empty caption takes the item away.
    options->setitem(2, "", "", false, "", "");
    EXPECT_EQ(options->itemcount(), 2);
}

TEST_F(settest, AClickFlipsTheItemAndTheChangeIsReportedOnTheTimerStep) {
    fill(6, 3);
    int32_t atsetter = -1;
    options->onchange = [&](tbasiccontrol&) { ++changes; };
    // setitemstate only queues its change report, so onchange has not run when it returns
    // (atsetter is 0) and runs once on the pump.
    options->setitemstate(4, true);
    atsetter = changes;
    pump();
    EXPECT_EQ(atsetter, 0);
    EXPECT_EQ(changes, 1);
    // Clicks turn item 4 off and item 0 on, leaving only bit 0 set, which is 1. The setter and the
    // two clicks make three changes in all.
    clickpart(options, options->itemrect(4));
    EXPECT_FALSE(options->itemstate(4));
    clickpart(options, options->itemrect(0));
    EXPECT_TRUE(options->itemstate(0));
    EXPECT_EQ(options->options(), 1U);
    EXPECT_EQ(changes, 3);
    // A press on one item released over another flips neither.
    const trect a = options->itemrect(1);
    const trect b = options->itemrect(2);
    // presseditem is 1 while the button is down. It returns to -1 after a release over item 2, and
    // neither item flips.
    driver.press(options->bounds().left + a.left + 2, options->bounds().top + a.top + 2, 1);
    pump();
    EXPECT_EQ(options->presseditem(), 1);
    driver.release(options->bounds().left + b.left + 2, options->bounds().top + b.top + 2, 1);
    pump();
    EXPECT_EQ(options->options(), 1U);
    EXPECT_EQ(options->presseditem(), -1);
}

TEST_F(settest, HoverShowsTheItemHelp) {
    fill(3, 0);
    const trect b = options->itemrect(2);
    // Over item 2, hoverhelp holds its help text. A point 3 pixels in from the control's corner is
    // on no item and clears it.
    driver.move(options->bounds().left + b.left + 3, options->bounds().top + b.top + 3);
    pump();
    EXPECT_EQ(options->hoverhelp, "Help 2");
    driver.move(options->bounds().left + 3, options->bounds().top + 3);
    pump();
    EXPECT_EQ(options->hoverhelp, "");
}

TEST_F(settest, FollowingTheSettingsRereadsEveryKeyedItem) {
    // Only item 0 has a key. Raising the generation reads it again as true, item 1 keeps its
    // default true, and the reread produces one change report.
    options->setitem(0, "Curved Corners", "round", false, "", "round");
    options->setitem(1, "Plain", "", true, "", "plain");
    options->setfollowsettings(true);
    pump();
    changes = 0;
    sysvars()->setb("round", true);
    raisesettingsgeneration();
    pump();
    EXPECT_TRUE(options->itemstate(0));
    EXPECT_TRUE(options->itemstate(1));
    EXPECT_EQ(changes, 1);
}

// ---- choice control ---------------------------------------------------------------

class seltest : public numberstest {
protected:
    void SetUp() override {
        numberstest::SetUp();
        // Adds a choice keyed to fontname with four items laid out in two columns. log records the
        // change and pick hooks in the order they run.
        choice = base->addchoice("Font Name", "Select font", "fontname");
        ASSERT_NE(choice, nullptr);
        for (const char* name : {"Arial", "Tahoma", "Verdana", "Custom"}) {
            // name[0] == 'C' picks out Custom, whose value is "*". The other values equal their
            // captions, and each help is "Use " plus the caption.
            choice->addchoiceitem(name, name[0] == 'C' ? "*" : name, std::string("Use ") + name);
        }
        choice->setcolumns(2);
        choice->setrect(10, 10, 380, choice->heightfor(380));
        choice->onchange = [this](tbasiccontrol&) { log.push_back("change"); };
        choice->onpick = [this](tbasicsel&) { log.push_back("pick"); };
        pump();
        log.clear();
    }
    tbasicsel* choice = nullptr;
    std::vector<std::string> log;
};

TEST_F(seltest, ClickingTheChosenItemSetsRepicked) {
    // Clicking the item already chosen sets repicked and runs only onpick. Clicking another item
    // clears repicked and runs onpick, and its deferred change follows.
    choice->setchoice(2);
    pump();
    log.clear();
    clickpart(choice, choice->itemrect(2));
    EXPECT_TRUE(choice->repicked);
    EXPECT_EQ(choice->choice(), 2);
    EXPECT_EQ(log, std::vector<std::string>{"pick"});
    clickpart(choice, choice->itemrect(1));
    EXPECT_FALSE(choice->repicked);
    EXPECT_EQ(choice->choice(), 1);
    // Without immediate reporting the change follows on the timer step.
    EXPECT_EQ(log, (std::vector<std::string>{"pick", "pick", "change"}));
}

TEST_F(seltest, ImmediateReportingRunsTheChangeHookBeforeThePickHook) {
    // With immediate reporting, the change hook runs inside the click before onpick, and even a
    // repick reports a change.
    choice->setimmediate(true);
    clickpart(choice, choice->itemrect(3));
    EXPECT_EQ(log, (std::vector<std::string>{"change", "pick"}));
    // A second pick of the same item is reported too.
    clickpart(choice, choice->itemrect(3));
    EXPECT_TRUE(choice->repicked);
    EXPECT_EQ(log, (std::vector<std::string>{"change", "pick", "change", "pick"}));
}

TEST_F(seltest, AThrowingPickHookIsReportedAndTheChoiceStands) {
    // The throwing onpick counts once in hookfailures. The change still reaches the log because
    // choosing 3 is new, and the control goes on to accept 1.
    choice->onpick = [](tbasicsel&) { throw std::runtime_error("the hook failed"); };
    const int64_t before = hookfailures();
    clickpart(choice, choice->itemrect(3));
    EXPECT_EQ(choice->choice(), 3);
    EXPECT_EQ(hookfailures(), before + 1);
    EXPECT_EQ(log, std::vector<std::string>{"change"});
    clickpart(choice, choice->itemrect(1));
    EXPECT_EQ(choice->choice(), 1);
}

TEST_F(seltest, TheSettingChoosesTheItemWithItsValueInAnyCase) {
    struct tcase {
        const char* stored;
        int32_t start;
        int32_t expected;
    };
    // Values match regardless of case: arial chooses 0 from a start of 3, VERDANA chooses 2, and
    // "*" chooses Custom. An unmatched Comic or an empty value keeps the current choice.
    const tcase cases[] = {
        {"arial", 3, 0}, {"VERDANA", 0, 2}, {"*", 0, 3}, {"Comic", 1, 1}, {"", 2, 2},
    };
    for (const tcase& c : cases) {
        choice->setchoice(c.start);
        sysvars()->sets("fontname", c.stored);
        choice->reloadchoice();
        EXPECT_EQ(choice->choice(), c.expected) << c.stored;
    }
    EXPECT_EQ(choice->key(), "fontname");
    std::string caption, value;
    // choiceitem fills the caption and value for an index. For 4, past the end, it returns false
    // and leaves caption empty.
    EXPECT_TRUE(choice->choiceitem(3, caption, value));
    EXPECT_EQ(caption, "Custom");
    EXPECT_EQ(value, "*");
    EXPECT_FALSE(choice->choiceitem(4, caption, value));
    EXPECT_EQ(caption, "");
}

TEST_F(seltest, KeysAndTheWheelMoveTheChoiceWithinTheItems) {
    struct tcase {
        int32_t start;
        tplatformkey key;
        int32_t expected;
    };
    // Left and up step back and right and down step forward, clamped to 0..3. Home and end go to
    // the ends, page up and page down move one item here, and one wheel notch of +120 steps back
    // from 2 to 1.
    const tcase cases[] = {{1, pkleft, 0},  {0, pkup, 0},      {1, pkright, 2}, {3, pkdown, 3},
                           {2, pkhome, 0},  {0, pkend, 3},     {2, pkpageup, 1}, {2, pkpagedown, 3}};
    for (const tcase& c : cases) {
        choice->setchoice(c.start);
        keyto(choice, c.key);
        EXPECT_EQ(choice->choice(), c.expected) << c.key;
    }
    choice->setchoice(2);
    driver.move(choice->bounds().left + 20, choice->bounds().top + 5);
    driver.wheel(120);
    pump();
    EXPECT_EQ(choice->choice(), 1);
    // setchoice clamps out-of-range indexes: 99 becomes 3 and -3 becomes 0.
    choice->setchoice(99);
    EXPECT_EQ(choice->choice(), 3);
    choice->setchoice(-3);
    EXPECT_EQ(choice->choice(), 0);
}

TEST_F(seltest, FollowingTheSettingsPicksUpAStoredChange) {
    choice->setfollowsettings(true);
    pump();
    log.clear();
    // Raising the generation reads fontname again, so tahoma chooses 1. This logs one change and
    // no pick.
    sysvars()->sets("fontname", "tahoma");
    raisesettingsgeneration();
    pump();
    EXPECT_EQ(choice->choice(), 1);
    EXPECT_EQ(log, std::vector<std::string>{"change"});
}

TEST_F(seltest, ItemsBeyondThirtyTwoAreRefused) {
    // Four items already exist; 28 more reach 32, and a 33rd is refused, so lastindex is 31.
    for (int32_t i = 4; i < 32; ++i) EXPECT_TRUE(choice->addchoiceitem("x" + std::to_string(i), "", ""));
    EXPECT_FALSE(choice->addchoiceitem("one too many", "", ""));
    EXPECT_EQ(choice->itemcount(), 32);
    EXPECT_EQ(choice->lastindex(), 31);
}
