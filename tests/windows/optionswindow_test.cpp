/*
 * Tests the options window by playing a modal script against it: each test lists steps, `run`
 * opens the window through `showoptions`, and the player runs the next step each time the topmost
 * modal window has been painted. Steps click page links or selector items through the null driver,
 * advance the fake clock so the controls' timer steps and the settings pass can run, or check the
 * settings store and the window parts reported by `optionsparts`. Controls are found by walking
 * the window's tree and matching their `settingskey`. The fixture points the program root at a
 * temporary folder and, in `TearDown`, clears the store, the apply mark and the dialog hooks so
 * that no test sees another's state.
 */
#include "tests/support/layoutcheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/pointerfixture.h"
#include "tests/support/testfolder.h"
#include "tests/system/guifixture.h"

#include "fenncore/controls/dialogs/dialogs.h"
#include "fenncore/controls/settings/tbasicint.h"
#include "fenncore/controls/text/tbasickel.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/nav/tbasicnav.h"
#include "fenncore/controls/bars/tbasicscroll.h"
#include "fenncore/controls/settings/tbasicsel.h"
#include "fenncore/controls/settings/tbasicset.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/system/systemsettings.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/ttimerregistry.h"
#include "fenncore/windows/toptionswindow.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// The control of that class bound to the setting `key`.
template <typename T>
T* bound(tbasiccontrol* root, const std::string& key) {
    // Collects every control of type T under `root` and returns the first whose `settingskey`
    // matches, so when two controls share a key the first one collected wins. A null result is
    // also how tests assert that a setting is not offered at all.
    std::vector<T*> all;
    collectcontrols(root, all);
    for (T* c : all) {
        if (c->settingskey == key) return c;
    }
    return nullptr;
}

} // namespace

// The options window over a window system with room for it, run by a
// script: one step each time the topmost modal window has been painted and
// the input of the last step has been taken up. A window the script leaves
// open is closed with Escape, so no test hangs.
class optionstest : public guifixture {
protected:
    using tstep = tmodalscript::tstep;

    void SetUp() override {
        guifixture::SetUp();
        // Program folders such as the cursors subfolder now resolve inside the temporary folder,
        // so files written by a test never touch a real program folder.
        setrootoverride(tmp.file("prog"));
        // Normalising and then applying makes `guisettings` match a default store before the
        // window is built.
        normalisesettings(*sysvars());
        applysettings(&driver);
        // The window system is made large enough for the options window to open at its normal
        // size.
        driver.resize(1000, 760);
        pump();
        // Gives every navigator and viewer the program's dialogs, which the query, font chooser
        // and open-file steps depend on.
        installdialogs(*sys);
        // The player needs both the system, to see the topmost modal window, and the driver, to
        // know when it has been painted.
        player.attach(*sys, driver);
    }
    void TearDown() override {
        // installdialogs gave every navigator and viewer its dialogs; later
        // tests script their own.
        tbasicnav::defaultdialog() = nullptr;
        tbasickel::defaultquery() = nullptr;
        // Drops any apply mark left pending by the last step so the next test does not start with
        // an apply under way.
        takeapplymark();
        // Resets what the window remembers to the color page, so a test that closes on another
        // page does not change where the next test opens.
        rememberoptions("color", 0);
        sysvars()->clear();
        // Applying the emptied store returns `guisettings` to the defaults the next test expects.
        applysettings(&driver);
        setrootoverride("");
        guifixture::TearDown();
    }

    // The list is moved into the player before the window opens. `showoptions` runs modally and
    // returns only once the window closes, so afterwards `next` tells how many steps actually ran.
    void run(std::vector<tstep> list) {
        player.start(std::move(list));
        showoptions(*sys);
        EXPECT_EQ(next, steps.size()) << "the window closed before the script ended";
    }

