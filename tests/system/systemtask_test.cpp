#include "tests/support/testfolder.h"
#include "tests/system/guifixture.h"

#include "fenncore/controls/bars/tbasichead.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/platform/platformsignals.h"
#include "fenncore/system/callhook.h"
#include "fenncore/system/systemsettings.h"
#include "fenncore/system/taskreport.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/twindowhooks.h"
#include "fenncore/windows/tstatuswindow.h"

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>
#include <string>

namespace {

class ttasktest : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        ASSERT_EQ(tasksink(), sys.get());
    }
    void TearDown() override {
        resetreportlines();
        platformclearendsignal();
        guifixture::TearDown();
    }

    tstatuswindow* window() const { return static_cast<tstatuswindow*>(sys->statuswindow()); }
    // The middle of the Cancel link in client coordinates.
    void cancelpoint(int32_t& x, int32_t& y) const {
        const tbasictoolbar* bar = window()->toolbar();
        const trect r = bar->linkrect(bar->findcommand("status.cancel"));
        x = bar->bounds().left + (r.left + r.right) / 2;
        y = bar->bounds().top + (r.top + r.bottom) / 2;
    }
};

} // namespace

TEST_F(ttasktest, UpdatesClampPercentAndKeepOrDefaultTheTitle) {
    sys->begintask(12);
    EXPECT_EQ(sys->statuslinecount(), 10);
    struct tcase {
        const char* title;
        double percent;
        const char* shown;
        double stored;
    };
    for (const tcase& c : {tcase{"Encrypting", -5, "Encrypting", 0}, tcase{"*", 250, "Encrypting", 100},
                           tcase{"", 40, "Status", 40}, tcase{"*", 1e300, "Status", 100}}) {
        SCOPED_TRACE(c.title);
        advance(tbasicsystem::taskframeinterval);   // each update its own frame
        sys->updatetask(c.title, c.percent);
        EXPECT_EQ(sys->statustitle(), c.shown);
        EXPECT_EQ(sys->taskpercent(), c.stored);
        ASSERT_NE(window(), nullptr);
        EXPECT_EQ(window()->head()->caption(), c.shown);
        const tbasictoolbar* bar = window()->toolbar();
        EXPECT_EQ(bar->progressat(bar->findcommand("status.cancel")), c.stored);
    }
    EXPECT_EQ(window()->list()->count(), 10);

    sys->setstatusline(2, "Loading\t12.00%");
    sys->setstatusline(10, "ignored");
    sys->setstatusline(-1, "ignored");
    EXPECT_EQ(sys->statusline(2), "Loading\t12.00%");
    EXPECT_EQ(sys->statusline(10), "");
    tmenuitem item;
    window()->list()->item(2, item);
    EXPECT_EQ(item.caption, "Loading\t12.00%");
    sys->endtask();
}

TEST_F(ttasktest, TheStatusWindowIsModalCentredAndScaled) {
    sys->begintask(3);
    sys->updatetask("Working", 0);
    ASSERT_NE(window(), nullptr);
    const tbasiccontrol* w = window()->window();
    EXPECT_EQ(w->layer(), 4);
    EXPECT_TRUE(w->closeonescape);
    EXPECT_FALSE(w->closeonenter);
    EXPECT_FALSE(w->resizable);
    EXPECT_EQ(window()->head()->buttonstyle(), 1);   // Close works: it cancels
    EXPECT_TRUE(window()->head()->compact());
    EXPECT_EQ(window()->head()->titlepicture(), 0);
    EXPECT_TRUE(window()->toolbar()->isfocus());
    EXPECT_EQ(sys->modaldepth(), 1);
    EXPECT_EQ(sys->busycount(), 1);
    // 400 x 320 scaled, but never past the 400 x 300 client.
    int32_t width = 400;
    int32_t height = 320;
    tbasicsystem::scalesize(width, height);
    EXPECT_EQ(w->width(), std::min(width, 400));
    EXPECT_EQ(w->height(), std::min(height, 300));
    EXPECT_EQ(sys->hittest(200, 150), w->slot);
    sys->endtask();
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(sys->modaldepth(), 0);
    EXPECT_EQ(sys->busycount(), 0);
}

