#include "loopfixture.h"

#include "fenncore/platform/tnulldriver.h"
#include "fenncore/system/callhook.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/tlivesystem.h"
#include "fenncore/system/tlivesystemtable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Records the x of every event that reaches the window system. Handling an
// event costs `cost` ms of fake time, so a flood of events eats into the
// pump's budget.
struct eventlog {
    std::vector<int32_t> seen;
    uint32_t cost = 0;
};

void logevent(const tplatformevent& event, void* data) {
    auto* log = static_cast<eventlog*>(data);
    log->seen.push_back(event.x);
    fakeloop::tick += log->cost;
}

void throwingdispatch(const tplatformevent&, void*) { throw std::runtime_error("bad event"); }

class fakesystem : public tlivesystem {
public:
    int32_t busy = 0;
    int32_t busycount() const override { return busy; }
};

struct counter {
    int calls = 0;
};

void count(void* data) { ++static_cast<counter*>(data)->calls; }

class mainloopfixture : public loopfixture {
protected:
    tnulldriver driver;
    eventlog log;

    void usedriver() {
        setplatformdriver(&driver);
        seteventdispatcher(logevent, &log);
    }
};

TEST_F(mainloopfixture, PumpWithoutDriverAnswersAtOnceWithoutIdling) {
    EXPECT_FALSE(pumpmessages());
    boost();
    EXPECT_FALSE(pumpmessages());
    EXPECT_TRUE(fakeloop::sleeps.empty());
    EXPECT_EQ(fakeloop::tick, 1000u);
}

// Work that yields through the pump gets straight back to its work; only
// the loops that wait for the user idle, for a shorter slice while boosted.
TEST_F(mainloopfixture, ThePumpNeverIdlesOnlyTheWaitingLoopsDo) {
    usedriver();
    EXPECT_FALSE(pumpmessages());
    driver.move(7, 0);
    EXPECT_TRUE(pumpmessages());
    EXPECT_EQ(log.seen, std::vector<int32_t>{7});
    EXPECT_TRUE(fakeloop::sleeps.empty());

    loopidle();
    boost();
    EXPECT_FALSE(pumpmessages());
    loopidle();
    EXPECT_EQ(fakeloop::sleeps, (std::vector<int32_t>{16, 1}));
}