    // A full click with button 1: the pointer moves there first, then the button is pressed and
    // released at the same point, in window coordinates.
    void clickat(int32_t x, int32_t y) {
        driver.move(x, y);
        driver.press(x, y, 1);
        driver.release(x, y, 1);
    }
    // `local` is relative to the control, so its centre is offset by the control's bounds; for
    // example bounds left 100 and a local rect 10..30 give x = 100 + 20 = 120.
    void clickin(const tbasiccontrol& c, const trect& local) {
        clickat(c.bounds().left + (local.left + local.right) / 2, c.bounds().top + (local.top + local.bottom) / 2);
    }
    // The link is looked up when the step runs, not when the list is built, because the window
    // only exists then. `linkbar` fills `index` with the link's position in the bar it returns.
    tstep click(const std::string& caption) {
        return [this, caption](tbasiccontrol& window) {
            int32_t index = -1;
            tbasictoolbar* bar = linkbar(&window, caption, index);
            ASSERT_NE(bar, nullptr) << "no link " << caption;
            const trect r = bar->linkrect(index);
            clickat(bar->bounds().left + (r.left + r.right) / 2, bar->bounds().top + (r.top + r.bottom) / 2);
        };
    }
    // Clicks the centre of item `item` of the selector bound to `key`, as a user picking that
    // entry would.
    tstep pick(const std::string& key, int32_t item) {
        return [this, key, item](tbasiccontrol& window) {
            tbasicsel* sel = bound<tbasicsel>(&window, key);
            ASSERT_NE(sel, nullptr) << key;
            clickin(*sel, sel->itemrect(item));
        };
    }
    // Returns the body unchanged; it only marks in a script that a step checks rather than acts.
    tstep check(std::function<void(tbasiccontrol&)> body) { return body; }
    // Scrolls the page so that the control's top shows, then lets it be
    // painted there.
    tstep reveal(std::function<tbasiccontrol*()> which) {
        // `which` is called when the step runs, because the parts of a page exist only once that
        // page is shown.
        return [which](tbasiccontrol&) {
            tbasiccontrol* c = which();
            ASSERT_NE(c, nullptr);
            auto* page = dynamic_cast<tbasicscroll*>(c->parent());
            ASSERT_NE(page, nullptr);
            // Scrolling by the gap between the control's top and the top of the content area
            // brings the control's top to the top of the visible area.
            page->scrollby(c->bounds().top - page->contentarea().top);
            fakeloop::tick += 300;
        };
    }
    // Gives the controls' timer steps and the settings pass a few turns.
    tstep settle() {
        // 300 ms of fake time; tests chain two of these where a store change must be applied first
        // and then picked up by the controls.
        return [](tbasiccontrol&) { fakeloop::tick += 300; };
    }

    testfolder tmp;
    tmodalscript player{30};
    // These references let `run` and the steps read the player's progress without going through
    // `player`.
    std::vector<tstep>& steps = player.steps;
    size_t& next = player.next;
};

