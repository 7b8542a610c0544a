#include "loopfixture.h"

#include "fenncore/system/mainloop.h"
#include "fenncore/system/ttimerregistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// Each probe records the fake-clock times at which it was called.
struct probe {
    std::vector<uint32_t> calls;
};

void record(void* data) { static_cast<probe*>(data)->calls.push_back(fakeloop::tick); }

ttimercallback callbackof(probe& p) { return {record, &p}; }

void noop(void*) {}

using timers = loopfixture;

TEST_F(timers, RegistryHoldsTwoHundredAndReRegistrationTakesNoNewSlot) {
    static int owners[ttimerregistry::slotcount + 1];
    for (int i = 0; i < ttimerregistry::slotcount; ++i) {
        EXPECT_TRUE(registertimer(&owners[i], 100, {noop, nullptr})) << i;
    }
    EXPECT_EQ(timerregistry().usedcount(), ttimerregistry::slotcount);
    EXPECT_FALSE(registertimer(&owners[200], 100, {noop, nullptr}));

    // The same owner and callback only changes the interval, even when full.
    EXPECT_TRUE(registertimer(&owners[7], 250, {noop, nullptr}));
    EXPECT_EQ(timerregistry().usedcount(), ttimerregistry::slotcount);
    EXPECT_EQ(timerregistry().slot(7).interval, 250);
    EXPECT_TRUE(settimerinterval(&owners[7], 300, {noop, nullptr}));
    EXPECT_EQ(timerregistry().slot(7).interval, 300);

    // The same function with other data is another registration.
    int other = 0;
    EXPECT_FALSE(registertimer(&owners[7], 100, {noop, &other}));

    // A freed slot is the first one handed out again.
    EXPECT_TRUE(unregistertimer(&owners[3], {noop, nullptr}));
    EXPECT_FALSE(unregistertimer(&owners[3], {noop, nullptr}));
    EXPECT_TRUE(registertimer(&owners[200], 100, {noop, nullptr}));
    EXPECT_EQ(timerregistry().slot(3).owner, &owners[200]);
}

TEST_F(timers, EmptyCallbacksAndUnknownRegistrationsAreRefused) {
    int owner = 0;
    EXPECT_FALSE(registertimer(&owner, 100, {nullptr, &owner}));
    EXPECT_FALSE(settimerinterval(&owner, 100, {noop, nullptr}));
    EXPECT_FALSE(unregistertimer(&owner, {noop, nullptr}));
    EXPECT_EQ(timerregistry().usedcount(), 0);
}

// A new interval pulls the next call in when the old schedule lay further
// ahead; otherwise the schedule stands.
TEST(timerregistry, ChangingTheIntervalReschedulesOnlyWhenItShortensTheWait) {
    struct tcase {
        int64_t newinterval;
        int64_t expectednextdue;
    };
    const tcase cases[] = {
        {50, 1100},     // 900 ms left > 50: due at once
        {900, 2000},    // exactly the time left: stays
        {5000, 2000},   // longer: stays
        {0, 1100},      // switched off: nothing left to wait for
    };
    for (const tcase& c : cases) {
        ttimerregistry registry;
        int owner = 0;
        ASSERT_TRUE(registry.add(&owner, 1000, {noop, nullptr}, 1000));
        registry.scan(1000, nullptr);
        ASSERT_EQ(registry.slot(0).nextdue, 2000);
        ASSERT_TRUE(registry.add(&owner, c.newinterval, {noop, nullptr}, 1100));
        EXPECT_EQ(registry.slot(0).nextdue, c.expectednextdue) << c.newinterval;
        EXPECT_EQ(registry.slot(0).interval, c.newinterval);
    }
}

