/*
 * Covers the settings path. normalisesettings clamps, defaults or rewrites every key and returns
 * whether it changed anything. automaticzoom and maximumzoom pick a zoom from screen size, density
 * and frame size. applysettings turns the system store into guisettings, fonts, colour sets, the
 * stay-on-top state and launcher files. The applytest fixture normalises the store before each
 * test, then clears and applies it afterwards, so every test starts from the defaults. Other tests
 * cover the apply mark, reset, hooks that throw, and loading the system file from a temporary
 * root.
 */
#include "guifixture.h"

#include "fenncore/files/drives.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/platform/platformfonts.h"
#include "fenncore/system/callhook.h"
#include "fenncore/system/colourschemes.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/systemsettings.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tvirtualinfo.h"
#include "fenncore/system/twindowhooks.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// Packs red into the lowest byte, then green and blue, so rgb(27, 27, 27) equals 0x1B1B1B.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// A store of the given records, normalised with a screen of this size.
class normalisetest : public ::testing::Test {
protected:
    void SetUp() override {
        setplatformdriver(&driver);
        // The first rectangle is the full screen and the second a shorter work area; zoom limits
        // are computed against this 1920 by 1080 screen.
        driver.setscreen(tplatformrect{0, 0, 1920, 1080}, tplatformrect{0, 0, 1920, 1040});
    }
    void TearDown() override { setplatformdriver(nullptr); }

    tnulldriver driver;
    // Cleared at the start of each case, so no key survives from one case into the next.
    tvars8 store;
};

} // namespace

TEST_F(normalisetest, EveryKeyIsClampedOrDefaultedAndTheSecondPassChangesNothing) {
    struct tcase {
        const char* key;
        const char* stored;   // nullptr: missing
        const char* expected;
    };
    const tcase cases[] = {
        {"fontsize", nullptr, "10"},
        {"fontsize", "4", "6"},
        {"fontsize", "99", "72"},
        {"fontsize", "big", "6"},          // not a number reads as 0
        {"fontsize2", nullptr, "12"},
        {"scrollsize", "100", "72"},       // the file may say more than the options offer
        {"sparkle", "-5", "0"},
        {"winemode", "7", "2"},
        {"nav.sort", "12", "9"},
        {"mididevice", "250", "99"},
        {"touch", nullptr, "0"},
        {"round", nullptr, "1"},
        {"touch", "7", "1"},
        {"round", "no", "0"},
        {"help.show", nullptr, "0"},
        {"opensave.preview", nullptr, "1"},
        {"fontname", "", "Arial"},
        {"fontname", "*", "*"},
        {"fontname.c", nullptr, "Arial"},
        {"fontname2", nullptr, "Courier New"},
        {"fontname2.c", "", "Courier New"},
        {"framename", nullptr, "default"},
        {"framename", "Modern", "Modern"},
        {"colorname", nullptr, "?Default"},
        {"colorname", "?custom12", "?Default"},
        {"colorname", "?custom", "?Default"},
        {"colorname", "?", "?Default"},
        {"colorname", "no such scheme file", "?Default"},
        {"colorname", "?custom3", "?custom3"},
        {"colorname", "?Not Built In", "?Not Built In"},   // loads "Black"
        {"cursorname", nullptr, "default"},
        {"cursorname", "Pink", "pink"},
        {"cursorname", "sparkly", "default"},
        {"zoom", "-1", "0"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + (c.stored != nullptr ? c.stored : "(missing)"));
        store.clear();
        if (c.stored != nullptr) store.sets(c.key, c.stored);
        // Even a missing key makes the first pass report a change, because every absent key is
        // filled with its default.
        EXPECT_TRUE(normalisesettings(store));
        EXPECT_EQ(store.gets(c.key), c.expected);
        // A second pass over the result must report no change, which shows that normalising is
        // idempotent for every case in the table.
        EXPECT_FALSE(normalisesettings(store)) << "a normalised store stays as it is";
    }
}

TEST_F(normalisetest, SchemeTextsTakeTheirFullDecimalForm) {
    // Entry 50 alone: every other entry takes its missing value.
    store.sets("?custom4", "col2050001002003");
    // A text that is not a scheme is rewritten, like the unset ?custom9, into the decimal form of
    // an empty tscheme.
    store.sets("?paste_and_use", "not a scheme");
    normalisesettings(store);
    const std::string custom = store.gets("?custom4");
    EXPECT_EQ(custom.substr(0, 16), "col2001015000000") << "entry 1 missing: 15, all of it red";
    // The stored entry must survive unchanged somewhere in the full text.
    EXPECT_NE(custom.find("050001002003"), std::string::npos);
    EXPECT_NE(custom.find("051021000000"), std::string::npos) << "entry 51 missing: 21";
    EXPECT_NE(custom.find("205255255255"), std::string::npos) << "a generator missing: white";
    tscheme empty;
    EXPECT_EQ(store.gets("?paste_and_use"), decimalform(empty));
    EXPECT_EQ(store.gets("?custom9"), decimalform(empty));
}