TEST_F(optionstest, ControlsStoreWhatTheyShowAndFollowTheStore) {
    tvars8& store = *sysvars();
    // Item 6 of the font size selector is the 14 point entry and item 1 of the zoom selector
    // stores "1", as the first check shows.
    run({click("Font"), pick("fontsize", 6), settle(), pick("zoom", 1), settle(),
         check([&](tbasiccontrol&) {
             EXPECT_EQ(store.gets("fontsize"), "14");
             EXPECT_EQ(store.gets("zoom"), "1");
             EXPECT_EQ(guisettings().fontsize, 14) << "applied while the window is open";
             // The store changes behind the window's back: its controls follow.
             store.seti("fontsize", 22);
             // Asks the settings pass to apply the changed store; the two settles that follow let
             // it run and let the controls' timer steps pick up the new value.
             markforapply();
         }),
         settle(), settle(),
         check([&](tbasiccontrol& w) {
             tbasicsel* size = bound<tbasicsel>(&w, "fontsize");
             ASSERT_NE(size, nullptr);
             EXPECT_EQ(size->choice(), 8) << "22 points is the ninth item";
         }),
         check([&](tbasiccontrol& w) {
             // Offered only what draws something: no font specific antialiasing.
             EXPECT_EQ(bound<tbasicsel>(&w, "fontfeatherf"), nullptr);
         }),
         click("Settings"),
         check([&](tbasiccontrol& w) {
             // ... and no glow among the effects.
             std::vector<tbasicset*> sets;
             collectcontrols(&w, sets);
             EXPECT_FALSE(sets.empty());
             for (const tbasicset* set : sets) {
                 for (int32_t i = 0; i < set->itemcount(); ++i) EXPECT_NE(set->itemcaption(i), "Glow");
             }
         }),
         check([&](tbasiccontrol&) {
             // The options set is taken from the window parts directly, because its items are
             // found by caption rather than by a settings key.
             tbasicset* options = optionsparts().options;
             ASSERT_NE(options, nullptr);
             int32_t touch = -1;
             for (int32_t i = 0; i < options->itemcount(); ++i) {
                 if (options->itemcaption(i) == "Touch") touch = i;
             }
             ASSERT_GE(touch, 0);
             // As a click on it would: the set reports on its next step.
             options->setitemstate(touch, true);
         }),
         settle(),
         check([&](tbasiccontrol&) {
             EXPECT_EQ(store.gets("touch"), "1");
             EXPECT_EQ(store.gets("realtimehelp"), "1") << "the other options keep what they showed";
         }),
         click("Frame"), settle(), reveal([] { return optionsparts().framesizes[0]; }),
         check([&](tbasiccontrol&) {
             tbasicint* size = optionsparts().framesizes[0];
             ASSERT_NE(size, nullptr);
             // A click on the slider's "more" part is expected to raise the border size to 33, as
             // the next check shows.
             clickin(*size, size->partrect(tintpart::more));
         }),
         settle(), reveal([] { return optionsparts().framelist; }),
         check([&](tbasiccontrol&) {
             EXPECT_EQ(store.gets("bordersize"), "33");
             tbasicmenu* frames = optionsparts().framelist;
             ASSERT_NE(frames, nullptr);
             const int32_t modern = frames->findcommand("Modern");
             ASSERT_GE(modern, 0);
             // The row must be scrolled into the menu's view first; the assert stops the test from
             // clicking an empty rect if it is still hidden.
             frames->scrollto(modern);
             ASSERT_FALSE(frames->rowrect(modern).isempty());
             clickin(*frames, frames->rowrect(modern));
         }),
         settle(),
         check([&](tbasiccontrol&) { EXPECT_EQ(store.gets("framename"), "Modern"); }),
         click("OK")});
    // Once OK has closed it, the window is freed and the choices made on its pages stay applied.
    EXPECT_FALSE(optionsopen());
    EXPECT_EQ(optionsparts().window, nullptr);
    EXPECT_EQ(guisettings().framename, "Modern");
    EXPECT_TRUE(guisettings().touch);
}

TEST_F(optionstest, ReopensOnThePageItWasClosedOn) {
    // Closing on the Settings page is remembered; the second run's first step reads the current
    // page before any link is clicked.
    run({click("Settings"), click("OK")});
    EXPECT_EQ(optionspage(), "settings");
    std::string shown;
    run({check([&](tbasiccontrol& w) { shown = dynamic_cast<tbasicscroll&>(w).currentpage(); }), click("OK")});
    EXPECT_EQ(shown, "settings");
}

TEST_F(optionstest, RestoreDefaultsAsksFirst) {
    tvars8& store = *sysvars();
    store.seti("fontsize", 20);
    // Escape on the query must leave the store alone, and only Enter on the confirm button
    // restores the default size of 10.
    run({click("Restore Defaults..."),
         check([&](tbasiccontrol& q) {
             EXPECT_EQ(q.caption(), "Query");
             driver.key(pkescape);
         }),
         settle(), check([&](tbasiccontrol&) { EXPECT_EQ(store.gets("fontsize"), "20"); }),
         click("Restore Defaults..."),
         check([&](tbasiccontrol& q) {
             int32_t index = -1;
             EXPECT_NE(linkbar(&q, "Restore Defaults", index), nullptr) << "the confirm button names the action";
             driver.key(pkenter);
         }),
         settle(), check([&](tbasiccontrol&) { EXPECT_EQ(store.gets("fontsize"), "10"); }), click("OK")});
    EXPECT_EQ(store.gets("fontsize"), "10");
}

