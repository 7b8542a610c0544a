/*
 * Drives the colour swatch, the colour matrix and the colour-setting panel through a simulated
 * window driver, which supplies key presses, pointer presses, moves and releases, clipboard text
 * and screen pixels read back. After each driver event the tests call pump so the event is
 * delivered before anything is checked, and they call settle before reading pixels or rects. The
 * panel tests check that its three sliders, matrix and swatch show result() after each kind of
 * change. They also check that a drag is one undo step and that each change reaches oncolourchange
 * once, as collected in reported.
 */
#include "tests/system/guifixture.h"

#include "fenncore/controls/settings/colourpick.h"
#include "fenncore/controls/settings/tbasiccolor.h"
#include "fenncore/controls/settings/tbasiccolormatrix.h"
#include "fenncore/controls/settings/tbasicint.h"
#include "fenncore/controls/settings/tbasicsetcolor.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/imaging/drawing.h"

#include <set>
#include <string>
#include <vector>

namespace {

// Colours here keep red in the low byte and blue in bits 16 to 23, so 0x0080FF is red 255, green
// 128, blue 0. Each helper pulls out one channel as 0 to 255.
int32_t red(uint32_t colour) { return static_cast<int32_t>(colour & 0xFF); }
int32_t green(uint32_t colour) { return static_cast<int32_t>((colour >> 8) & 0xFF); }
int32_t blue(uint32_t colour) { return static_cast<int32_t>((colour >> 16) & 0xFF); }

} // namespace

class colourpickertest : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        // At 700 by 560 the window holds the 600-wide panel and also the points off the swatch and
        // matrix that the tests read.
        driver.resize(700, 560);
        pump();
    }
    // Moves the fixture clock on by 300 three times, pumping after each, so anything waiting on
    // time has run before a test reads pixels or rects.
    void settle() {
        for (int32_t i = 0; i < 3; ++i) {
            advance(300);
            pump();
        }
    }
    // The colour the window shows at a client point.
    uint32_t shown(int32_t x, int32_t y) const { return pixeltocolour(driver.pixel(x, y)); }
    // Button 1 is the left button and 3 the right one, as the menu test uses them.
    void click(int32_t x, int32_t y, int32_t button = 1) {
        driver.press(x, y, button);
        pump();
        driver.release(x, y, button);
        pump();
        advance(400);
    }

    tbasicsetcolor* addpanel() {
        auto* panel = new tbasicsetcolor(base);
        panel->setbounds(trect{0, 0, 599, 539});
        // Every colour the panel announces is appended to reported, which the panel tests compare
        // or count.
        panel->oncolourchange = [this](tbasicsetcolor&, uint32_t colour) { reported.push_back(colour); };
        settle();
        return panel;
    }
    void clicklink(tbasicsetcolor& panel, const std::string& caption) {
        tbasictoolbar* bar = panel.toolbar();
        ASSERT_NE(bar, nullptr);
        int32_t index = -1;
        // Takes the last link whose caption matches; a missing caption fails through ASSERT_GE.
        for (int32_t i = 0; i < bar->linkcount(); ++i) {
            if (bar->captionat(i) == caption) index = i;
        }
        ASSERT_GE(index, 0) << "no link " << caption;
        const trect r = bar->linkrect(index);
        ASSERT_FALSE(r.isempty()) << caption << " is not laid out";
        // linkrect is relative to the toolbar, so the bar's bounds are added to reach the link's
        // centre.
        click(bar->bounds().left + (r.left + r.right) / 2, bar->bounds().top + (r.top + r.bottom) / 2);
    }
    // Every part of the panel shows the panel's colour.
    void expectinstep(const tbasicsetcolor& panel, const std::string& how) {
        const uint32_t c = panel.result();
        // Sliders 0, 1 and 2 are red, green and blue, matched against result() through the channel
        // helpers.
        EXPECT_EQ(panel.slider(0)->value(), red(c)) << how;
        EXPECT_EQ(panel.slider(1)->value(), green(c)) << how;
        EXPECT_EQ(panel.slider(2)->value(), blue(c)) << how;
        EXPECT_EQ(panel.matrix()->colour(), c) << how;
        EXPECT_EQ(panel.swatch()->colour(), c) << how;
    }

    std::vector<uint32_t> reported;
};

// ---- text forms -------------------------------------------------------------------------

