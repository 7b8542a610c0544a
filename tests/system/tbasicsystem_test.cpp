/*
 * Exercises tbasicsystem through the guifixture, which provides sys, its base window, the driver
 * and helpers such as pump, advance, schedulerpass and addwindow. Each test acts through public
 * system calls or driver events, then checks the outcome in driver state, system counters and the
 * request flags. Judging by the assertions, the fixture's host has a 400 x 300 client on a 1920 x
 * 1040 work area. The tests cover creation, the control registry, window stacking, the busy count
 * and close flow, failing hooks, placement and state, keeping windows on screen, timer passes and
 * popups.
 */
#include "guifixture.h"

#include "fenncore/system/callhook.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/tlivesystemtable.h"

#include <stdexcept>

using tsys = guifixture;

// The expected origin centres the host in the work area: left (1920 - 400) / 2 = 760 and top (1040
// - 300) / 2 = 370.
TEST_F(tsys, CreationSizesAndCentresTheHostAndJoinsTheLiveSystems) {
    EXPECT_TRUE(sys->created());
    EXPECT_TRUE(livesystems().contains(sys.get()));
    const tplatformrect b = driver.bounds();
    EXPECT_EQ(b.width, 400);
    EXPECT_EQ(b.height, 300);
    EXPECT_EQ(b.left, (1920 - 400) / 2);
    EXPECT_EQ(b.top, (1040 - 300) / 2);
    EXPECT_EQ(driver.caption(), "Corvane");
    EXPECT_TRUE(driver.acceptingfiles());
    // The base window was laid out to the whole client by the first paint.
    EXPECT_EQ(base->bounds(), (trect{0, 0, 399, 299}));
}

TEST_F(tsys, VersionTooHighAndMissingHostAreFatal) {
    tnulldriver other;
    // Construction errors are reported through the current platform driver, so a second driver is
    // installed to capture their text and title. The fixture's driver is put back before the test
    // ends.
    setplatformdriver(&other);
    tbasicsystem tooold(40030276, 100, 100, &other);
    EXPECT_FALSE(tooold.created());
    EXPECT_EQ(other.lasterrortext(), "Internal system version too low");
    EXPECT_EQ(other.lasterrortitle(), "Error!");
    EXPECT_TRUE(halting());
    // The other driver is still current, so its last error text now reads "Invalid host".
    tbasicsystem nohost(10020420, 100, 100, nullptr);
    EXPECT_FALSE(nohost.created());
    EXPECT_EQ(other.lasterrortext(), "Invalid host");
    setplatformdriver(&driver);
}

TEST_F(tsys, RegistryTakesLowestSlotAndCountFollowsTheHighestUsed) {
    std::vector<tbasiccontrol*> made;
    // The nine children take slots 1 to 9, with base in slot 0, so the count is 10.
    for (int i = 0; i < 9; ++i) made.push_back(new tbasiccontrol(base));
    EXPECT_EQ(sys->controlcount(), 10);   // base in slot 0
    // Slot 5 lies below the highest used slot, so the count stays 10. Base keeps the child entry,
    // now null, at index 4, because slots 1 to 9 are children 0 to 8.
    sys->unregistercontrol(5, true);
    EXPECT_EQ(sys->controlcount(), 10);
    EXPECT_FALSE(sys->isregistered(5));
    EXPECT_EQ(base->childcount(), 9);     // the entry stays, freed in place
    EXPECT_EQ(base->child(4), nullptr);
    // The new control takes the lowest free slot and fills the null child entry instead of being
    // appended.
    auto* again = new tbasiccontrol(base);
    EXPECT_EQ(again->slot, 5);
    EXPECT_EQ(base->child(4), again);     // the freed entry is reused
    // Freeing the highest slot lowers the count to 9. Slots -1 and 1000 are out of range, so those
    // calls change nothing.
    sys->unregistercontrol(9, true);
    EXPECT_EQ(sys->controlcount(), 9);
    sys->unregistercontrol(-1, true);
    sys->unregistercontrol(1000, true);
    EXPECT_EQ(sys->controlat(1000), nullptr);
    EXPECT_EQ(sys->controlat(9), nullptr);
}

