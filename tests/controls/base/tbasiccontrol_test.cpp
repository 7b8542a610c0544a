/*
 * Checks the colour helpers with fixed numbers, then builds controls inside guifixture and drives
 * them through its input driver, clock and paint cycles. The contrast test goes through every
 * built-in scheme, both of its colour sets and both looks, and collects every failing pair as text
 * before checking. The control tests cover owner and parent slots, help text, bounds clamping,
 * repaint levels, right-click menus, flick scrolling, undecodable pictures and the order in which
 * colour overrides reach paint info.
 */
#include "tests/system/guifixture.h"

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/imaging/tbasicimage.h"
#include "fenncore/system/colourschemes.h"
#include "fenncore/system/schemetables.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tvirtualinfo.h"

#include <cstdio>
#include <iostream>

TEST(colours, ShadeMixAndNamedColours) {
    EXPECT_EQ(shade(0x000000, -30), 0x1E1E1Eu);    // darker would not show: brighter
    EXPECT_EQ(shade(0x123456, 0), 0x123456u);
    // Each low channel goes from 0x80 (128) to 0x94 (148), so a positive amount brightens a colour
    // that has room.
    EXPECT_EQ(shade(0x01808080, 20), 0x01949494u); // the top byte stays
    // White has no room to brighten, so +10 takes 10 off each channel: 255 - 10 = 0xF5.
    EXPECT_EQ(shade(0xFFFFFF, 10), 0xF5F5F5u);
    // The low byte ends at 0x3F, a quarter of 0xFF, and the high byte at 0xBF, three quarters, so
    // the percentage weights the first colour; 150 is held to 100 and gives the first colour
    // alone.
    EXPECT_EQ(mixcolour(25, 0x0000FF, 0xFF0000), 0xBF003Fu);
    EXPECT_EQ(mixcolour(150, 0x0000FF, 0xFF0000), 0x0000FFu);
    EXPECT_EQ(namedcolour("Yellow"), 255u | (255u << 8) | (190u << 16));
    // An unknown name gives a light grey rather than zero.
    EXPECT_EQ(namedcolour("nothing"), 230u | (230u << 8) | (230u << 16));
}

TEST(colours, ContrastRatioMeasuresAsTheGuidelinesDo) {
    // Black on white gives (1 + 0.05) / (0 + 0.05) = 21, and a colour on itself gives 1.
    EXPECT_DOUBLE_EQ(contrastratio(0x000000, 0xFFFFFF), 21.0);
    EXPECT_DOUBLE_EQ(contrastratio(0x123456, 0x123456), 1.0);
    EXPECT_NEAR(contrastratio(0x767676, 0xFFFFFF), 4.54, 0.01);   // the grey that just passes
    // The ratio takes the lighter colour over the darker, so argument order does not matter.
    EXPECT_DOUBLE_EQ(contrastratio(0x0000FF, 0x00FF00), contrastratio(0x00FF00, 0x0000FF));
}

// Every state a link, button or menu row shows (hovered, held, checked or
// marked, and a box that is only filled) writes its text at 4.5:1 or more
// on its fill, in both colour sets of every built-in scheme and with and
// without the enhanced look, which darkens the fill.
TEST(colours, StateTextStandsOutInEveryBuiltInScheme) {
    tguisettings& gui = guisettings();
    // gui is a shared setting that the loop overwrites, so its value is kept and put back before
    // the final check.
    const bool enhanced = gui.enhanced;
    // Failures are gathered as lines, so one run reports every scheme, state and look that falls
    // short instead of stopping at the first.
    std::string faults;
    for (const tbuiltinname& b : builtinnames()) {
        tscheme scheme;
        ASSERT_TRUE(builtinscheme(b.name, scheme));
        tvirtualinfo sets[2];
        schemetosets(scheme, &sets[0], &sets[1], nullptr);
        for (const tvirtualinfo& set : sets) {
            tpaintinfo pi;
            pi.colours = &set;
            pi.enabled = true;
            pi.background = set.background;
            pi.border = set.border;
            pi.hover = set.hover;
            pi.text = set.text;
            for (bool look : {true, false}) {
                gui.enhanced = look;
                struct tstate {
                    const char* name;
                    bool hovered, held, checked;
                } states[] = {{"hovered", true, false, false}, {"held", true, true, false}, {"checked", false, false, true}};
                for (const tstate& st : states) {
                    const tstatecolours c = statecolours(pi, st.hovered, st.held, st.checked, false);
                    const double ratio = contrastratio(c.text, c.background);
                    // The second ratio measures the text picked by contrasting() for a box that is
                    // only filled with the state's background.
                    const double filled = contrastratio(contrasting(pi.text, c.background), c.background);
                    if (ratio < 4.5 || filled < 4.5) {
                        char line[200];
                        std::snprintf(line, sizeof line, "%s (%s, %s): state %.2f, box %.2f\n", b.name, st.name,
                                      look ? "enhanced" : "plain", ratio, filled);
                        faults += line;
                    }
                }
            }
        }
    }
    gui.enhanced = enhanced;
    // An empty string means every pair reached 4.5:1; otherwise the message lists each failing
    // line.
    EXPECT_EQ(faults, "");
}

