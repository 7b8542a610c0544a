/*
 * Tests the tick box: flipping by click, Enter and space, what a disabled box does with clicks,
 * focus and Enter, and settick calling onchange only on a real change. Further tests cover its
 * size rules and how it paints. The fixture puts one box of 200 x 24 pixels at (10, 10) and counts
 * onchange calls. click() presses and releases at (50, 20), inside the box.
 */
#include "tests/system/guifixture.h"

#include "fenncore/controls/settings/tbasictick.h"

#include <algorithm>
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tvirtualinfo.h"

namespace {

// The driver shows 0x00RRGGBB; colours are 0x00BBGGRR.
uint32_t pixelof(uint32_t colour) { return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF); }

} // namespace

class ticktest : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        tick = new tbasictick(base, "Compress");
        tick->setbounds(trect{10, 10, 209, 33});
        tick->onchange = [this](tbasiccontrol&) { ++changes; };
        pump();
    }
    // The advance at the end keeps two clicks in a row from forming a double click.
    void click() {
        driver.press(50, 20, 1);
        pump();
        driver.release(50, 20, 1);
        pump();
        advance(400);
    }
    tbasictick* tick = nullptr;
    int32_t changes = 0;
};

TEST_F(ticktest, ClicksAndKeysFlipAnEnabledBoxOnly) {
    click();
    EXPECT_TRUE(tick->istick());
    EXPECT_EQ(changes, 1);
    tick->takefocus();
    // Enter and space each flip the box. After the click it goes off and on again, ending ticked
    // with three changes.
    driver.key(pkenter);
    pump();
    driver.character(' ');
    pump();
    EXPECT_TRUE(tick->istick());
    EXPECT_EQ(changes, 3);
    tick->setenabled(false);
    click();
    tick->takefocus();   // a disabled control takes no focus
    EXPECT_TRUE(tick->istick());
    EXPECT_EQ(changes, 3);
}

TEST_F(ticktest, EnterOnADisabledBoxIsStillClaimed) {
    // A dialog that closes on Enter and logs the keys it receives, around a focused but disabled
    // box.
    auto* dialog = addwindow(4, trect{50, 50, 349, 249});
    dialog->closeonenter = true;
    auto* box = new tbasictick(dialog, "Option");
    box->setbounds(trect{60, 60, 259, 83});
    // Focus is taken while the box is still enabled, since a disabled control takes none.
    box->takefocus();
    box->setenabled(false);
    int32_t flips = 0;
    box->onchange = [&](tbasiccontrol&) { ++flips; };
    // The key goes to the box and stops there; the dialog around it does
    // not hear Enter (only the character the key also types).
    driver.key(pkenter);
    pump();
    EXPECT_EQ(flips, 0);
    EXPECT_EQ(std::count(dialog->keys.begin(), dialog->keys.end(), keycode::enter), 0);
}

TEST_F(ticktest, SetTickWithTheCurrentStateCallsNoHook) {
    tick->settick(false);
    EXPECT_EQ(changes, 0);
    tick->settick(true);
    tick->settick(true);
    EXPECT_EQ(changes, 1);
}

TEST_F(ticktest, HeightAndWidthFollowTheTextAndTheTouchSetting) {
    EXPECT_EQ(tick->heightfor(200), std::max(20, standardset().fontheight));
    guisettings().touch = true;
    guisettings().zoom = 2;
    // Touch mode at zoom 2 makes the box at least 52 pixels high.
    EXPECT_GE(tick->heightfor(200), 52);
    guisettings().touch = false;
    guisettings().zoom = 1;
    const int32_t shortwidth = tick->preferredwidth(1000);
    tick->setcaption("Compress before encrypting");
    EXPECT_GT(tick->preferredwidth(1000), shortwidth);
    // Even the short caption needs at least 35 pixels, the sum 5 + 20 + 5 + 5.
    EXPECT_GE(shortwidth, 5 + 20 + 5 + 5);
}

TEST_F(ticktest, TheIconShowsTheStateAndHoverLightsTheBox) {
    sys->paintcycle(false);
    // The icon square starts 5 pixels in and is as tall as the box.
    const trect icon{15, 12, 34, 31};
    auto pixels = [&] {
        std::vector<uint32_t> out;
        for (int32_t y = icon.top; y <= icon.bottom; ++y) {
            for (int32_t x = icon.left; x <= icon.right; ++x) out.push_back(driver.pixel(x, y));
        }
        return out;
    };
    const std::vector<uint32_t> off = pixels();
    tick->settick(true);
    sys->paintcycle(false);
    const std::vector<uint32_t> on = pixels();
    EXPECT_NE(off, on);
    // Past the caption, half way down.
    const uint32_t plain = driver.pixel(195, 21);
    // The pixel at (195, 21) is read before and after hovering, and it must change.
    driver.move(100, 20);
    pump();
    EXPECT_TRUE(tick->hovered());
    sys->paintcycle(false);
    EXPECT_NE(driver.pixel(195, 21), plain);
    // The hovered pixel must equal the hot background. pixelof swaps red and blue into the
    // driver's layout, e.g. 0x030201 becomes 0x010203.
    const tstatecolours hot = statecolours(tick->paintinfo(), true, false, false, false);
    EXPECT_EQ(driver.pixel(195, 21), pixelof(hot.background));
}