TEST_F(normalisetest, TheScreenAndTheFrameSizeLimitTheZoom) {
    struct tcase {
        int32_t width, height, border;
        const char* zoom;
        const char* expected;
    };
    const tcase cases[] = {
        {1920, 1080, 32, "9", "4"},
        {1920, 1080, 32, "3", "3"},
        {1024, 768, 32, "9", "3"},
        {1024, 768, 32, "4", "3"},
        {800, 600, 32, "4", "3"},
        {640, 480, 32, "4", "2"},
        {1024, 900, 72, "4", "4"},     // b = 40: m = 860
        {900, 840, 72, "4", "3"},      // b = 40: m = 800
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " border " + std::to_string(c.border));
        // The same rectangle is used for screen and work area, so only the screen size and border
        // vary between cases.
        driver.setscreen(tplatformrect{0, 0, c.width, c.height}, tplatformrect{0, 0, c.width, c.height});
        store.clear();
        store.sets("zoom", c.zoom);
        // Each case changes bordersize as well as the screen size, and the border changes the
        // result too: at zoom 4, 1024x900 with border 72 stays at 4, while 1024x768 with border 32
        // drops to 3.
        store.seti("bordersize", c.border);
        normalisesettings(store);
        EXPECT_EQ(store.gets("zoom"), c.expected);
    }
}

TEST(zoomrules, AutomaticZoomFollowsScreenSizeAndDensity) {
    struct tcase {
        int32_t width, height;
        double dpi;
        int32_t expected;
    };
    const tcase cases[] = {
        {1920, 1080, 0, 1},   {3840, 2160, 0, 2},   {7680, 4320, 0, 4},  {3840, 2160, 96, 2},
        {3840, 2160, 163, 2}, {1920, 1080, 170, 2}, {2560, 1440, 96, 1}, {2560, 1600, 250, 3},
        {3840, 2160, 330, 4}, {3839, 2160, 0, 1},
    };
    for (const tcase& c : cases) {
        // Width 3839 with no density stays at 1 while 3840 gives 2, so the step sits exactly at
        // 3840; a density such as 170 can raise 1920x1080 to 2 on its own.
        EXPECT_EQ(automaticzoom(c.width, c.height, c.dpi), c.expected)
            << c.width << "x" << c.height << " at " << c.dpi << " dpi";
    }
    // A screen of size zero gives 4, the largest zoom any case here allows.
    EXPECT_EQ(maximumzoom(0, 0, 32), 4) << "an unknown screen does not limit the zoom";
}

// Applying, on a window system of the null driver.
class applytest : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        // Fills every key with its default, so a test needs to set only the keys it checks.
        normalisesettings(*sysvars());
    }
    void TearDown() override {
        // Clearing and applying again puts guisettings back to their defaults, so no later test
        // sees this test's zoom or fonts.
        sysvars()->clear();
        applysettings(&driver);
        guifixture::TearDown();
    }
};

TEST_F(applytest, ZoomFontsAndSizesFollowTheStore) {
    tvars8& store = *sysvars();
    store.seti("zoom", 2);
    store.seti("bordersize", 20);
    store.seti("scrollsize", 30);
    store.setb("shaderound", false);
    const int64_t generation = settingsgeneration();
    applysettings(&driver);
    const tguisettings& s = guisettings();
    EXPECT_GT(settingsgeneration(), generation);
    EXPECT_EQ(s.zoom, 2);
    // The default fontsize of 10 doubled by zoom 2 gives 20 points; bordersize 20 and scrollsize
    // 30 likewise double to 40 and 60.
    EXPECT_EQ(s.fontpoints, 20);
    EXPECT_EQ(s.fontpixels, 27);
    EXPECT_EQ(s.framesize, 40);
    EXPECT_EQ(s.scrollpixels, 60);
    EXPECT_EQ(s.dragthreshold, 40);
    EXPECT_EQ(s.shading, "g-50");
    EXPECT_EQ(standardset().font.size, 27);
    EXPECT_EQ(s.rowheight, standardset().fontheight + 1 + 4);
    EXPECT_EQ(s.rowheight, settingsrowheight());
    EXPECT_NEAR(s.fontscale, 1.25, 0.15) << "a 10 point font against 8 points, both at zoom 2";

    store.setb("touch", true);
    store.seti("fontsize", 6);
    applysettings(&driver);
    // The minimum of 26 units is doubled by zoom 2 to 52, and 2 * 2 is added, giving 56.
    EXPECT_EQ(guisettings().rowheight, 26 * 2 + 2 * 2) << "touch keeps rows at least 26 units high";
    EXPECT_LT(guisettings().fontscale, 1.0);
    EXPECT_GE(guisettings().textscale, 0.5);

    // The zoom a screen has no room for is not applied.
    driver.setscreen(tplatformrect{0, 0, 1024, 768}, tplatformrect{0, 0, 1024, 740});
    store.seti("zoom", 4);
    applysettings(&driver);
    EXPECT_EQ(guisettings().zoom, 3);
    EXPECT_EQ(guisettings().maxzoom, 3);
}