TEST_F(colourpickertest, SwatchCopiesThreeTextFormsAndPastesThemBack) {
    // 0x0080FF copies as #FF8000 with red first, as 255,128,0, and as 33023, the packed value 128
    // times 256 plus 255.
    tbasiccolor* swatch = base->addcolour("Color", "", 0x0080FFu, false);
    ASSERT_NE(swatch, nullptr);
    const struct {
        const char* command;
        const char* text;
    } copies[] = {{"copyhex", "#FF8000"}, {"copyrgb", "255,128,0"}, {"copynum", "33023"}};
    for (const auto& c : copies) {
        ASSERT_TRUE(swatch->runcommand(c.command));
        EXPECT_EQ(driver.clipboardtext(), c.text) << c.command;
        // Clearing to 0 before each paste shows that the colour really comes back from the
        // clipboard text.
        swatch->setcolour(0);
        ASSERT_TRUE(swatch->runcommand("paste"));
        EXPECT_EQ(swatch->colour(), 0x0080FFu) << c.command << " reads back";
    }

    // Short hex doubles each digit, so #f80 is red FF, green 88. A list gives red, green, blue
    // with each value clamped, so 12,300 is red 12, green 255. A lone number is the packed value,
    // and -5 gives 0. Malformed hex gives grey 0x7F7F7F, and text that is neither gives 0.
    const struct {
        const char* text;
        uint32_t colour;
    } pastes[] = {
        {"#FF8000", 0x0080FFu},
        {"#f80", 0x0088FFu},
        {"  #00ff00\r\n", 0x00FF00u},
        {"12,300", 0x00FF0Cu},
        {"12, 34 ,56", 0x38220Cu},
        {"7,", 0x000007u},
        {"-5", 0x000000u},
        {"16777217", 0x000001u},   // only the low 24 bits
        {"#GG0000", 0x7F7F7Fu},
        {"#12345", 0x7F7F7Fu},
        {"#", 0x7F7F7Fu},
        {"junk", 0x000000u},
    };
    for (const auto& p : pastes) {
        // The non-zero start tells a result of 0 apart from a paste that was ignored.
        swatch->setcolour(0x123456u);
        ASSERT_TRUE(driver.setclipboardtext(p.text));
        ASSERT_TRUE(swatch->runcommand("paste"));
        EXPECT_EQ(swatch->colour(), p.colour) << '"' << p.text << '"';
    }

    // A clipboard that gives nothing leaves the colour alone.
    driver.clipboardfails = true;
    swatch->setcolour(0x123456u);
    EXPECT_TRUE(swatch->runcommand("paste"));
    EXPECT_EQ(swatch->colour(), 0x123456u);
}

TEST_F(colourpickertest, SwatchShortcutsWorkInTheFocusWindowOnly) {
    tbasiccolor* swatch = base->addcolour("Color", "", 0x0080FFu, false);
    swatch->setbounds(trect{10, 10, 209, 69});
    base->takefocus();
    settle();
    driver.key(static_cast<tplatformkey>('H'), pmctrl);
    pump();
    EXPECT_EQ(driver.clipboardtext(), "#FF8000");
    driver.key(static_cast<tplatformkey>('V'), pmctrl);
    pump();
    EXPECT_EQ(swatch->colour(), 0xFF7F00u) << "ctrl+V inverts";
    driver.key(static_cast<tplatformkey>('I'), pmctrl);
    pump();
    EXPECT_EQ(swatch->colour(), 0xFF7F00u);

    // With the focus in another window the keys are not the swatch's.
    auto* other = addwindow(2, trect{300, 300, 399, 399});
    other->takefocus();
    driver.key(static_cast<tplatformkey>('V'), pmctrl);
    pump();
    EXPECT_EQ(swatch->colour(), 0xFF7F00u);
}

// ---- swatch pointer -----------------------------------------------------------------------