TEST_F(ttasktest, ScalesizeTakesTheLargerOfZoomAndFontScale) {
    struct tcase {
        int32_t zoom;
        int32_t fontsize;
        bool touch;
        int32_t width;
    };
    // Width 0: the font scale decides, the 16 point font's line height over
    // that of 8 points (about 1.8 with the installed faces).
    for (const tcase& c : {tcase{1, 8, false, 400}, tcase{2, 8, false, 800}, tcase{1, 16, false, 0},
                           tcase{1, 8, true, 480}, tcase{1, 6, false, 400}}) {
        SCOPED_TRACE(c.zoom * 1000 + c.fontsize);
        sysvars()->seti("zoom", c.zoom);
        sysvars()->seti("fontsize", c.fontsize);
        sysvars()->setb("touch", c.touch);
        readguisettings(&driver);
        int32_t width = 400;
        int32_t height = 0;
        tbasicsystem::scalesize(width, height);
        if (c.width == 0) {
            EXPECT_GT(guisettings().fontscale, 1.5);
            EXPECT_EQ(width, static_cast<int32_t>(std::lround(400 * guisettings().fontscale)));
        } else {
            EXPECT_EQ(width, c.width);
        }
        EXPECT_EQ(height, 0);
    }
}

TEST_F(ttasktest, TheCancelLinkAndEscapeBothCancel) {
    sys->begintask(3);
    sys->updatetask("Working", 25);
    pump();
    EXPECT_FALSE(sys->taskcancelled());
    int32_t x = 0;
    int32_t y = 0;
    cancelpoint(x, y);
    driver.press(x, y, 1);
    driver.release(x, y, 1);
    pump();
    EXPECT_TRUE(sys->cancelflag());
    EXPECT_TRUE(sys->taskcancelled());
    EXPECT_TRUE(window()->shown());   // Cancel asks; the task decides when to stop

    // A new task starts uncancelled; Escape hides its window, and the next
    // question turns that into a cancel.
    sys->begintask(3);
    EXPECT_FALSE(sys->taskcancelled());
    driver.key(pkescape);
    pump();
    EXPECT_FALSE(window()->shown());
    EXPECT_FALSE(sys->cancelflag());
    EXPECT_TRUE(sys->taskcancelled());
    EXPECT_TRUE(sys->cancelflag());
    sys->endtask();
    EXPECT_TRUE(sys->taskcancelled());   // the flag stays until the next task
}

TEST_F(ttasktest, TheLineStyleDecidesHowAValueIsDrawn) {
    sys->begintask(3);
    sys->setstatusline(0, "File\treport.txt");
    // The row of line 0, left half (the label) and right half (the value).
    auto rowpixels = [this](bool value) {
        const tbasicmenu* list = window()->list();
        const trect r = list->rowrect(0);
        const int32_t middle = list->bounds().left + r.left + 90 * list->zoom();
        std::vector<uint32_t> out;
        const int32_t from = value ? middle : list->bounds().left + r.left;
        const int32_t to = value ? list->bounds().left + r.right : middle - 1;
        for (int32_t y = list->bounds().top + r.top; y <= list->bounds().top + r.bottom; ++y)
            for (int32_t x = from; x <= to; ++x) out.push_back(driver.pixel(x, y));
        return out;
    };
    sys->setlinestyle(0);
    sys->updatetask("Working", 10);
    pump();
    const std::vector<uint32_t> plainlabel = rowpixels(false);
    const std::vector<uint32_t> plainvalue = rowpixels(true);
    // The lines repaint at most once a frame; the next one is due now.
    advance(tbasicsystem::taskframeinterval);
    sys->setlinestyle(1);
    sys->refreshtask();
    pump();
    EXPECT_EQ(rowpixels(false), plainlabel);
    EXPECT_NE(rowpixels(true), plainvalue);   // the value in bold
    sys->endtask();
}