TEST_F(optionstest, PickingCustomFontTwiceOpensTheFontChooser) {
    tvars8& store = *sysvars();
    const int32_t custom = 11;
    // The first pick of the custom entry only stores "*"; picking it again while it is already
    // chosen opens the font chooser, which Escape cancels.
    run({click("Font"), pick("fontname", custom), settle(),
         check([&](tbasiccontrol&) { EXPECT_EQ(store.gets("fontname"), "*"); }), pick("fontname", custom),
         check([&](tbasiccontrol& w) {
             EXPECT_EQ(w.caption(), "Font") << "the font chooser is open";
             driver.key(pkescape);
         }),
         click("OK")});
    EXPECT_EQ(store.gets("fontname.c"), "Arial") << "a cancelled chooser keeps the custom name";
}

TEST_F(optionstest, PickingCustomCursorTwiceAsksForAPointerFile) {
    tvars8& store = *sysvars();
    const std::string cursors = subfolder("cursors");
    std::string message;
    // One valid cursor file and one file with no cursor in it are written to the cursors folder so
    // the open dialog can be given either.
    ASSERT_TRUE(savetext(cursors + "good.cur", pointerfixture::text(pointerfixture::cursorfile({{32, 3, 3, 0x00FF00}})),
                         message));
    ASSERT_TRUE(savetext(cursors + "bad.cur", "no cursor in here", message));
    const int32_t custom = 10;
    // Chooses a file of the cursors folder in the open dialog.
    const auto choose = [](const std::string& name) {
        return [name](tbasiccontrol& w) {
            EXPECT_EQ(w.caption(), "Open Cursor");
            std::vector<tbasicnav*> navs;
            collectcontrols(&w, navs);
            ASSERT_EQ(navs.size(), 1u);
            navs[0]->setnametext(name);
            // Result code 1 with the dialog hidden ends the open dialog as its OK would, with the
            // name typed into its navigator.
            w.resultcode = 1;
            w.setvisible(false);
        };
    };
    run({click("Settings"), reveal([] { return bound<tbasicsel>(optionsparts().window, "cursorname"); }),
         pick("cursorname", custom), settle(),
         check([&](tbasiccontrol&) {
             EXPECT_EQ(store.gets("cursorname"), "custom");
             EXPECT_TRUE(driver.pointerpicture(tplatformpointer::arrow).bgra.empty()) << "no file chosen yet";
         }),
         pick("cursorname", custom), choose("bad.cur"),
         check([&](tbasiccontrol& w) {
             EXPECT_EQ(w.caption(), "Error");
             driver.key(pkescape);
         }),
         check([&](tbasiccontrol&) { EXPECT_FALSE(store.has("cursorname.c")) << "a bad file changes nothing"; }),
         pick("cursorname", custom), choose("good.cur"), settle(), settle(),
         check([&](tbasiccontrol&) {
             // A good file is copied into the cursors folder as custom.cur and becomes the arrow
             // pointer.
             EXPECT_EQ(store.gets("cursorname.c"), "custom.cur");
             EXPECT_EQ(driver.pointerpicture(tplatformpointer::arrow).width, 24);
         }),
         click("OK")});
    EXPECT_TRUE(fileexists(cursors + "custom.cur"));
}

TEST_F(optionstest, TheFrameSizeHintFollowsTheStyleAndTheSize) {
    tvars8& store = *sysvars();
    store.sets("framename", "Classic");   // looks best at 40
    store.seti("bordersize", 20);
    applysettings(&driver);
    // The hint is set before the window opens, so both frame size sliders show it from their first
    // paint.
    EXPECT_EQ(framesizehint(), "  (Best viewed at 40+)");
    run({check([&](tbasiccontrol&) {
             for (tbasicint* slider : optionsparts().framesizes) {
                 ASSERT_NE(slider, nullptr);
                 EXPECT_EQ(slider->suffix(), "  (Best viewed at 40+)");
             }
             // At the best size for the style the hint empties on both sliders once the store has
             // been applied.
             store.seti("bordersize", 40);
             markforapply();
         }),
         settle(), settle(),
         check([&](tbasiccontrol&) {
             EXPECT_EQ(optionsparts().framesizes[0]->suffix(), "");
             EXPECT_EQ(optionsparts().framesizes[1]->suffix(), "");
         }),
         click("OK")});
}