TEST_F(applytest, MissingFontsFallBackToAnInstalledFace) {
    tvars8& store = *sysvars();
    store.sets("fontname", "*");
    store.sets("fontname.c", "No Such Font Family 4711");
    store.sets("fontname2", "Another Missing Face");
    applysettings(&driver);
    // With fontname set to "*", the name in fontname.c is the one requested, and the stored name
    // is kept even though no such face exists.
    EXPECT_EQ(guisettings().fontname, "No Such Font Family 4711") << "the custom name is used when asked for";
    EXPECT_EQ(guisettings().fontname2, "Another Missing Face");
    // A font handle must still be made, and it must report some installed family.
    ASSERT_NE(standardset().font.handle(), 0);
    EXPECT_FALSE(platformfontfamily(standardset().font.handle()).empty());
    EXPECT_GT(standardset().fontheight, 5);
    EXPECT_GT(guisettings().fontscale, 0.5);
    // The default names resolve to some installed face as well.
    for (const char* name : {"Arial", "Courier New"}) {
        EXPECT_NE(platformfont(name, 13, 0), 0) << name;
    }
}

TEST_F(applytest, SchemeFrameStyleAndStayOnTopAreApplied) {
    tvars8& store = *sysvars();
    store.sets("colorname", "?Black");
    store.sets("framename", "Modern");
    store.setb("ontop", true);
    applysettings(&driver);
    // The scheme ?Black sets the standard background to 27, 27, 27 and the title text to 147, 147,
    // 147.
    EXPECT_EQ(standardset().background, rgb(27, 27, 27));
    EXPECT_EQ(titleset().text, rgb(147, 147, 147));
    EXPECT_EQ(guisettings().framename, "Modern");
    EXPECT_EQ(guisettings().framerecommended, 5);
    EXPECT_EQ(guisettings().framestyle, "m5|100,sb60,d");
    EXPECT_TRUE(driver.stayontop());

    // Any unknown "?" name shows Black; an unloadable one falls back to
    // the default scheme.
    store.sets("colorname", "?custom77");
    applysettings(&driver);
    // 255, 255, 250 is the background this test expects from the default scheme.
    EXPECT_EQ(standardset().background, rgb(255, 255, 250));
    store.setb("ontop", false);
    applysettings(&driver);
    EXPECT_FALSE(driver.stayontop());
}

TEST_F(applytest, NothingHappensWhileAnApplicationRuns) {
    sysvars()->seti("zoom", 2);
    const int64_t generation = settingsgeneration();
    // While the applying flag is set, applysettings returns without raising the generation or
    // changing the zoom.
    setapplyingsettings(true);
    applysettings(&driver);
    setapplyingsettings(false);
    EXPECT_EQ(settingsgeneration(), generation);
    EXPECT_EQ(guisettings().zoom, 1);
}

// The hooks the layers above set are told of new settings; one that fails
// is reported and the settings still take effect in full.
TEST_F(applytest, FailingHooksAreReportedAndTheSettingsStillApply) {
    // Puts back the hooks this test overwrites when the scope ends, so no throwing hook reaches a
    // later test.
    struct tkeephooks {
        twindowhooks kept = windowhooks();
        ~tkeephooks() {
            windowhooks() = kept;
            setsettingschangedhook(nullptr);
        }
    } keep;
    int32_t changes = 0;
    windowhooks().builtinhelp = [](bool) { throw std::runtime_error("no help"); };
    setsettingschangedhook([&] {
        ++changes;
        throw std::runtime_error("no listener");
    });
    sysvars()->seti("zoom", 2);
    const int64_t generation = settingsgeneration();
    const int64_t before = hookfailures();
    applysettings(&driver);
    // Both throwing hooks, the help hook and the change listener, are counted as failures.
    EXPECT_EQ(hookfailures(), before + 2);
    EXPECT_EQ(changes, 1) << "the help's failure did not cut the application short";
    EXPECT_GT(settingsgeneration(), generation);
    EXPECT_EQ(guisettings().zoom, 2);
    // The applying flag is cleared again even though hooks threw.
    EXPECT_FALSE(applyingsettings());
}