// A timer is first due when registered, then every interval, but only seen
// when the scan comes round: every max(30, smallest interval / 2) ms with the
// smallest capped at 100, or on every pass during the activity boost.
TEST_F(timers, CallTimesFollowTheIntervalAndTheScanSpacing) {
    struct tcase {
        int64_t interval;
        bool boosted;
        std::vector<uint32_t> expected;
    };
    const tcase cases[] = {
        {40, false, {1000, 1060, 1120, 1180, 1240, 1300}},  // scans 30 ms apart
        {40, true, {1000, 1040, 1080, 1120, 1160, 1200, 1240, 1280}},
        {250, false, {1000, 1250}},                         // scans 50 ms apart
        {0, false, {}},
        {-5, true, {}},
    };
    for (const tcase& c : cases) {
        timerregistry().clear();
        fakeloop::tick = 1000;
        beginloop();
        if (c.boosted) boost();
        probe p;
        ASSERT_TRUE(registertimer(&p, c.interval, callbackof(p)));
        passuntil(1300);
        EXPECT_EQ(p.calls, c.expected) << c.interval << (c.boosted ? " boosted" : "");
    }
}

struct throwing {
    int calls = 0;
};

void throwonce(void* data) {
    ++static_cast<throwing*>(data)->calls;
    throw std::runtime_error("timer failed");
}

TEST_F(timers, FailingCallbackIsSwallowedAndRunsAgainWhenDue) {
    throwing bad;
    probe after;
    ASSERT_TRUE(registertimer(&bad, 100, {throwonce, &bad}));
    ASSERT_TRUE(registertimer(&after, 100, callbackof(after)));

    EXPECT_NO_THROW(schedulerpass());
    EXPECT_EQ(bad.calls, 1);
    EXPECT_EQ(after.calls.size(), 1u);  // the failure did not cut the scan short
    EXPECT_FALSE(timerregistry().slot(0).running);

    passuntil(1099);
    EXPECT_EQ(bad.calls, 1);
    passuntil(1100);
    EXPECT_EQ(bad.calls, 2);
}

// A callback that runs a nested scheduler pass, as a modal loop does.
struct nesting {
    int depth = 0;
    int deepest = 0;
    int calls = 0;
};

void runnested(void* data) {
    auto* n = static_cast<nesting*>(data);
    ++n->calls;
    n->deepest = std::max(n->deepest, ++n->depth);
    // Only the outer call nests, so a broken guard shows as depth 2 rather
    // than as endless recursion.
    if (n->depth == 1) {
        for (int i = 0; i < 3; ++i) {
            fakeloop::tick += 10;
            schedulerpass();
        }
    }
    --n->depth;
}

TEST_F(timers, RunningMarkKeepsNestedPassesOutOfTheSameCallback) {
    nesting modal;
    probe other;
    ASSERT_TRUE(registertimer(&modal, 1, {runnested, &modal}));
    ASSERT_TRUE(registertimer(&other, 1, callbackof(other)));

    schedulerpass();
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(modal.deepest, 1);
    // The other timer kept its pace inside the nested loop, and the outer
    // scan then found it already served.
    EXPECT_EQ(other.calls, (std::vector<uint32_t>{1010}));
}

struct selfremoving {
    probe replacement;
    int slotduringcall = -1;
};

void removeself(void* data) {
    auto* s = static_cast<selfremoving*>(data);
    EXPECT_TRUE(unregistertimer(s, {removeself, s}));
    EXPECT_TRUE(registertimer(&s->replacement, 100, callbackof(s->replacement)));
    for (int i = 0; i < ttimerregistry::slotcount; ++i) {
        if (timerregistry().slot(i).owner == &s->replacement) s->slotduringcall = i;
    }
}

TEST_F(timers, CallbackThatRemovesItselfKeepsItsSlotUntilItReturns) {
    selfremoving s;
    ASSERT_TRUE(registertimer(&s, 100, {removeself, &s}));
    schedulerpass();
    EXPECT_EQ(s.slotduringcall, 1);  // slot 0 was still running
    EXPECT_TRUE(timerregistry().slot(0).isfree());
    EXPECT_EQ(timerregistry().usedcount(), 1);
}

void haltnow(void*) { halt(); }

TEST_F(timers, HaltingStopsTheCallbacksAtOnce) {
    int haltowner = 0;
    probe later;
    ASSERT_TRUE(registertimer(&haltowner, 10, {haltnow, nullptr}));
    ASSERT_TRUE(registertimer(&later, 10, callbackof(later)));
    schedulerpass();
    EXPECT_TRUE(halting());
    EXPECT_TRUE(later.calls.empty());  // halted by an earlier slot of the same scan
    passuntil(2000);
    EXPECT_TRUE(later.calls.empty());
}

} // namespace