using tcontrol = guifixture;

TEST_F(tcontrol, OwnershipAndParentSlot) {
    auto* window = new tbasiccontrol(sys.get());
    auto* child = new tbasiccontrol(window);
    EXPECT_EQ(window->parentslot, -1);
    EXPECT_TRUE(sys->owned().contains(window->slot));
    EXPECT_EQ(child->parentslot, window->slot);
    EXPECT_EQ(window->child(0), child);
    EXPECT_EQ(window->childchanges, 1);
    // A window is looked for only among parents on layerwindow, so none is found until the
    // parent's layer is set.
    EXPECT_EQ(child->windowof(), nullptr);   // no window above a parentless child layer 0
    window->setlayer(layerwindow);
    EXPECT_EQ(child->windowof(), window);
}

TEST_F(tcontrol, HelpTextJoinsItsParts) {
    tbasiccontrol c(base);
    c.help2 = "second";
    EXPECT_EQ(c.helptext(), "second");
    c.help = "first";
    // A part that is empty is left out of the join, and hoverhelp takes the place of help.
    EXPECT_EQ(c.helptext(), "first | second");
    c.hoverhelp = "hover";
    EXPECT_EQ(c.helptext(), "hover | second");
}

TEST_F(tcontrol, BoundsNeverGoNegativeAndWindowsKeepAMinimumSize) {
    tbasiccontrol c(base);
    c.setbounds(trect{10, 10, 2, 2});
    EXPECT_EQ(c.width(), 0);
    EXPECT_EQ(c.height(), 0);
    const int32_t changes = c.boundschanges;
    // A right edge before the left one clamps the size to zero, so this rect gives the same
    // bounds, returns false and leaves boundschanges as it was.
    EXPECT_FALSE(c.setbounds(trect{10, 10, 9, 9}));
    EXPECT_EQ(c.boundschanges, changes);
    auto* w = addwindow(2, {10, 10, 12, 12});
    // A window smaller than 32 pixels grows to 32: 10 + 32 = 42.
    EXPECT_EQ(w->bounds(), (trect{10, 10, 42, 42}));
    w->setmargin(20);   // 2 x frame width wins over 32
    w->setbounds(trect{10, 10, 12, 12});
    EXPECT_EQ(w->bounds(), (trect{10, 10, 50, 50}));
    // setrect is relative to the parent.
    auto* child = addprobe(base, "child", {0, 0, 1, 1});
    base->setbounds(trect{5, 6, 399, 299});
    child->setrect(1, 2, 10, 20);
    // Edges are inclusive, so the offset 5 + 1 and 6 + 2 gives 6 and 8, and the right edge is 6 +
    // 10 - 1 = 15.
    EXPECT_EQ(child->bounds(), (trect{6, 8, 15, 27}));
    EXPECT_EQ(child->left(), 1);
}

TEST_F(tcontrol, HidingAWindowRepaintsAllButAChildOnlyItsParent) {
    auto* w = addwindow(2, {10, 10, 100, 100});
    auto* child = addprobe(w, "child", {20, 20, 40, 40});
    sys->paintcycle(false);
    child->setvisible(false);
    // Hiding a child asks for level 1, a repaint of its parent, while hiding a window asks for
    // level 2.
    EXPECT_EQ(sys->repaintlevelnow(), 1);
    EXPECT_TRUE(w->repaintpending());
    sys->paintcycle(true);
    w->setvisible(false);
    EXPECT_EQ(sys->repaintlevelnow(), 2);
}