TEST_F(applytest, TheMarkIsAppliedByTheNextTimerPass) {
    sysvars()->seti("zoom", 2);
    sys->paintcycle(false);
    // Setting the mark changes nothing by itself; the zoom stays 1 until a timer pass applies it.
    markforapply();
    EXPECT_EQ(guisettings().zoom, 1);
    sys->timerpass();
    // The timer pass both applies the settings and clears the mark.
    EXPECT_FALSE(applymarked());
    EXPECT_EQ(guisettings().zoom, 2);
    EXPECT_GE(sys->fullpaints, 2) << "everything was laid out and painted again";
}

TEST_F(applytest, ResetPutsEveryKeyBackAndMarksIt) {
    tvars8& store = *sysvars();
    store.seti("fontsize", 30);
    store.sets("cursorname", "pink");
    store.sets("unknown.key", "x");
    // Clears any mark left from earlier, so the mark checked below can come only from
    // resetsettings.
    takeapplymark();
    resetsettings();
    EXPECT_TRUE(applymarked());
    EXPECT_EQ(store.gets("fontsize"), "10");
    EXPECT_EQ(store.gets("cursorname"), "default");
    EXPECT_EQ(store.gets("colorname"), "?Default");
    // Reset removes keys it does not know, as well as putting back the defaults.
    EXPECT_FALSE(store.has("unknown.key"));
    // Leaves no mark behind for later tests.
    takeapplymark();
}

// The launchers live in the XDG folders of a temporary home.
TEST_F(applytest, LaunchersFollowTheirFlags) {
    testfolder home;
    // Launchers are written under this temporary home, so the test never touches the real one.
    sethomeoverride(home.path());
    const std::string menu = home.path() + "/.local/share/applications/Corvane by Tarnwell Works.desktop";
    const std::string desk = home.path() + "/Desktop/Corvane by Tarnwell Works.desktop";
    namespace fs = std::filesystem;

    // A launcher found at the first application with the flag off is
    // another copy's and stays.
    fs::create_directories(home.file(".local/share/applications"));
    home.write(".local/share/applications/Corvane by Tarnwell Works.desktop", "other copy");
    // With both flags off, applysettings leaves the existing launcher in place.
    applysettings(&driver);
    EXPECT_TRUE(fs::exists(menu));
    fs::remove(menu);

    tvars8& store = *sysvars();
    store.setb("startlink", true);
    store.setb("desktoplink", true);
    applysettings(&driver);
    ASSERT_TRUE(fs::is_regular_file(menu));
    ASSERT_TRUE(fs::is_regular_file(desk));
    EXPECT_NE(home.read(".local/share/applications/Corvane by Tarnwell Works.desktop").find("Exec="), std::string::npos);

    // Made again when it went missing while the flag is on.
    fs::remove(desk);
    // With the flag still on, applying again recreates the missing desktop launcher.
    applysettings(&driver);
    EXPECT_TRUE(fs::exists(desk));

    store.setb("startlink", false);
    applysettings(&driver);
    // Turning one flag off removes only that launcher.
    EXPECT_FALSE(fs::exists(menu));
    EXPECT_TRUE(fs::exists(desk));
    store.setb("desktoplink", false);
    applysettings(&driver);
    EXPECT_FALSE(fs::exists(desk));
    // Clearing the override leaves no temporary home for later tests.
    sethomeoverride("");
}

TEST(loadsettings, TheSystemFileIsNormalisedWhenRead) {
    testfolder root;
    setrootoverride(root.path());
    std::filesystem::create_directories(settingsfolder());
    std::string message;
    // The file uses CRLF line ends and holds one value below its range and one unknown scheme
    // name.
    ASSERT_TRUE(savetext(sysfile("ini"), "fontsize: 4\r\ncolorname: ?custom12\r\n", message));
    loadsettings();
    EXPECT_EQ(sysvars()->gets("fontsize"), "6");
    EXPECT_EQ(sysvars()->gets("colorname"), "?Default");
    // A key missing from the file is filled with its default while loading.
    EXPECT_EQ(sysvars()->gets("round"), "1");
    finishsettings();
    // finishsettings is called before the root override is cleared.
    setrootoverride("");
}
