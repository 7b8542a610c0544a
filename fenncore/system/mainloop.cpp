/*
 * Drives the single-threaded main loop. The file-scoped `loop` holds the run flags and the next
 * deadlines. mainloop alternates pumping platform events with scheduler passes. Once a close is
 * requested and nothing is busy, a pass posts the quit; otherwise it runs due timer scans and the
 * three hook checks. The built-in pump polls the driver and hands events to the installed
 * dispatcher, while setters let tests and hosts replace the pump, the sleeper and the hooks.
 * beginloop has to run before schedulerpass, because it clears the flags and sets every deadline
 * from the current clock.
 */
#include "mainloop.h"

#include "fenncore/platform/platformclock.h"
#include "fenncore/platform/platformsignals.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/callhook.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tlivesystemtable.h"

#include <algorithm>

namespace {

// Every deadline is an msclock value; boostuntil 0 means no boost has been asked for since the
// reset.
struct tloopstate {
    bool running = false;
    bool scheduling = false;
    bool closerequested = false;
    bool endrequested = false;
    bool quitposted = false;
    bool halting = false;
    bool applyingsettings = false;
    int64_t boostuntil = 0;
    int64_t nextscan = 0;
    int64_t nextappwindowcheck = 0;
    int64_t nextprioritycheck = 0;
    int64_t nextpointercheck = 0;
};

tloopstate loop;
tschedulerhooks hooks;
tmessagepump pumpoverride = nullptr;
tloopsleeper sleeper = nullptr;
teventdispatch dispatcher = nullptr;
void* dispatcherdata = nullptr;

void idle(int64_t ms) {
    if (sleeper != nullptr) {
        sleeper(static_cast<int32_t>(ms));
    } else {
        platformsleep(static_cast<int32_t>(ms));
    }
}

// Polls until the driver has nothing left, a quit arrives, or pumpbudget (5 ms) of mmclock time
// has passed; events left over wait for the next call. The result tells mainloop whether it may
// skip idling.
bool builtinpump(tplatformdriver& driver) {
    const int64_t start = mmclock();
    bool handled = false;
    for (;;) {
        tplatformevent event;
        if (!driver.pollevent(event)) break;
        handled = true;
        // The quit is never dispatched: clearing running ends mainloop's while loop after the
        // current scheduler pass.
        if (event.kind == tplatformeventkind::quit) {
            loop.running = false;
            break;
        }
        if (dispatcher != nullptr) {
            try {
                dispatcher(event, dispatcherdata);
            } catch (...) {
                // The dispatcher swallows its own failures; this is the last
                // line that keeps one bad event from ending the program.
            }
        }
        if (mmclock() - start >= pumpbudget) break;
    }
    return handled;
}

// quitposted stops schedulerpass from posting a second quit, and clearing scheduling stops timer
// scans while the quit is on its way.
void postquit() {
    loop.quitposted = true;
    loop.scheduling = false;
    if (tplatformdriver* driver = platformdriver()) {
        driver->postquit();
    } else {
        // Without a driver the quit cannot travel as an event; ending the
        // loop directly is what its arrival would have done.
        loop.running = false;
    }
}

void scantimers(int64_t now) {
    if (now >= loop.nextprioritycheck) {
        loop.nextprioritycheck = now + prioritycheckinterval;
        callhook("the priority hook", hooks.priority);
    }
    const int64_t smallest = timerregistry().scan(now, halting);
    // Unboosted, the next scan comes at half the smallest interval reported, but never sooner than
    // minscanspacing. For example, 100 gives now + 50 and 40 gives now + 30. Boosted, it comes on
    // the next millisecond.
    loop.nextscan = boosted() ? now + 1 : now + std::max(minscanspacing, smallest / 2);
}

} // namespace

void beginloop() {
    const int64_t now = msclock();
    // Resetting the whole state lets a second mainloop run or a test start fresh. The pointer
    // check is set a full interval ahead, so the first one waits 5000 ms.
    loop = {};
    loop.running = true;
    loop.scheduling = true;
    loop.nextscan = now;
    loop.nextappwindowcheck = now;
    loop.nextprioritycheck = now;
    loop.nextpointercheck = now + pointercheckinterval;
}