// A job over small files changes the lines and the percent several times
// per file. The window shows them at once when it opens, then at most once
// a frame; a change that waited shows at the first slice after its frame is
// due, and closing the window at the end puts back what lay under it.
TEST_F(ttasktest, ChangesWithinAFramePaintOnceAndAreNotLost) {
    auto frame = [this] {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < 300; ++y)
            for (int32_t x = 0; x < 400; ++x) out.push_back(driver.pixel(x, y));
        return out;
    };
    const std::vector<uint32_t> under = frame();
    sys->begintask(3);
    sys->setstatusline(0, "File\ta.txt");
    sys->updatetask("Working", 0);
    ASSERT_NE(window(), nullptr);
    const tbasicmenu* list = window()->list();
    const trect row = list->rowrect(0);
    auto rowpixels = [&] {
        std::vector<uint32_t> out;
        for (int32_t y = list->bounds().top + row.top; y <= list->bounds().top + row.bottom; ++y)
            for (int32_t x = list->bounds().left + row.left; x <= list->bounds().left + row.right; ++x)
                out.push_back(driver.pixel(x, y));
        return out;
    };
    const std::vector<uint32_t> first = rowpixels();
    ASSERT_NE(frame(), under);
    const tbasictoolbar* bar = window()->toolbar();
    const int32_t cancel = bar->findcommand("status.cancel");
    const int64_t paints = sys->fullpaints + sys->partialpaints;

    for (int32_t i = 0; i < 20; ++i) {
        sys->setstatusline(0, "File\tb" + std::to_string(i) + ".txt");
        sys->updatetask("Working", 5.0 * i);
        int64_t next = msclock();
        reportline(next, 2, "Loading\t" + std::to_string(i) + ".00%");
        advance(1);
    }
    EXPECT_EQ(sys->fullpaints + sys->partialpaints, paints);
    EXPECT_EQ(rowpixels(), first);
    EXPECT_EQ(bar->progressat(cancel), 0);

    advance(tbasicsystem::taskframeinterval);
    sys->refreshtask();
    EXPECT_EQ(sys->fullpaints + sys->partialpaints, paints + 1);
    EXPECT_NE(rowpixels(), first);
    EXPECT_EQ(bar->progressat(cancel), 95);

    sys->endtask();
    EXPECT_EQ(frame(), under);
}