TEST_F(colourpickertest, DraggingOnTheStripPicksShadesAndTheStripFollowsOnRelease) {
    tbasiccolor* swatch = base->addcolour("Color", "", 0x0080FFu, false);
    swatch->setbounds(trect{10, 10, 209, 69});
    swatch->setchooseronclick(false);
    int32_t changes = 0;
    swatch->oncolourchange = [&](tbasiccolor&, uint32_t) { ++changes; };
    settle();
    const trect strip = swatch->striprect();
    ASSERT_FALSE(strip.isempty());
    // The strip rect is relative to the swatch, which sits at 10,10, hence the added 10 here and
    // below.
    const int32_t y = 10 + (strip.top + strip.bottom) / 2;
    // An eighth in lies in the black-to-colour gradient, three eighths in
    // the colour-to-white one.
    const int32_t x1 = 10 + strip.left + strip.width() / 8;
    const int32_t x2 = 10 + strip.left + strip.width() * 3 / 8;
    const uint32_t dark = shown(x1, y);
    const uint32_t light = shown(x2, y);
    // Red can only drop below 255 in the black-to-colour half, and blue can only rise above 0 in
    // the colour-to-white half. These checks therefore place the two points in the intended
    // gradients.
    EXPECT_LT(red(dark), 0xFF);
    EXPECT_GT(blue(light), 0);

    driver.press(x1, y, 1);
    pump();
    // The press starts acquiring, so moves now pick shades until the release.
    EXPECT_TRUE(swatch->acquiring());
    driver.move(x2, y);
    pump();
    EXPECT_EQ(swatch->colour(), light);
    EXPECT_EQ(swatch->stripcolour(), 0x0080FFu) << "the strip stays put during the drag";
    driver.move(x1, y);
    pump();
    EXPECT_EQ(swatch->colour(), dark);
    driver.release(x1, y, 1);
    pump();
    EXPECT_FALSE(swatch->acquiring());
    EXPECT_EQ(swatch->colour(), dark);
    EXPECT_EQ(swatch->stripcolour(), dark) << "the strip is rebuilt around the picked shade";
    EXPECT_EQ(changes, 3);

    // Dragging from the colour half off the swatch picks what the screen
    // shows there.
    const uint32_t background = shown(300, 200);
    // 20,20 is inside the swatch's colour half, while 300,200 lies off the swatch, where the
    // window background is read.
    driver.press(20, 20, 1);
    pump();
    driver.move(300, 200);
    pump();
    driver.release(300, 200, 1);
    pump();
    EXPECT_EQ(swatch->colour(), background);
}

TEST_F(colourpickertest, ClicksOpenTheMenuUnlessTheChooserOpens) {
    tbasiccolor* swatch = base->addcolour("Color", "", 0x0080FFu, false);
    swatch->setbounds(trect{10, 10, 209, 69});
    std::vector<std::string> menus;
    // The stub records owner class and title, then answers with the invert command. Every menu
    // shown therefore flips the colour, and the colour tells how many menus ran.
    sys->menushower = [&](tbasiccontrol& owner, const std::string& title, int32_t&, std::string& command,
                          int32_t& code) {
        menus.push_back(owner.classname() + ":" + title);
        command = "invert";
        code = 1;
        return true;
    };
    settle();
    swatch->setchooseronclick(false);
    click(20, 20);
    EXPECT_EQ(menus.size(), 1u) << "a left click on the colour half with the chooser off";
    EXPECT_EQ(swatch->colour(), 0xFF7F00u);
    swatch->setchooseronclick(true);
    // The right button opens the menu even with the chooser on, and this second invert brings
    // 0xFF7F00 back to 0x0080FF.
    click(20, 20, 3);
    EXPECT_EQ(menus.size(), 2u) << "a right click always";
    EXPECT_EQ(menus.back(), "tbasiccolor:Color");
    EXPECT_EQ(swatch->colour(), 0x0080FFu);
}

// ---- matrix ---------------------------------------------------------------------------------