TEST_F(tsys, ThousandAndFirstControlReportsGuiAtCapacity) {
    // The loop starts at 1 because base already holds a slot, so it leaves the registry full.
    for (int i = 1; i < tbasicsystem::maxcontrols; ++i) ASSERT_FALSE((new tbasiccontrol(base))->failed());
    const int32_t boxes = driver.errorboxes();
    // A control past capacity is still constructed but reports failed(). It raises one error box
    // and is not added to base's children.
    auto* extra = new tbasiccontrol(base);
    EXPECT_TRUE(extra->failed());
    EXPECT_EQ(tbasiccontrol::lastcreateerror(), "GUI at capacity");
    EXPECT_EQ(driver.errorboxes(), boxes + 1);
    EXPECT_EQ(base->childcount(), tbasicsystem::maxcontrols - 1);
    delete extra;
    EXPECT_EQ(sys->controlcount(), tbasicsystem::maxcontrols);

    // A control with no system fails too, and its error names the class.
    auto* orphan = new tbasiccontrol(static_cast<tbasicsystem*>(nullptr));
    EXPECT_TRUE(orphan->failed());
    EXPECT_EQ(tbasiccontrol::lastcreateerror(), "GUI not set for \"tbasiccontrol\"");
    delete orphan;
}

namespace {
// Serials recorded in the order the logged destructors run; each test that reads it clears it
// first.
std::vector<int32_t> freed;
struct logged : tbasiccontrol {
    using tbasiccontrol::tbasiccontrol;
    ~logged() override { freed.push_back(serial); }
};
} // namespace

TEST_F(tsys, FreeingAWindowFreesItsSubtreeLastAddedFirst) {
    freed.clear();
    const int64_t before = tbasiccontrol::livecount();
    auto* window = new logged(sys.get());
    window->setlayer(layerwindow);
    auto* a = new logged(window);
    auto* b = new logged(window);
    auto* a1 = new logged(a);
    // The window comes first: its ~logged body runs before the base destructor frees the subtree.
    // Children follow last-added first, b before a, and a1 goes after its parent a.
    const std::vector<int32_t> expected{window->serial, b->serial, a->serial, a1->serial};
    const int32_t slots[] = {window->slot, a->slot, b->slot, a1->slot};
    EXPECT_EQ(sys->stackcount(), 2);
    delete window;
    EXPECT_EQ(freed, expected);
    // The whole subtree leaves the registry, the window leaves the stack and owned set, and the
    // live count returns to its earlier value.
    for (int32_t s : slots) EXPECT_FALSE(sys->isregistered(s));
    EXPECT_EQ(sys->stackcount(), 1);
    EXPECT_FALSE(sys->owned().contains(slots[0]));
    EXPECT_EQ(tbasiccontrol::livecount(), before);
}