TEST_F(ttasktest, TheCancelCaptionReadsOnTheFillAndOnTheBar) {
    sys->begintask(3);
    sys->setlinestyle(1);
    sys->setstatusline(0, "File\treport.txt");
    auto luminance = [](uint32_t c) {
        return (299 * static_cast<int32_t>((c >> 16) & 0xFF) + 587 * static_cast<int32_t>((c >> 8) & 0xFF) +
                114 * static_cast<int32_t>(c & 0xFF)) / 1000;
    };
    const char* shot = std::getenv("CORVANE_STATUS_SHOT");
    sys->updatetask("Working", 0);
    pump();
    if (shot) driver.savepng(std::string(shot) + "-0.png");
    const tbasictoolbar* bar = window()->toolbar();
    const trect r = bar->linkrect(bar->findcommand("status.cancel"));
    const int32_t left = bar->bounds().left + r.left;
    const int32_t right = bar->bounds().left + r.right;
    const int32_t y0 = bar->bounds().top + r.top + 2;
    const int32_t y1 = bar->bounds().top + r.bottom - 2;
    // The commonest colour of a stretch is its background; answers how far
    // the farthest pixel (a letter) stands apart from it.
    auto contrast = [&](int32_t from, int32_t to) {
        std::map<uint32_t, int32_t> seen;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = from; x <= to; ++x) ++seen[driver.pixel(x, y)];
        uint32_t back = 0;
        int32_t most = 0;
        for (const auto& [colour, n] : seen)
            if (n > most) back = colour, most = n;
        int32_t apart = 0;
        for (const auto& [colour, n] : seen) apart = std::max(apart, std::abs(luminance(colour) - luminance(back)));
        return apart;
    };
    // Where the icon and caption lie: the pixels apart from the bar.
    const uint32_t plain = driver.pixel(left + 3, (y0 + y1) / 2);
    int32_t first = right;
    int32_t last = left;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = left + 3; x <= right - 3; ++x)
            if (driver.pixel(x, y) != plain) first = std::min(first, x), last = std::max(last, x);
    ASSERT_LT(first + 20, last);
    EXPECT_GE(contrast(first, last), 90) << "on the bar";

    // The fill's edge through the middle of the caption, then past its end.
    const int32_t middle = (first + last) / 2;
    for (double percent : {100.0 * (middle - left + 1) / (right - left + 1), 100.0}) {
        advance(tbasicsystem::taskframeinterval);
        sys->updatetask("Working", percent);
        pump();
        if (shot) driver.savepng(std::string(shot) + "-" + std::to_string(static_cast<int>(percent)) + ".png");
        const int32_t edge = left + static_cast<int32_t>(std::lround((right - left + 1) * percent / 100.0)) - 1;
        EXPECT_GE(contrast(first, std::min(edge, last)), 90) << percent << "% on the fill";
        if (edge < last) {
            EXPECT_GE(contrast(edge + 1, last), 90) << percent << "% on the bar";
        }
    }
    sys->endtask();
}

TEST_F(ttasktest, NestedTasksShareOneWindowAndBalanceTheCounts) {
    sys->begintask(3);
    sys->updatetask("Outer", 10);
    tstatuswindow* outer = window();
    ASSERT_NE(outer, nullptr);
    sys->begintask(5);
    sys->updatetask("Inner", 50);
    EXPECT_EQ(window(), outer);
    EXPECT_EQ(window()->list()->count(), 5);
    EXPECT_EQ(sys->modaldepth(), 1);
    EXPECT_EQ(sys->busycount(), 1);
    sys->endtask();
    EXPECT_EQ(window(), nullptr);
    sys->endtask();
    EXPECT_EQ(sys->modaldepth(), 0);
    EXPECT_EQ(sys->busycount(), 0);

    // Without a window endtask only resets the report lines.
    reportlines().loader = 2;
    sys->endtask();
    EXPECT_EQ(reportlines().loader, -1);
    EXPECT_EQ(sys->busycount(), 0);
    // The base window is active again once the status window is gone.
    sys->begintask(1);
    sys->setactivewindow(base->slot);
    sys->updatetask("Again", 0);
    EXPECT_EQ(sys->activewindow(), window()->window()->slot);
    sys->endtask();
    EXPECT_EQ(sys->activewindow(), base->slot);
}

// The windows the system opens for itself come from the layer above it. A
// process without that layer still runs its tasks, unseen, with the modal
// and busy counts balanced, and opens none of those windows.
TEST_F(ttasktest, WithoutTheWindowsLayerATaskRunsUnseenAndNoSystemWindowOpens) {
    struct tkeephooks {
        twindowhooks kept = windowhooks();
        ~tkeephooks() { windowhooks() = kept; }
    } keep;
    windowhooks() = twindowhooks{};

    sys->begintask(2);
    sys->updatetask("Unseen", 50);
    EXPECT_EQ(sys->statuswindow(), nullptr);
    EXPECT_EQ(sys->modaldepth(), 0);
    EXPECT_EQ(sys->busycount(), 0);
    EXPECT_EQ(sys->taskpercent(), 50);
    EXPECT_FALSE(sys->taskcancelled()) << "no window is not a window the user closed";
    sys->endtask();
    EXPECT_EQ(sys->modaldepth(), 0);

    const int32_t windows = sys->stackcount();
    takeapplymark();
    for (const char* command : {"sys:options", "sys:splash", "sys:about", "sys:defaults"}) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(sys->systemcommand(command));
        EXPECT_EQ(sys->stackcount(), windows);
        EXPECT_EQ(sys->splashpanel(), nullptr);
    }
    EXPECT_FALSE(applymarked()) << "the defaults are restored only when the user was asked";
}