TEST_F(tcontrol, RightClickOpensTheMenuOfAnEnabledControlOnly) {
    auto* c = addprobe(base, "c", {10, 10, 99, 99});
    c->menuenabled = true;
    int32_t built = 0;
    int32_t closed = 0;
    std::string chosen;
    c->onmenubuild = [&](tbasiccontrol&, const std::string& name, std::string& title, int32_t&, tstr8& menu) {
        ++built;
        EXPECT_EQ(name, "");
        title = "Test";
        additem(menu, 0, "item", true, menunoshortcut, 1, "menu.one", "");
    };
    c->onmenuclosed = [&](tbasiccontrol&) { ++closed; };
    c->onmenuchosen = [&](tbasiccontrol&, const std::string&, int32_t, const std::string& command, int32_t) {
        chosen = command;
        return true;
    };
    // The shower reports a pick of the row added in onmenubuild, so the chosen hook receives its
    // command.
    sys->menushower = [](tbasiccontrol&, const std::string& title, int32_t& value, std::string& command, int32_t& code) {
        EXPECT_EQ(title, "Test");
        value = 1;
        command = "menu.one";
        code = 1;
        return true;
    };
    pump();
    // Button 3 is the right button; after the menu the busy count must be back to 0.
    driver.press(20, 20, 3);
    driver.release(20, 20, 3);
    pump();
    EXPECT_EQ(built, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(chosen, "menu.one");
    EXPECT_EQ(sys->busycount(), 0);
    c->setenabled(false);
    driver.press(20, 20, 3);
    driver.release(20, 20, 3);
    pump();
    EXPECT_EQ(built, 1);
}

TEST_F(tcontrol, FlickStepsSlowDownAndWaitWhileAButtonIsHeld) {
    tbasiccontrol c(base);
    c.flickspeed = 600;
    int32_t direction = 0;
    int32_t position = 0;
    EXPECT_TRUE(c.flickstep(100, 10, direction, position));
    EXPECT_EQ(position, 100 - 10);   // -500 x 0.002 x 10
    // Each step keeps 95% of the speed: 600 x 0.95 = 570.
    EXPECT_EQ(c.flickspeed, 570);
    EXPECT_FALSE(c.flickstep(100, 10, direction, position));   // before the next 30 ms
    advance(30);
    driver.press(5, 5, 1);
    pump();
    // While a button is held the step does nothing, and both position and speed stay as they were.
    EXPECT_FALSE(c.flickstep(100, 10, direction, position));
    EXPECT_EQ(position, 100);
    EXPECT_EQ(c.flickspeed, 570);
    // Adding speed of the other sign drops the old speed instead of subtracting from it.
    c.addflick(-5);   // other sign: starts from 0
    EXPECT_EQ(c.flickspeed, -5);
    c.stopflickat(0, -1, 100, 0);
    EXPECT_EQ(c.flickspeed, 0);
}

TEST_F(tcontrol, PictureThatDoesNotDecodeLeavesOnePixel) {
    tbasiccontrol c(base);
    tstr8 data;
    data.addtext("not a picture");
    // Data that does not decode still leaves a picture, one pixel wide, with no info and mode 1.
    c.setpicture(data, false);
    ASSERT_NE(c.picture(), nullptr);
    EXPECT_EQ(c.picture()->width(), 1);
    EXPECT_EQ(c.pictureinfo, "");
    EXPECT_EQ(c.picturemode, 1);
}

TEST_F(tcontrol, PaintInfoOverridesApplyInOrder) {
    tbasiccontrol c(base);
    c.highlightname = "red";
    c.textcolour = 0x102030;
    tpaintinfo pi = c.paintinfo();
    EXPECT_EQ(pi.background, namedcolour("red"));
    EXPECT_EQ(pi.text, 0x102030u);
    // The hover colour is the text colour shaded by 10.
    EXPECT_EQ(pi.hover, shade(0x102030, 10));
    c.backcolour = 0x404040;
    pi = c.barpaintinfo();
    EXPECT_EQ(pi.background, 0x404040u);
    // A back colour gives the bar a border 30 darker and a bar background 20 darker.
    EXPECT_EQ(pi.border, shade(0x404040, -30));
    EXPECT_EQ(pi.barbackground, shade(0x404040, -20));
    c.setenabled(false);
    pi = c.paintinfo();
    // A disabled control keeps its text colour but loses the highlight.
    EXPECT_EQ(pi.text, 0x102030u);
    EXPECT_FALSE(pi.highlighted);
}
