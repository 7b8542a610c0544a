/*
 * Tests for the help bar tbasichelp on a GUI fixture. Each test builds one bar along the bottom of
 * the base window, then drives it through the fixture's clock, pointer and settings. It checks the
 * text the bar shows, its scroll start, its visibility and its height. Timed behaviour moves only
 * when advance moves the clock and timerstep runs.
 */
#include "tests/system/guifixture.h"

#include "fenncore/controls/text/tbasichelp.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tvirtualinfo.h"

#include <vector>

namespace {

class thelptest : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        bar = new tbasichelp(base);
        // The bar sits at y 280 with the height heightfor gives for a width of 400, and it is
        // painted once so that it starts laid out.
        bar->setrect(0, 280, 400, bar->heightfor(400));
        sys->paintcycle(false);
    }
    tbasichelp* bar = nullptr;
};

} // namespace

TEST_F(thelptest, ALongTextRestsThenScrollsThreeCharactersAtATime) {
    EXPECT_EQ(bar->currenttext(), tbasichelp::defaulttext);
    bar->sethelptext("abcdefghijklmnopqrst");   // 20 characters
    const int32_t changes = bar->changes();
    std::vector<int32_t> starts;
    // A 2000 ms rest plus seven 350 ms steps, sampled every 50 ms. Each distinct scroll start is
    // recorded, so 20 characters go 1, 4, …, 19 and then wrap back to 1.
    for (int32_t ms = 0; ms <= 2000 + 7 * 350; ms += 50) {
        bar->timerstep();
        if (starts.empty() || starts.back() != bar->scrollstart()) starts.push_back(bar->scrollstart());
        advance(50);
    }
    EXPECT_EQ(starts, (std::vector<int32_t>{1, 4, 7, 10, 13, 16, 19, 1}));
    EXPECT_EQ(bar->showntext(), "abcdefghijklmnopqrst");
    // Scrolling alone never counts as a change.
    EXPECT_EQ(bar->changes(), changes);

    // A new text starts over at its first character; the same text changes
    // nothing; an empty one is the default text.
    advance(2000);
    bar->timerstep();
    // After the wrap and another 2000 ms rest, one step moves the start to 4, so "abc" drops off.
    ASSERT_EQ(bar->scrollstart(), 4);
    EXPECT_EQ(bar->showntext(), "defghijklmnopqrst");
    bar->sethelptext("abcdefghijklmnopqrst");
    EXPECT_EQ(bar->scrollstart(), 4);
    bar->sethelptext("");
    EXPECT_EQ(bar->currenttext(), tbasichelp::defaulttext);
    EXPECT_EQ(bar->scrollstart(), 1);
    EXPECT_EQ(bar->changes(), changes + 1);
}

TEST_F(thelptest, ScrollCountsCharactersNotBytes) {
    // Start 4 skips three characters, two of which take two bytes each.
    bar->sethelptext("\xC3\xA9t\xC3\xA9 \xC3\xA0 la plage");   // "été à la plage"
    advance(2000);
    bar->timerstep();
    EXPECT_EQ(bar->showntext(), " \xC3\xA0 la plage");
}

TEST_F(thelptest, FollowsTheHintOfTheControlUnderThePointer) {
    auto* button = addprobe(base, "button", {20, 20, 119, 59});
    button->help = "Encrypt | Encrypt the selected files";
    auto* other = addprobe(base, "other", {200, 20, 299, 59});
    other->help = "Decrypt";
    sys->paintcycle(false);
    driver.move(50, 40);
    pump();
    EXPECT_EQ(bar->currenttext(), "Encrypt | Encrypt the selected files");
    driver.move(250, 40);
    pump();
    EXPECT_EQ(bar->currenttext(), "Decrypt");

    // A control in another window does not feed this window's bar.
    auto* window = addwindow(2, {150, 100, 299, 199});
    window->help = "Floating";
    sys->paintcycle(false);
    driver.move(200, 150);
    pump();
    EXPECT_EQ(bar->currenttext(), "Decrypt");
}

TEST_F(thelptest, ShowsOnlyWithItsFlagAndTheRealtimeHelpSetting) {
    EXPECT_TRUE(bar->visible());
    bar->setshowhelp(false);
    EXPECT_FALSE(bar->visible());
    EXPECT_EQ(sys->relayoutlevelnow(), 2);
    bar->setshowhelp(true);
    EXPECT_TRUE(bar->visible());
    // The setting only takes effect once the settings are read again and the timer steps.
    sysvars()->setb("realtimehelp", false);
    readguisettings(&driver);
    advance(300);
    bar->timerstep();
    EXPECT_FALSE(bar->visible());
}

TEST_F(thelptest, HeightFitsTheFontAndThePicture) {
    const int32_t font = titleset().fontheight;
    // For example, a font 16 high gives 2 + 20 = 22.
    EXPECT_EQ(bar->heightfor(400), 2 + std::max(font, 20));
}