// A status window that cannot be built, or whose every call fails, is
// reported each time; the task runs on and the modal and busy counts stay
// balanced.
TEST_F(ttasktest, AFailingStatusWindowIsReportedAndTheTaskGoesOn) {
    struct tfailingview : ttaskview {
        void setlinecount(int32_t) override { throw std::runtime_error("no rows"); }
        void refresh(const std::string&, double) override { throw std::runtime_error("no frame"); }
        bool shown() const override { return true; }
        void close() override { throw std::runtime_error("not closing"); }
    };
    struct tkeephooks {
        twindowhooks kept = windowhooks();
        ~tkeephooks() { windowhooks() = kept; }
    } keep;
    struct tcase {
        const char* what;
        std::function<std::unique_ptr<ttaskview>(tbasicsystem&, int32_t)> build;
        int64_t failures;
    };
    const tcase cases[] = {
        {"cannot be built", [](tbasicsystem&, int32_t) -> std::unique_ptr<ttaskview> { throw std::runtime_error("no window"); },
         1},
        // The line count, the first frame and the close.
        {"fails in use", [](tbasicsystem&, int32_t) { return std::make_unique<tfailingview>(); }, 3},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        windowhooks().statuswindow = c.build;
        const int64_t before = hookfailures();
        sys->begintask(2);
        sys->updatetask("Failing", 40);
        EXPECT_EQ(sys->taskpercent(), 40);
        EXPECT_FALSE(sys->taskcancelled());
        sys->endtask();
        EXPECT_EQ(hookfailures(), before + c.failures);
        EXPECT_EQ(sys->statuswindow(), nullptr);
        EXPECT_EQ(sys->modaldepth(), 0);
        EXPECT_EQ(sys->busycount(), 0);
    }
}

TEST_F(ttasktest, ReportsGetThroughAtMostEvery350Milliseconds) {
    sys->begintask(3);
    EXPECT_EQ(reportlines().loader, -1);
    int64_t next = msclock();
    EXPECT_FALSE(reportstatus(next, 2, "Loading\t1.00%", 30, "Loading"));
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(sys->statusline(2), "Loading\t1.00%");
    EXPECT_EQ(sys->statustitle(), "Loading");
    EXPECT_EQ(sys->taskpercent(), 30);
    // Cancelled in between, but the second report 100 ms later does nothing.
    sys->taskcommand("status.cancel");
    advance(100);
    EXPECT_FALSE(reportline(next, 2, "Loading\t2.00%"));
    EXPECT_EQ(sys->statusline(2), "Loading\t1.00%");
    advance(250);
    EXPECT_TRUE(reportline(next, 2, "Loading\t3.00%"));
    EXPECT_EQ(sys->statusline(2), "Loading\t3.00%");
    EXPECT_EQ(sys->taskpercent(), 30);   // a plain line keeps the percent
    EXPECT_FALSE(reportline(next, -1, "nowhere"));
    sys->endtask();
}

namespace {

// A clock that moves on 30 ms every time it is read, so that a load that
// never sleeps still sees its reports come due (and the action queue still
// runs one action per 50 ms slice).
uint32_t busyclock() { return fakeloop::tick += 30; }

} // namespace