TEST_F(optionstest, SchemeEditorAndPasteLinksFollowTheScheme) {
    tvars8& store = *sysvars();
    run({settle(),
         check([&](tbasiccontrol&) {
             const toptionsparts& parts = optionsparts();
             ASSERT_NE(parts.schemeeditor, nullptr);
             ASSERT_NE(parts.schemebar, nullptr);
             // With the default built-in scheme the editor and the brighten link stay disabled.
             EXPECT_FALSE(parts.schemeeditor->enabled()) << "a built-in scheme is not edited";
             EXPECT_FALSE(parts.schemebar->enabledat(parts.schemebar->findcommand("options.brighten")));
             // Choosing a custom scheme enables the editor and moves the scheme list's cursor onto
             // it.
             store.sets("colorname", "?custom2");
             markforapply();
         }),
         settle(), settle(),
         check([&](tbasiccontrol&) {
             const toptionsparts& parts = optionsparts();
             EXPECT_TRUE(parts.schemeeditor->enabled());
             ASSERT_NE(parts.schemelist, nullptr);
             EXPECT_EQ(parts.schemelist->cursor(), parts.schemelist->findcommand("?custom2"));
             store.sets("colorname", "?paste_and_use");
             markforapply();
         }),
         settle(), settle(),
         check([&](tbasiccontrol&) {
             const toptionsparts& parts = optionsparts();
             EXPECT_FALSE(parts.schemeeditor->enabled());
             EXPECT_TRUE(parts.schemebar->enabledat(parts.schemebar->findcommand("options.brighten")));
             EXPECT_TRUE(parts.schemebar->enabledat(parts.schemebar->findcommand("options.darken")));
         }),
         click("OK")});
}

// At the largest zoom, the largest font and touch sizes on a small work
// area, every page still keeps its controls apart and inside their parents.
TEST_F(optionstest, PagesKeepTheirControlsApartAtTheExtremes) {
    // A 1920x1200 screen with a 1280x800 work area, the largest zoom, the largest font and touch
    // sizes are applied before the window opens.
    driver.setscreen(tplatformrect{0, 0, 1920, 1200}, tplatformrect{0, 0, 1280, 800});
    driver.resize(1280, 800);
    tvars8& store = *sysvars();
    store.seti("zoom", 4);
    store.seti("fontsize", 72);
    store.setb("touch", true);
    applysettings(&driver);
    ASSERT_EQ(guisettings().zoom, 4);
    pump();
    std::vector<tstep> list;
    for (const char* page : {"color", "frame", "font", "settings", "misc"}) {
        // Each page is shown directly, then given a settle before its layout is checked; an empty
        // string from `layoutfaults` means nothing overlaps or spills out of its parent.
        list.push_back([page](tbasiccontrol& w) { static_cast<tbasicscroll&>(w).setpage(page); });
        list.push_back(settle());
        list.push_back(check([this, page](tbasiccontrol& w) {
            SCOPED_TRACE(page);
            EXPECT_EQ(layoutfaults(w), "");
            // The page links fold into "More" so that the page itself shows
            // two rows of settings at least.
            auto& window = static_cast<tbasicscroll&>(w);
            EXPECT_GE(window.contentarea().height(), 2 * guisettings().rowheight);
            // When OPTIONS_SHOTS names a folder, each page is painted and saved there as a PNG for
            // inspection.
            if (const char* folder = std::getenv("OPTIONS_SHOTS")) {
                sys->paintcycle(false);
                driver.savepng(std::string(folder) + "/extreme-" + page + ".png");
            }
        }));
    }
    // Escape closes the window after the last page so `run` returns.
    list.push_back([this](tbasiccontrol&) { driver.key(pkescape); });
    run(list);
}

// A zoom chosen while the window is open sizes the window again and lays
// its page out for the new zoom.
TEST_F(optionstest, AZoomChosenWhileOpenResizesTheWindow) {
    int32_t before = 0;
    run({click("Font"), settle(),
         check([&](tbasiccontrol& w) {
             // The width is read on the Font page before the zoom changes; after the apply the
             // same window must be wider and still free of layout faults.
             before = w.width();
             sysvars()->seti("zoom", 2);
             markforapply();
         }),
         settle(), settle(),
         check([&](tbasiccontrol& w) {
             EXPECT_EQ(guisettings().zoom, 2);
             EXPECT_GT(w.width(), before);
             EXPECT_EQ(layoutfaults(w), "");
         }),
         [this](tbasiccontrol&) { driver.key(pkescape); }});
}