TEST_F(colourpickertest, MatrixTakesTheScreenColourUnderThePointerInsideAndOutside) {
    tbasiccolormatrix* matrix = base->addcolourmatrix("", tbasiccolormatrix::matrixhelp);
    ASSERT_NE(matrix, nullptr);
    matrix->setbounds(trect{10, 10, 369, 129});
    std::vector<uint32_t> taken;
    matrix->oncolourchange = [&](tbasiccolormatrix&, uint32_t colour) { taken.push_back(colour); };
    settle();
    // The field holds many hues and shades.
    std::set<uint32_t> colours;
    // A grid with step 7 gives 51 columns and 17 rows, 867 samples, of which more than 300 must
    // differ.
    for (int32_t x = 12; x < 368; x += 7) {
        for (int32_t y = 12; y < 128; y += 7) colours.insert(shown(x, y));
    }
    EXPECT_GT(colours.size(), 300u);

    const uint32_t first = shown(100, 60);
    const uint32_t second = shown(300, 100);
    driver.press(100, 60, 1);
    pump();
    // The press alone takes the colour under it.
    EXPECT_EQ(matrix->colour(), first);
    driver.move(300, 100);
    pump();
    EXPECT_EQ(matrix->colour(), second);
    const uint32_t outside = shown(200, 250);
    // Both outside points show one colour, so the second move gives no new report.
    ASSERT_EQ(shown(230, 250), outside);
    driver.move(200, 250);
    pump();
    driver.move(230, 250);   // the same colour again is not reported twice
    pump();
    driver.release(230, 250, 1);
    pump();
    EXPECT_EQ(matrix->colour(), outside);
    EXPECT_EQ(taken, (std::vector<uint32_t>{first, second, outside}));

    // Moving without a button takes nothing.
    driver.move(100, 60);
    pump();
    EXPECT_EQ(matrix->colour(), outside);

    // A pointer that shakes by a pixel after the press keeps the colour
    // pressed on; one that goes further takes what it is over.
    ASSERT_NE(shown(101, 60), first);
    ASSERT_NE(shown(102, 60), first);
    // One and two pixels to the right show other colours, so keeping the first colour after a
    // one-pixel move can only come from the shake tolerance.
    driver.press(100, 60, 1);
    pump();
    driver.move(101, 60);
    pump();
    EXPECT_EQ(matrix->colour(), first);
    driver.move(102, 60);
    pump();
    EXPECT_EQ(matrix->colour(), shown(102, 60));
    driver.release(102, 60, 1);
    pump();
}

// ---- panel ----------------------------------------------------------------------------------

TEST_F(colourpickertest, ASliderDragIsOneUndoStepAndUndoTwiceRedoes) {
    tbasicsetcolor* panel = addpanel();
    // Red 10 puts the press point 10/256 of the way along the bar.
    panel->load(0x00000Au);
    settle();
    tbasicint* level = panel->slider(0);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->value(), 10);
    const trect bar = level->partrect(tintpart::bar);
    const int32_t x = level->bounds().left + bar.left + 10 * bar.width() / 256;
    const int32_t y = level->bounds().top + (bar.top + bar.bottom) / 2;
    // 190 levels to the right, in four moves.
    const int32_t distance = 190 * std::max(level->width(), 1) / 256;
    std::set<int32_t> during;
    driver.press(x, y, 1);
    pump();
    for (int32_t step = 1; step <= 4; ++step) {
        driver.move(x + distance * step / 4, y);
        pump();
        // Each of the four moves must give a different red, so the colour has to change during the
        // drag, not only on release.
        during.insert(red(panel->result()));
    }
    driver.release(x + distance, y, 1);
    pump();
    const uint32_t dragged = panel->result();
    EXPECT_NEAR(red(dragged), 200, 2);
    EXPECT_EQ(during.size(), 4u) << "the colour follows the drag";
    expectinstep(*panel, "after the drag");

    // A single Undo must restore the loaded 0x0A, and every part must follow it.
    clicklink(*panel, "Undo");
    EXPECT_EQ(panel->result(), 0x00000Au) << "one Undo takes back the whole drag";
    expectinstep(*panel, "after Undo");
    clicklink(*panel, "Undo");
    EXPECT_EQ(panel->result(), dragged) << "Undo after Undo returns the later colour";
}