TEST_F(ttasktest, ACancelClickStopsALoadInTheMiddle) {
    testfolder folder;
    const std::string name = folder.file("big.bin");
    folder.write("big.bin", std::string(16 << 20, 'x'));

    sys->begintask(3);
    reportlines().loader = 2;
    sys->setlinestyle(1);
    sys->setstatusline(0, "File\tbig.bin");
    sys->setstatusline(1, "Size\t16.77 MB");
    sys->updatetask("Loading", 0);
    pump();
    if (const char* shot = std::getenv("CORVANE_STATUS_SHOT")) driver.savepng(shot);
    int32_t x = 0;
    int32_t y = 0;
    cancelpoint(x, y);
    driver.press(x, y, 1);
    driver.release(x, y, 1);

    platformsettickcounter(busyclock);
    tstr8* buffer = str8new();
    std::string message;
    const bool loaded = loadfile(name, buffer, message);
    platformsettickcounter(fakeloop::readtick);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(message, "Task cancelled");
    EXPECT_EQ(buffer->len, 0);
    EXPECT_TRUE(sys->cancelflag());
    // The click is heard between two progress reports, before the first
    // one in the middle of the file: the line still shows the opening one.
    EXPECT_EQ(sys->statusline(2), "Loading\t100.00%");
    str8free(buffer);
    sys->endtask();
    EXPECT_EQ(window(), nullptr);
}

TEST_F(ttasktest, TheTitleBarShowsOnlyCloseAndCloseCancels) {
    sys->begintask(3);
    sys->updatetask("Working", 10);
    pump();
    const tbasichead* head = window()->head();
    ASSERT_NE(head, nullptr);
    for (const int32_t slot : {tbasichead::menubutton, tbasichead::minimisebutton, tbasichead::togglebutton})
        EXPECT_TRUE(head->buttonrect(slot).isempty()) << slot;
    const trect r = head->buttonrect(tbasichead::closebutton);
    ASSERT_FALSE(r.isempty());
    const int32_t x = head->bounds().left + (r.left + r.right) / 2;
    const int32_t y = head->bounds().top + (r.top + r.bottom) / 2;
    driver.press(x, y, 1);
    driver.release(x, y, 1);
    pump();
    EXPECT_TRUE(sys->taskcancelled());
    sys->endtask();
}

TEST_F(ttasktest, ClosingWhileATaskRunsAsksWhetherToStopIt) {
    int32_t asked = 0;
    bool answer = false;
    sys->stopquery = [&](tbasicsystem&) {
        ++asked;
        return answer;
    };
    // The program's own question is not the one asked while work runs, and
    // it is asked even when closing needs no confirmation.
    sys->closequery = [](tbasicsystem&) -> bool { ADD_FAILURE() << "close question during a task"; return true; };
    sys->confirmclose = false;
    sys->begintask(3);
    sys->updatetask("Working", 10);
    pump();

    // Continue: the task goes on and nothing closes; a later close asks again.
    driver.close();
    pump();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(sys->taskcancelled());
    EXPECT_FALSE(closerequested());

    // Stop: the task hears a cancel and the close waits for it to end.
    answer = true;
    driver.close();
    pump();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(sys->taskcancelled());
    EXPECT_TRUE(closerequested());
    schedulerpass();
    EXPECT_FALSE(quitposted());
    sys->endtask();
    schedulerpass();
    EXPECT_TRUE(quitposted());
}

TEST_F(ttasktest, ASignalToEndCancelsTheTaskWithoutAQuestion) {
    sys->stopquery = [](tbasicsystem&) -> bool { ADD_FAILURE() << "asked"; return false; };
    sys->begintask(3);
    sys->updatetask("Working", 10);
    pump();
    EXPECT_FALSE(sys->taskcancelled());
    platformraiseend(SIGTERM);
    EXPECT_TRUE(sys->pollcancel());
    EXPECT_TRUE(endrequested());
    EXPECT_TRUE(closerequested());
    sys->endtask();
    schedulerpass();
    EXPECT_TRUE(quitposted());
}