TEST_F(tsys, RestackOrdersByLayerAndHonoursTheModes) {
    auto* f1 = addwindow(2, {10, 10, 100, 100});
    auto* f2 = addwindow(2, {20, 20, 120, 120});
    auto* top = addwindow(3, {30, 30, 130, 130});
    auto* modal = addwindow(4, {40, 40, 140, 140});
    auto order = [&] {
        std::vector<int32_t> v;
        for (int32_t p = 0; p < sys->stackcount(); ++p) v.push_back(sys->stackentry(p));
        return v;
    };
    // Base comes first, then windows by rising layer, with insertion order inside a layer.
    EXPECT_EQ(order(), (std::vector<int32_t>{base->slot, f1->slot, f2->slot, top->slot, modal->slot}));
    // bringtofront raises f1 only within layer 2, so it stays below top and modal.
    sys->bringtofront(f1);
    EXPECT_EQ(order(), (std::vector<int32_t>{base->slot, f2->slot, f1->slot, top->slot, modal->slot}));
    // The 'b' mode sends f1 to the bottom of its layer.
    sys->restack(f1, 'b');
    EXPECT_EQ(order(), (std::vector<int32_t>{base->slot, f1->slot, f2->slot, top->slot, modal->slot}));
    sys->insertwindow(f1);   // already placed: nothing moves
    EXPECT_EQ(order(), (std::vector<int32_t>{base->slot, f1->slot, f2->slot, top->slot, modal->slot}));
    f2->setlayer(layerabove);         // a new layer keeps its old relative place
    EXPECT_EQ(order(), (std::vector<int32_t>{base->slot, f1->slot, f2->slot, top->slot, modal->slot}));
    // Once on layerabove, f2 comes to the front above top but still below modal.
    sys->bringtofront(f2);
    EXPECT_EQ(order(), (std::vector<int32_t>{base->slot, f1->slot, top->slot, f2->slot, modal->slot}));
    // Moving modal to layercontrol takes it off the stack, so the count drops from 5 to 4.
    modal->setlayer(layercontrol);
    EXPECT_EQ(sys->stackcount(), 4);
}

TEST_F(tsys, StackKeepsItsFirst255Windows) {
    // Of 300 requests, the stack keeps only maxstack entries, and base stays at entry 0.
    for (int i = 0; i < 300; ++i) addwindow(2, {0, 0, 50, 50});
    EXPECT_EQ(sys->stackcount(), tbasicsystem::maxstack);
    EXPECT_EQ(sys->stackentry(0), base->slot);
}

TEST_F(tsys, BusyCountHoldsTheCloseUntilItFalls) {
    // While the busy count is 1, the close is recorded but a scheduler pass posts no quit. The
    // quit is posted only on a pass after the count falls to 0.
    sys->beginbusy();
    sys->closeprompt();
    EXPECT_TRUE(closerequested());
    schedulerpass();
    EXPECT_FALSE(quitposted());
    sys->endbusy();
    sys->endbusy();   // never below 0
    EXPECT_EQ(sys->busycount(), 0);
    schedulerpass();
    EXPECT_TRUE(quitposted());
}

TEST_F(tsys, ClosePromptAsksOnlyWhenConfirmationIsWanted) {
    int asked = 0;
    // The first question answers no, since asked is 1 and 1 > 1 is false. Every later one answers
    // yes.
    sys->closequery = [&](tbasicsystem&) { return ++asked > 1; };
    sys->confirmclose = true;
    sys->closeprompt();   // answered no
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(closerequested());
    // A refused question leaves no prompt open, so the next close can ask again.
    EXPECT_FALSE(sys->promptopen());
    driver.close();       // the host's close message leads to the prompt too
    pump();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(closerequested());
    sys->closeprompt();   // once confirmed, nothing more is asked
    EXPECT_EQ(asked, 2);
}

TEST_F(tsys, CallSafelySwallowsFailuresAndRestoresTheBusyCount) {
    // The thrown int is caught inside callsafely, and the busy count is back at 0 afterwards.
    sys->callsafely(base, [](tbasiccontrol*, void*) { throw 1; }, nullptr);
    EXPECT_EQ(sys->busycount(), 0);
    int32_t seen = 0;
    sys->callsafely(base, [](tbasiccontrol*, void* data) { *static_cast<int32_t*>(data) = 7; }, &seen);
    EXPECT_EQ(seen, 7);
}