bool mainloop(const tmainloophost& host) {
    beginloop();
    // The host's hooks are the program's; a failing create ends the start as
    // a refused one does.
    const bool created = callhookfor("the host's create hook", false, host.create, host.data);
    // Show runs only after a successful create, and the loop never starts without one; destroy
    // below runs in either case.
    if (created) callhook("the host's show hook", host.show, host.data);
    while (created && loop.running) {
        // Only this loop and the modal ones idle; the pump itself never
        // does, so work that yields through it does not sleep.
        if (!pumpmessages()) loopidle();
        schedulerpass();
    }
    // Cleared here as well, so isrunning is false after a refused create too.
    loop.running = false;
    // Halting first means any scheduler pass reached during destroy returns without running
    // timers.
    halt();
    callhook("the host's destroy hook", host.destroy, host.data);
    return created;
}

void schedulerpass() {
    // Called for its side effect: a pending platform end signal becomes requestend, which sets the
    // close flag tested next.
    endrequested();
    // The pass returns after posting, so no timers or hooks run in the pass that posts the quit.
    if (loop.closerequested && !loop.quitposted && livesystems().busytotal() <= 0) {
        postquit();
        return;
    }
    if (!loop.scheduling || loop.halting || !loop.running) return;

    const int64_t now = msclock();
    if (now >= loop.nextappwindowcheck) {
        loop.nextappwindowcheck = now + appwindowcheckinterval;
        callhook("the application window hook", hooks.appwindow);
    }
    if (now >= loop.nextscan) scantimers(now);
    if (now >= loop.nextpointercheck && !loop.halting) {
        loop.nextpointercheck = now + pointercheckinterval;
        callhook("the pointer size hook", hooks.pointersize);
    }
}

bool pumpmessages() {
    // While an override is set, neither the driver nor the dispatcher is used by this loop.
    if (pumpoverride != nullptr) return callhookfor("the message pump", false, pumpoverride);
    tplatformdriver* driver = platformdriver();
    if (driver == nullptr) return false;
    return builtinpump(*driver);
}

// 1 ms while boosted, 16 ms otherwise.
void loopidle() { idle(boosted() ? boostedidle : normalidle); }

void seteventdispatcher(teventdispatch dispatch, void* data) {
    dispatcher = dispatch;
    dispatcherdata = data;
}

void setmessagepump(tmessagepump pump) { pumpoverride = pump; }

void setloopsleeper(tloopsleeper replacement) { sleeper = replacement; }

void setschedulerhooks(const tschedulerhooks& replacement) { hooks = replacement; }

const tschedulerhooks& schedulerhooks() { return hooks; }

// Each call moves the end of the boost to 5000 ms from now; calls do not add up.
void boost() { loop.boostuntil = msclock() + boostduration; }

int64_t boostuntil() { return loop.boostuntil; }

bool boosted() { return msclock() < loop.boostuntil; }

void requestclose() { loop.closerequested = true; }

bool closerequested() { return loop.closerequested; }

void requestend() {
    loop.endrequested = true;
    // Setting the close too lets schedulerpass post the quit for an end through the same path as
    // for a close.
    loop.closerequested = true;
}

bool endrequested() {
    // The platform signal is polled only until an end is recorded; after that the flag stays set.
    if (!loop.endrequested && platformendsignal() != 0) requestend();
    return loop.endrequested;
}

bool quitposted() { return loop.quitposted; }

bool isrunning() { return loop.running; }

void halt() { loop.halting = true; }

bool halting() { return loop.halting; }

void setapplyingsettings(bool applying) { loop.applyingsettings = applying; }

bool applyingsettings() { return loop.applyingsettings; }

// Each timer call passes the current msclock reading, so the registry times from that moment.
bool registertimer(const void* owner, int64_t interval, ttimercallback callback) {
    return timerregistry().add(owner, interval, callback, msclock());
}

bool settimerinterval(const void* owner, int64_t interval, ttimercallback callback) {
    return timerregistry().setinterval(owner, interval, callback, msclock());
}

bool unregistertimer(const void* owner, ttimercallback callback) {
    return timerregistry().remove(owner, callback);
}