TEST_F(colourpickertest, ASwatchDragIsOneUndoStepAndItsCommandsAreStepsOfTheirOwn) {
    tbasicsetcolor* panel = addpanel();
    panel->load(0x0080FFu);
    settle();
    tbasiccolor* swatch = panel->swatch();
    ASSERT_NE(swatch, nullptr);
    const trect strip = swatch->striprect();
    ASSERT_FALSE(strip.isempty());
    ASSERT_LT(swatch->bounds().bottom, 540);
    // The panel sits at 0,0, so the swatch's bounds are window coordinates, and the strip rect is
    // added to them.
    const int32_t y = swatch->bounds().top + (strip.top + strip.bottom) / 2;
    // Across two of the strip's gradients, far enough to be no click.
    const int32_t x1 = swatch->bounds().left + strip.left + strip.width() / 8;
    const int32_t x2 = swatch->bounds().left + strip.left + strip.width() * 3 / 8;
    // Different colours at the two points make the gesture a real drag rather than a click.
    ASSERT_NE(shown(x1, y), shown(x2, y));
    driver.press(x1, y, 1);
    pump();
    driver.move(x2, y);
    pump();
    driver.move(x1, y);
    pump();
    driver.release(x1, y, 1);
    pump();
    const uint32_t dragged = panel->result();
    EXPECT_NE(dragged, 0x0080FFu);
    expectinstep(*panel, "after the swatch drag");

    // Invert on the swatch is its own undo step, separate from the drag before it.
    swatch->runcommand("invert");
    EXPECT_EQ(panel->result(), invertcolour(dragged));
    clicklink(*panel, "Undo");
    EXPECT_EQ(panel->result(), dragged) << "Undo takes back the swatch command alone";

    // Reloading resets the panel to 0x0080FF, so the second drag's single Undo must land on that
    // colour.
    panel->load(0x0080FFu);
    settle();
    driver.press(x1, y, 1);
    pump();
    driver.move(x2, y);
    pump();
    driver.move(x1, y);
    pump();
    driver.release(x1, y, 1);
    pump();
    clicklink(*panel, "Undo");
    EXPECT_EQ(panel->result(), 0x0080FFu) << "one Undo takes back the whole drag";
}

TEST_F(colourpickertest, RevertInvertAndTheListsAreStepsOfTheirOwn) {
    tbasicsetcolor* panel = addpanel();
    panel->load(0x123456u);
    // Clears earlier reports so the list checked below holds only the changes made after this
    // point.
    reported.clear();
    clicklink(*panel, "Invert");
    // Invert gives 0xFFFFFF minus 0x123456, which is 0xEDCBA9.
    EXPECT_EQ(panel->result(), 0xEDCBA9u);
    panel->setcolour(0x00FF00u);
    panel->setcolour(0x0000FFu);
    clicklink(*panel, "Revert");
    EXPECT_EQ(panel->result(), 0x123456u) << "Revert returns the loaded colour";
    expectinstep(*panel, "after Revert");
    clicklink(*panel, "Undo");
    EXPECT_EQ(panel->result(), 0x0000FFu) << "Undo takes back the Revert";
    // One report each for Invert, the two setcolour calls, Revert and Undo, in that order.
    EXPECT_EQ(reported, (std::vector<uint32_t>{0xEDCBA9u, 0x00FF00u, 0x0000FFu, 0x123456u, 0x0000FFu}));
    // Undoing a Revert leaves the colour that Revert returns to unchanged.
    EXPECT_EQ(panel->loadedcolour(), 0x123456u);
    EXPECT_FALSE(panel->command("unknown"));
}

TEST_F(colourpickertest, EveryPartFollowsAChangeMadeInAnyOther) {
    tbasicsetcolor* panel = addpanel();
    expectinstep(*panel, "at creation");
    // A new panel starts at mid grey, 0x7F7F7F.
    EXPECT_EQ(panel->result(), 0x7F7F7Fu);

    panel->setcolour(0x3366CCu);
    expectinstep(*panel, "setcolour");

    ASSERT_TRUE(driver.setclipboardtext("#102030"));
    panel->swatch()->runcommand("paste");
    // #102030 is red 0x10, green 0x20, blue 0x30, stored with red in the low byte as 0x302010.
    EXPECT_EQ(panel->result(), 0x302010u);
    expectinstep(*panel, "swatch paste");

    panel->slider(1)->takefocus();
    // The right arrow on the focused green slider adds one, taking green from 0x20 to 0x21.
    driver.key(pkright);
    pump();
    EXPECT_EQ(panel->result(), 0x302110u);
    expectinstep(*panel, "green slider key");

    tbasiccolormatrix* matrix = panel->matrix();
    const int32_t mx = matrix->bounds().left + matrix->width() / 4;
    const int32_t my = matrix->bounds().top + matrix->height() / 3;
    // Read before the click, so the comparison is with what the matrix showed there.
    const uint32_t picked = shown(mx, my);
    click(mx, my);
    EXPECT_EQ(panel->result(), picked);
    expectinstep(*panel, "matrix click");

    // The panel pushing its colour into the parts is not heard back as
    // changes of theirs: one report per change.
    EXPECT_EQ(reported.size(), 4u);
}