TEST_F(mainloopfixture, FloodOfEventsIsCutAfterFiveMilliseconds) {
    usedriver();
    log.cost = 1;
    for (int32_t i = 0; i < 100; ++i) driver.move(i, 0);

    EXPECT_TRUE(pumpmessages());
    EXPECT_EQ(log.seen, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(driver.pending(), 95u);
    EXPECT_TRUE(fakeloop::sleeps.empty());

    // The rest waits for the next pumps, in order.
    while (pumpmessages()) {
    }
    EXPECT_EQ(log.seen.size(), 100u);
    EXPECT_EQ(log.seen.back(), 99);
}

TEST_F(mainloopfixture, QuitEventEndsTheRunInsteadOfBeingDispatched) {
    usedriver();
    driver.move(1, 0);
    driver.postquit();
    driver.move(3, 0);
    ASSERT_TRUE(isrunning());
    EXPECT_TRUE(pumpmessages());
    EXPECT_FALSE(isrunning());
    EXPECT_EQ(log.seen, std::vector<int32_t>{1});
}

TEST_F(mainloopfixture, EventsWithoutDispatcherOrWithAFailingOneAreDropped) {
    usedriver();
    seteventdispatcher(nullptr, nullptr);
    driver.expose();
    EXPECT_TRUE(pumpmessages());
    seteventdispatcher(throwingdispatch, nullptr);
    driver.expose();
    driver.expose();
    EXPECT_NO_THROW(EXPECT_TRUE(pumpmessages()));
    EXPECT_EQ(driver.pending(), 0u);
}

TEST(livesystemtable, TableHoldsFortySystemsOnceEach) {
    tlivesystemtable table;
    fakesystem systems[tlivesystemtable::slotcount + 1];
    for (fakesystem& s : systems) s.busy = 1;
    for (int i = 0; i < tlivesystemtable::slotcount; ++i) ASSERT_TRUE(table.add(&systems[i]));
    EXPECT_TRUE(table.add(&systems[5]));  // already in: no second slot needed
    EXPECT_FALSE(table.add(&systems[40]));
    EXPECT_EQ(table.busytotal(), 40);

    table.remove(&systems[5]);
    EXPECT_FALSE(table.contains(&systems[5]));
    EXPECT_EQ(table.at(5), nullptr);
    EXPECT_TRUE(table.add(&systems[40]));
    EXPECT_EQ(table.at(5), &systems[40]);

    // Message boxes add to the total; closing more than were opened does
    // not push it below the systems' own counts.
    table.beginmessagebox();
    EXPECT_EQ(table.busytotal(), 41);
    table.endmessagebox();
    table.endmessagebox();
    EXPECT_EQ(table.busytotal(), 40);
}

// The window system keeps its timer running during a close request while a
// dialog is open; the quit goes out at the first pass after it closes.
TEST_F(mainloopfixture, CloseWaitsForTheBusyTotalToReachZero) {
    usedriver();
    fakesystem system;
    ASSERT_TRUE(livesystems().add(&system));
    counter systemtimer;
    ASSERT_TRUE(registertimer(&system, 1, {count, &systemtimer}));

    system.busy = 1;
    requestclose();
    for (int i = 0; i < 5; ++i) {
        schedulerpass();
        fakeloop::tick += 30;
    }
    EXPECT_EQ(systemtimer.calls, 5);
    EXPECT_FALSE(quitposted());
    EXPECT_EQ(driver.pending(), 0u);

    // A message box counts as busy as well.
    system.busy = 0;
    livesystems().beginmessagebox();
    schedulerpass();
    EXPECT_FALSE(quitposted());
    livesystems().endmessagebox();

    fakeloop::tick += 30;
    const int before = systemtimer.calls;
    schedulerpass();
    EXPECT_TRUE(quitposted());
    EXPECT_EQ(driver.pending(), 1u);  // the quit event
    EXPECT_EQ(systemtimer.calls, before);  // the posting pass runs nothing else

    // Scheduling has stopped; the quit is posted once.
    fakeloop::tick += 30;
    schedulerpass();
    EXPECT_EQ(systemtimer.calls, before);
    EXPECT_EQ(driver.pending(), 1u);

    EXPECT_TRUE(isrunning());
    pumpmessages();
    EXPECT_FALSE(isrunning());
    livesystems().remove(&system);
}

TEST_F(mainloopfixture, CloseWithoutDriverEndsTheRunDirectly) {
    requestclose();
    schedulerpass();
    EXPECT_TRUE(quitposted());
    EXPECT_FALSE(isrunning());
}

struct hookcounts {
    std::vector<uint32_t> appwindow;
    std::vector<uint32_t> priority;
    std::vector<uint32_t> pointersize;
};
hookcounts hooktimes;

TEST_F(mainloopfixture, PeriodicChecksKeepTheirOwnDeadlines) {
    hooktimes = {};
    tschedulerhooks hooks;
    hooks.appwindow = [] { hooktimes.appwindow.push_back(fakeloop::tick); };
    hooks.priority = [] { hooktimes.priority.push_back(fakeloop::tick); };
    hooks.pointersize = [] {
        hooktimes.pointersize.push_back(fakeloop::tick);
        throw std::runtime_error("pointer theme unreadable");
    };
    setschedulerhooks(hooks);
    for (; fakeloop::tick <= 11000; fakeloop::tick += 10) EXPECT_NO_THROW(schedulerpass());

    EXPECT_EQ(hooktimes.appwindow.size(), 51u);  // every 200 ms from the start
    EXPECT_EQ(hooktimes.priority, (std::vector<uint32_t>{1000, 6000, 11000}));
    EXPECT_EQ(hooktimes.pointersize, (std::vector<uint32_t>{6000, 11000}));  // first one 5 s in
}

// The program's side of a whole run: the host's program object hooks a
// timer that asks to close after three ticks.
struct program {
    bool createok = true;
    bool created = false;
    bool shown = false;
    bool destroyed = false;
    bool haltedatdestroy = false;
    int ticks = 0;
};

void programtick(void* data) {
    auto* p = static_cast<program*>(data);
    if (++p->ticks == 3) requestclose();
}

tmainloophost hostfor(program& p) {
    tmainloophost host;
    host.create = [](void* data) {
        auto* prog = static_cast<program*>(data);
        prog->created = true;
        return prog->createok && registertimer(prog, 50, {programtick, prog});
    };
    host.show = [](void* data) { static_cast<program*>(data)->shown = true; };
    host.destroy = [](void* data) {
        auto* prog = static_cast<program*>(data);
        prog->destroyed = true;
        prog->haltedatdestroy = halting();
    };
    host.data = &p;
    return host;
}

TEST_F(mainloopfixture, MainLoopRunsUntilTheCloseRequestAndFreesTheHost) {
    for (bool withdriver : {true, false}) {
        timerregistry().clear();
        fakeloop::sleeps.clear();
        if (withdriver) {
            usedriver();
            driver.move(1, 0);
        } else {
            setplatformdriver(nullptr);
        }
        program p;
        EXPECT_TRUE(mainloop(hostfor(p)));
        EXPECT_TRUE(p.created && p.shown && p.destroyed) << withdriver;
        EXPECT_TRUE(p.haltedatdestroy);
        EXPECT_EQ(p.ticks, 3);
        EXPECT_FALSE(isrunning());
        // The idle loop slept between ticks instead of spinning.
        EXPECT_FALSE(fakeloop::sleeps.empty());
    }
    // The quit the driver carried ended the first run and was not dispatched.
    EXPECT_EQ(log.seen, std::vector<int32_t>{1});
    EXPECT_EQ(driver.pending(), 0u);
}

TEST_F(mainloopfixture, FailedHostCreationSkipsTheLoopButStillFreesTheHost) {
    program p;
    p.createok = false;
    EXPECT_FALSE(mainloop(hostfor(p)));
    EXPECT_TRUE(p.destroyed);
    EXPECT_FALSE(p.shown);
    EXPECT_TRUE(halting());
    EXPECT_TRUE(fakeloop::sleeps.empty());

    tmainloophost nothing;
    EXPECT_FALSE(mainloop(nothing));
}

// The loop's own hooks and the timer callbacks belong to other layers. Each
// failure of one is reported, and the loop goes on around it: a healthy
// timer keeps its pace.
int32_t failedcalls = 0;
[[noreturn]] void failhook() {
    ++failedcalls;
    throw std::runtime_error("hook failed");
}
void failtimer(void*) { failhook(); }
bool failpump() { failhook(); }

TEST_F(mainloopfixture, FailingLoopHooksAreReportedAndTheLoopGoesOn) {
    struct trestorepump {
        ~trestorepump() { setmessagepump(nullptr); }
    } restore;
    struct tcase {
        const char* hook;
        void (*install)();
    };
    static int failingowner = 0;
    const tcase cases[] = {
        {"timer callback", [] { registertimer(&failingowner, 100, {failtimer, nullptr}); }},
        {"application window hook", [] { setschedulerhooks({failhook, nullptr, nullptr}); }},
        {"priority hook", [] { setschedulerhooks({nullptr, failhook, nullptr}); }},
        {"pointer size hook", [] { setschedulerhooks({nullptr, nullptr, failhook}); }},
        {"message pump", [] { setmessagepump(failpump); }},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.hook);
        timerregistry().clear();
        setschedulerhooks({});
        setmessagepump(nullptr);
        beginloop();
        counter healthy;
        ASSERT_TRUE(registertimer(&healthy, 100, {count, &healthy}));
        c.install();
        failedcalls = 0;
        const int64_t before = hookfailures();
        // Six seconds: long enough for the pointer check's first turn.
        for (int i = 0; i < 600; ++i, fakeloop::tick += 10) {
            pumpmessages();
            schedulerpass();
        }
        EXPECT_GT(failedcalls, 0);
        EXPECT_EQ(hookfailures() - before, failedcalls);
        EXPECT_GE(healthy.calls, 55);
    }
}

// The host's hooks are the program's: a create that throws ends the start
// as a refused one does, and a show or destroy that throws is reported
// while the run goes on to its end.
TEST_F(mainloopfixture, FailingHostHooksAreReportedAndTheRunGoesOn) {
    struct tcase {
        const char* hook;
        void (*breakhost)(tmainloophost& host);
        bool started;
    };
    const tcase cases[] = {
        {"create", [](tmainloophost& h) { h.create = [](void*) -> bool { throw std::runtime_error("no window"); }; },
         false},
        {"show", [](tmainloophost& h) { h.show = [](void*) { throw std::runtime_error("no screen"); }; }, true},
        {"destroy", [](tmainloophost& h) { h.destroy = [](void*) { throw std::runtime_error("gone"); }; }, true},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.hook);
        timerregistry().clear();
        program p;
        tmainloophost host = hostfor(p);
        c.breakhost(host);
        const int64_t before = hookfailures();
        EXPECT_EQ(mainloop(host), c.started);
        EXPECT_EQ(hookfailures(), before + 1);
        EXPECT_EQ(p.ticks, c.started ? 3 : 0);
        EXPECT_TRUE(halting());
    }
}

} // namespace
