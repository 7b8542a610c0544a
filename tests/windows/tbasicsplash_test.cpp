/*
 * Tests the splash panel and its About form: how the panel is sized and placed over the base
 * window, its appearance once after the program has started and its removal two seconds later,
 * closing it with keys or a click, the About form as a modal window, and the drawing of its
 * picture. Tests drive time with the fake clock and `settle`, and free each program with
 * `program.reset()` before a loop opens the next. Because `showabout` and the title bar menu run
 * the About window modally and return only once it closes, those tests first register an
 * `aboutscript` timer, which inspects the painted window from inside the modal loop and closes it
 * with a key.
 */
#include "tests/system/programfixture.h"

#include "fenncore/controls/bars/tbasichead.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/imaging/drawing.h"
#include "fenncore/imaging/tbmp.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/ttimerregistry.h"
#include "fenncore/windows/tbasicsplash.h"

#include <functional>
#include <string>

using splashtest = programfixture;

TEST_F(splashtest, SplashKeepsTheProportionsAndFitsTheBaseWindow) {
    struct tcase {
        int32_t basewidth, baseheight, width, height;
    };
    // At 1100x750 the full 750x300 panel fits; on a 600 wide base the width drops to 595 and the
    // height to 238, which keeps the 750:300 ratio.
    for (const tcase& c : {tcase{1100, 750, 750, 300}, tcase{600, 400, 595, 238}, tcase{400, 200, 395, 103}}) {
        SCOPED_TRACE(std::to_string(c.basewidth) + "x" + std::to_string(c.baseheight));
        open(c.basewidth, c.baseheight);
        ASSERT_EQ(program->rootcontainer()->width(), c.basewidth);
        sys->showsplash();
        tbasicsplash* splash = static_cast<tbasicsplash*>(sys->splashpanel());
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(splash->layer(), 3);
        EXPECT_EQ(splash->width(), c.width);
        EXPECT_EQ(splash->height(), c.height);
        // Centred in the client area, with the focus.
        EXPECT_EQ(splash->bounds().left, (c.basewidth - c.width) / 2);
        EXPECT_EQ(sys->focuscontrol(), splash);
        sys->paintcycle(false);
        // The signature records the width and height the picture was drawn at, so it must equal
        // the panel's size after a paint.
        EXPECT_EQ(splash->picturesignature(), "0|" + std::to_string(c.width) + "|" + std::to_string(c.height));
        EXPECT_EQ(splash->picture().width(), c.width);
        // Frees this program so that the next case opens a fresh one with its own base size.
        program.reset();
    }
    int32_t w = 0;
    int32_t h = 0;
    // Asked directly with these arguments, the panel size comes out at the full 750x300.
    tbasicsplash::panelsize(false, 0, 0, 1, w, h);
    EXPECT_EQ(w, 750);
    EXPECT_EQ(h, 300);
}

TEST_F(splashtest, ShowsOnceAfterStartAndGoesAfterTwoSeconds) {
    open();
    // A timer pass before `start` must show nothing; the splash appears only after the program has
    // started and some fake time has passed.
    sys->timerpass();
    EXPECT_EQ(sys->splashpanel(), nullptr) << "no splash before the program has started";
    program->start();
    fakeloop::tick += 250;
    pump();
    tbasicsplash* splash = static_cast<tbasicsplash*>(sys->splashpanel());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->form(), tbasicsplash::splashform);
    const int64_t shown = msclock();
    // The panel is due to go exactly 2000 ms after it was shown: still there after 1900 ms, gone
    // after a further 400.
    EXPECT_EQ(splash->finishtime(), shown + 2000);
    settle(1900);
    EXPECT_EQ(sys->splashpanel(), splash);
    settle(400);
    EXPECT_EQ(sys->splashpanel(), nullptr);
    // It greets once: later housekeeping steps show no second one.
    settle(1000);
    EXPECT_EQ(sys->splashpanel(), nullptr);
}

TEST_F(splashtest, SplashSettingOffStartsWithout) {
    sysvars()->setb("splash", false);
    open();
    program->start();
    settle(500);
    EXPECT_EQ(sys->splashpanel(), nullptr);
}

TEST_F(splashtest, EscapeEnterAndAClickElsewhereCloseTheSplash) {
    const std::function<void()> closers[] = {
        [this] { driver.key(pkescape); },
        [this] { driver.key(pkenter); },
        // The main window, well below the splash.
        [this] { click(60, 650); },
    };
    int32_t n = 0;
    for (const auto& close : closers) {
        // `n` is incremented here, so in the loop body it runs from 1 to 3, and `n < 3` selects
        // the two key closers; the third closer is the click.
        SCOPED_TRACE(n++);
        open();
        const int32_t focusbefore = sys->focus();
        sys->showsplash();
        ASSERT_NE(sys->splashpanel(), nullptr);
        close();
        pump();
        // Freed at the next housekeeping step, long before the two seconds.
        settle(300);
        EXPECT_EQ(sys->splashpanel(), nullptr);
        // Whichever closer was used, the base window is active again.
        EXPECT_EQ(sys->activewindow(), program->rootcontainer()->slot);
        if (n < 3) {
            EXPECT_EQ(sys->focus(), focusbefore) << "the keys hand the focus back";
        }
        program.reset();
    }
}

TEST_F(splashtest, AboutDoesNothingWhileTheSplashShows) {
    open();
    sys->showsplash();
    tbasicsplash* splash = static_cast<tbasicsplash*>(sys->splashpanel());
    ASSERT_NE(splash, nullptr);
    // A modal about would never return here; it must not start at all.
    EXPECT_TRUE(sys->systemcommand("sys:about"));
    sys->showsplash();
    EXPECT_EQ(sys->splashpanel(), splash);
    EXPECT_EQ(splash->form(), tbasicsplash::splashform);
}