// The system's own hooks belong to no control. One that throws is reported
// and the system goes on as if it had answered no.
TEST_F(tsys, FailingSystemHooksAreReportedAndTheSystemGoesOn) {
    // Taking any arguments lets one throwing lambda stand in for closequery, stopquery and
    // onsystemcommand.
    const auto fail = [](auto&&...) -> bool { throw std::runtime_error("broken hook"); };
    int32_t ticks = 0;
    bool handled = true;
    struct tcase {
        const char* hook;
        std::function<void()> run;      // sets the failing hook and has it called
        std::function<void()> wenton;   // what shows the system went on
    };
    const tcase cases[] = {
        {"tick hook",
         [&] {
             // The hook counts before it throws. A count of 2 after the next pass shows the
             // failure did not remove it.
             sys->tickhook = [&](tbasicsystem&) {
                 ++ticks;
                 throw std::runtime_error("broken tick");
             };
             sys->timerpass();
         },
         [&] {
             sys->timerpass();
             EXPECT_EQ(ticks, 2) << "the next pass ticks again";
             sys->tickhook = nullptr;
         }},
        {"close question",
         [&] {
             sys->confirmclose = true;
             sys->closequery = fail;
             sys->closeprompt();
         },
         [&] {
             EXPECT_FALSE(closerequested());
             EXPECT_FALSE(sys->promptopen()) << "the question can be asked again";
         }},
        {"stop question",
         [&] {
             // A task must be running for the stop question to be asked; the failing hook then
             // acts as a no.
             sys->begintask(1);
             sys->updatetask("Working", 10);
             sys->stopquery = fail;
             sys->closeprompt();
         },
         [&] {
             EXPECT_FALSE(sys->taskcancelled());
             EXPECT_FALSE(closerequested());
             sys->endtask();
         }},
        {"system command hook",
         [&] {
             sys->onsystemcommand = fail;
             // handled starts true, so a false result shows the failing hook made systemcommand
             // answer no.
             handled = sys->systemcommand("sys:nothing");
         },
         [&] { EXPECT_FALSE(handled); }},
        {"safe call", [&] { sys->callsafely(base, [](tbasiccontrol*, void*) { throw 1; }, nullptr); },
         [&] { EXPECT_EQ(sys->busycount(), 0); }},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.hook);
        const int64_t before = hookfailures();
        c.run();
        // Each case must add exactly one reported failure.
        EXPECT_EQ(hookfailures(), before + 1);
        c.wenton();
    }
}

TEST_F(tsys, PlacementCommandsUseTheWorkArea) {
    struct tcase {
        const char* command;
        tplatformrect expected;
    };
    // In the 1040-row work area the halves are 520 rows each; in the 1920-column area they are 960
    // columns each. "POSITION.B" shows that case does not matter.
    const tcase cases[] = {{"position.t", {0, 0, 1920, 520}},
                           {"POSITION.B", {0, 520, 1920, 520}},
                           {"position.l", {0, 0, 960, 1040}},
                           {"position.r", {960, 0, 960, 1040}}};
    for (const tcase& c : cases) {
        sys->positioncommand(c.command);
        const tplatformrect b = driver.bounds();
        EXPECT_EQ(b.left, c.expected.left) << c.command;
        EXPECT_EQ(b.top, c.expected.top) << c.command;
        EXPECT_EQ(b.width, c.expected.width) << c.command;
        EXPECT_EQ(b.height, c.expected.height) << c.command;
    }
    // The lt command does not place the host; it sets lockposition in the system variables.
    sys->positioncommand("position.lt");
    EXPECT_TRUE(sysvars()->getb("lockposition"));
}

TEST_F(tsys, StateRequestsApplyOnTheNextTimerPass) {
    // The clamped state is stored at once, but the host is maximised only when the next timer pass
    // applies it.
    sys->requeststate(7);   // clamped to maximised
    EXPECT_EQ(sys->windowstate(), 2);
    EXPECT_FALSE(sys->ismaximised());
    sys->timerpass();
    EXPECT_TRUE(sys->ismaximised());
    sys->togglemaximise(false);
    sys->timerpass();
    EXPECT_TRUE(sys->isnormal());
    EXPECT_EQ(sys->windowstate(), 0);
}

TEST_F(tsys, SetPositionKeepsTheHostWithinMinimumAndScreen) {
    // The left edge 5 is kept, while the size comes out 1920 wide, the screen width, and 32 high.
    sys->setposition(5, 6, 2, 5000);
    const tplatformrect b = driver.bounds();
    EXPECT_EQ(b.left, 5);
    EXPECT_EQ(b.height, 32);
    EXPECT_EQ(b.width, 1920);
}

TEST_F(tsys, KeepOnScreenPullsFloatingWindowsBackIntoTheClient) {
    // The window is 100 wide and lies wholly left of the client, with its top at 280 of 300 rows.
    // Afterwards its width is unchanged and at most row 250 is its top, so 50 rows show.
    auto* w = addwindow(2, {-500, 280, -400, 380});
    w->setmargin(2);
    sys->keeponscreen();
    const trect b = w->bounds();
    EXPECT_EQ(b.right - b.left, 100);
    EXPECT_GE(b.right, 2 + 48 - 1);    // at least f + 48 pixels stay visible
    EXPECT_LE(b.top, 300 - 50);
}

TEST_F(tsys, KeepOnScreenLetsOnlyTitledWindowsRiseTheirFrameAboveTheTop) {
    auto* plain = addwindow(2, {50, -150, 149, 49});
    auto* titled = addwindow(2, {200, -150, 299, 49});
    plain->setmargin(2);
    titled->setmargin(2);
    // With a title of 20 and margin 2, the top moves from -150 to -2 and the height of 200 is
    // kept.
    titled->title = 20;
    sys->keeponscreen();
    EXPECT_EQ(plain->bounds().top, -150);    // 50 rows still show, at least f + 48
    EXPECT_EQ(titled->bounds().top, -2);     // its title bar must stay reachable
    EXPECT_EQ(titled->bounds().height(), 200);
}

TEST_F(tsys, TimerPassBlinksResetsReloadedPointersAndLeavesAnIdleWindowAlone) {
    pump();
    const int64_t full = sys->fullpaints;
    const int64_t partial = sys->partialpaints;
    const bool phase = tbasicsystem::blinkphase();
    // 700 ms of timer passes flips the blink phase.
    advance(700);
    pump();
    EXPECT_NE(tbasicsystem::blinkphase(), phase);
    driver.setpointershape(tplatformpointer::hand);
    // After pointersreloaded, eight 250 ms passes must restore the arrow shape over the hand set
    // just before.
    tbasicsystem::pointersreloaded();
    for (int i = 0; i < 8; ++i) {
        advance(250);
        pump();
    }
    EXPECT_EQ(driver.pointershape(), tplatformpointer::arrow);
    // Nothing changed on screen, so two seconds of housekeeping paint nothing.
    EXPECT_EQ(sys->fullpaints, full);
    EXPECT_EQ(sys->partialpaints, partial);
}

TEST_F(tsys, PopupFitsTheClientAndTriesTheRowAboveThePointer) {
    // A popup 100 high at pointer row 280 would overrun the 300-row client (280 + 100 > 300). So
    // it is tried at the row above, top 180.
    auto* menu = addwindow(4, {0, 0, 40, 40});
    menu->setvisible(false);
    driver.move(200, 280);
    pump();
    // The modal run ends at once: the window is not the active one after
    // escape; a scripted Escape closes it.
    driver.key(pkescape);
    // The queued Escape ends the modal run, so popup returns false and leaves the menu hidden with
    // both counts back at 0.
    EXPECT_FALSE(sys->popup(menu, nullptr, false, 100, 120, nullptr));
    const trect b = menu->bounds();
    EXPECT_EQ(b.top, 280 - 100);   // the row above the pointer
    EXPECT_EQ(b.left, 200);
    EXPECT_EQ(b.width(), 120);
    EXPECT_TRUE(menu->closeonescape);
    EXPECT_FALSE(menu->visible());
    EXPECT_EQ(sys->modaldepth(), 0);
    EXPECT_EQ(sys->busycount(), 0);
}