namespace {
// Looks at the About window once it has been painted, then closes it the
// way the test asks.
struct aboutscript {
    splashtest* test = nullptr;
    tnulldriver* driver = nullptr;
    tbasicsystem* sys = nullptr;
    std::function<void(tbasicsplash&)> look;
    bool looked = false;
    int32_t passes = 0;
    // Runs on every timer pass, also inside the About window's modal loop. It does nothing until
    // the window is visible, looks once as soon as the window has a non-empty clip rect, that is
    // once it has been painted, and hides the window after 500 passes so a failing test cannot
    // hang.
    static void step(void* data) {
        auto* self = static_cast<aboutscript*>(data);
        tbasicsplash* about = static_cast<tbasicsplash*>(self->sys->splashpanel());
        if (about == nullptr || !about->visible()) return;
        if (++self->passes > 500) {
            about->setvisible(false);   // never hang a test
        } else if (!self->looked && !about->cliprect().isempty()) {
            self->looked = true;
            self->look(*about);
        }
    }
};
} // namespace

TEST_F(splashtest, AboutIsAModalWindowWithTitleAndOkAndGoesWhenClosed) {
    open();
    const int32_t base = program->rootcontainer()->slot;
    // `look` is left empty here and filled in below, before the timer can run.
    aboutscript script{this, &driver, sys, nullptr};
    trect bounds;
    std::string title;
    int32_t countdown = 0;
    int32_t okcode = 0;
    script.look = [&](tbasicsplash& about) {
        bounds = about.bounds();
        EXPECT_EQ(about.form(), tbasicsplash::aboutform);
        EXPECT_EQ(about.layer(), 4);
        EXPECT_EQ(sys->modaldepth(), 1);
        if (auto* head = dynamic_cast<tbasichead*>(about.titlebar())) {
            title = head->titletext();
            EXPECT_EQ(head->buttonstyle(), 1);
        }
        if (auto* links = dynamic_cast<tbasictoolbar*>(about.bottomtoolbar())) {
            const int32_t ok = links->findcommand("dlg:");
            countdown = links->countdownat(ok);
            okcode = links->codeat(ok);
            EXPECT_EQ(links->captionat(ok), "OK");
        }
        // The picture fills the space inside the 30 pixel margin.
        EXPECT_EQ(about.picturecontrol()->width(), 750);
        EXPECT_EQ(about.picturecontrol()->height(), 300);
        driver.key(pkescape);
    };
    // The timer must be registered before `showabout`, because that call returns only once the
    // window has been closed.
    registertimer(&script, 20, ttimercallback{aboutscript::step, &script});
    sys->showabout();
    // Unregistering right after the modal call keeps the timer from calling back into `script`
    // once it has gone out of scope.
    unregistertimer(&script, ttimercallback{aboutscript::step, &script});
    EXPECT_TRUE(script.looked);
    EXPECT_EQ(title, "About");
    EXPECT_GE(countdown, 299);
    EXPECT_EQ(okcode, 1);
    // The 750 pixel picture plus the 30 pixel margin on each side gives 810.
    EXPECT_EQ(bounds.width(), 750 + 60);
    EXPECT_EQ(sys->modaldepth(), 0);
    // Hidden now and freed by the next housekeeping step.
    ASSERT_NE(sys->splashpanel(), nullptr);
    EXPECT_FALSE(static_cast<tbasicsplash*>(sys->splashpanel())->visible());
    settle(300);
    EXPECT_EQ(sys->splashpanel(), nullptr);
    EXPECT_EQ(sys->activewindow(), base);
}

TEST_F(splashtest, TitleBarMenuAboutOpensTheAboutForm) {
    open();
    auto* head = dynamic_cast<tbasichead*>(program->rootcontainer()->titlebar());
    ASSERT_NE(head, nullptr);
    aboutscript script{this, &driver, sys, nullptr};
    script.look = [&](tbasicsplash&) { driver.key(pkenter); };
    registertimer(&script, 20, ttimercallback{aboutscript::step, &script});
    // Choosing "about" from the title bar menu opens the same modal About form; the script closes
    // it with Enter.
    EXPECT_TRUE(head->menuchosen("head.1", 0, "about", 100));
    unregistertimer(&script, ttimercallback{aboutscript::step, &script});
    EXPECT_TRUE(script.looked);
}

TEST_F(splashtest, OnlyTheSplashFormHasAnOutline) {
    const uint32_t background = 0x00E0F0E0;
    const uint32_t text = 0x00202020;
    const uint32_t border = 0x000000C0;
    for (int32_t form : {tbasicsplash::splashform, tbasicsplash::aboutform}) {
        tbmp bmp(750, 300);
        // Both forms are drawn on the same 750x300 bitmap with the same colours, so only the form
        // decides what the top-left corner pixel shows.
        tbasicsplash::drawpicture(bmp, form, 1, background, text, border, 1);
        const uint32_t corner = bmp.row(0)[0];
        if (form == tbasicsplash::splashform) {
            EXPECT_EQ(corner, colourtopixel(border));
        } else {
            EXPECT_EQ(corner, colourtopixel(background));
        }
        // The bottom darkens towards the background less 30, and the name
        // and lines put ink on it.
        EXPECT_NE(bmp.row(298)[5], bmp.row(1)[5]);
        int32_t inked = 0;
        for (int32_t y = 0; y < 300; ++y) {
            // Counts pixels of exactly the text colour in columns 250 to 739, where the name and
            // lines are drawn.
            for (int32_t x = 250; x < 740; ++x) inked += bmp.row(y)[x] == colourtopixel(text) ? 1 : 0;
        }
        EXPECT_GT(inked, 500);
    }
}
