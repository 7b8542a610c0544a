#pragma once

#include <cstdint>

#include "fenncore/system/ttimerregistry.h"

struct tplatformevent;

// The program's single thread is driven from here: platform events are
// dispatched for a few milliseconds, then every due timer callback runs, and
// that repeats until the quit event arrives. Everything else in the window
// system hangs off the timer registry.

// ---- Main loop ------------------------------------------------------------

// What the program supplies to the loop: creating the host window and the
// program object on it, showing it, and freeing it again at the end. `data`
// is handed to each call.
struct tmainloophost {
    bool (*create)(void* data) = nullptr;   // false aborts the start
    void (*show)(void* data) = nullptr;
    void (*destroy)(void* data) = nullptr;
    void* data = nullptr;
};

// Starts the loop (see beginloop), creates and shows the host, then pumps
// events and runs scheduler passes until the quit event clears the running
// flag; finally halts and destroys the host. False when the host could not
// be created; the host is destroyed then too, so it can clean up half-made
// state.
bool mainloop(const tmainloophost& host);

// Puts the run flags into their starting state: running and scheduling on,
// no close requested, no quit posted, not halting, the first timer scan due
// at once. mainloop calls it; a test or a host that drives schedulerpass by
// hand calls it first.
void beginloop();

// One pass of the timer scheduler: posts the quit when a close is pending and
// nothing is busy, otherwise runs the due timer callbacks and the periodic
// checks. Modal loops call it too.
void schedulerpass();

// ---- Message pump ---------------------------------------------------------

// Removes and dispatches the waiting platform events for at most 5 ms; a quit
// event clears the running flag instead. Answers whether any event was
// handled. It never idles: long work (the cipher, a task) calls it to keep
// the window alive and must get straight back to its work. Without a
// platform driver there are no events and it answers false at once.
bool pumpmessages();

// One idle slice, for a loop that waits for the user (the main loop, a
// modal loop) after pumpmessages found nothing: 1 ms during the activity
// boost, else 16 ms. Work never calls it.
void loopidle();

// The window system receives the events here; none installed drops them.
using teventdispatch = void (*)(const tplatformevent& event, void* data);
void seteventdispatcher(teventdispatch dispatch, void* data);

// A pump that replaces the built-in one entirely (a host with its own event
// source); like the built-in one it must not idle. nullptr restores the
// built-in pump.
using tmessagepump = bool (*)();
void setmessagepump(tmessagepump pump);

// How the loop idles; nullptr restores platformsleep. Tests install one that
// advances a fake clock instead of sleeping.
using tloopsleeper = void (*)(int32_t ms);
void setloopsleeper(tloopsleeper sleeper);

// ---- Periodic platform checks ---------------------------------------------

// The scheduler keeps three slow deadlines for platform upkeep: the hidden
// application window (every 200 ms), the process and thread priority (every
// 5,000 ms) and the pointer base size (every 5,000 ms, first one 5,000 ms
// after the loop starts). On the desktops this framework runs on today none
// of them has anything to do, so each is a hook that is empty unless a driver
// or the window system installs one. The pointer hook decides itself whether
// the pointer scheme needs a reload.
using tloophook = void (*)();
struct tschedulerhooks {
    tloophook appwindow = nullptr;
    tloophook priority = nullptr;
    tloophook pointersize = nullptr;
};
void setschedulerhooks(const tschedulerhooks& hooks);
// The hooks installed now, so that one part can add its hook to the others.
const tschedulerhooks& schedulerhooks();

constexpr int64_t appwindowcheckinterval = 200;
constexpr int64_t prioritycheckinterval = 5000;
constexpr int64_t pointercheckinterval = 5000;

// ---- Activity boost -------------------------------------------------------

// Controls call boost while something moves; for the next 5,000 ms the loop
// idles 1 ms instead of 16 ms and the timer scan runs on every pass.
void boost();
int64_t boostuntil();
bool boosted();

constexpr int64_t boostduration = 5000;
constexpr int64_t boostedidle = 1;
constexpr int64_t normalidle = 16;
constexpr int64_t pumpbudget = 5;
constexpr int64_t minscanspacing = 30;

// ---- Run flags and closing ------------------------------------------------

// Asks the program to end: the first scheduler pass in which the busy total
// (see tlivesystemtable) is 0 or less posts the quit.
void requestclose();
bool closerequested();
// Asks the program to end at once, without asking anyone (a signal to end,
// platformsignals.h): the close is requested, the running task hears of it
// as a cancel (tbasicsystem::taskcancelled), modal loops and dialogs end,
// and the quit follows as soon as nothing is busy any more.
void requestend();
// Whether the end was asked for; a signal recorded by the platform layer
// becomes requestend here, so every loop and every task that asks sees it.
bool endrequested();
bool quitposted();
bool isrunning();

// Set once when the program stops, also on a fatal start-up error; timer
// callbacks are no longer called after it.
void halt();
bool halting();

// Set while the settings are being re-read; painting and the system timer
// skip layout work meanwhile.
void setapplyingsettings(bool applying);
bool applyingsettings();

// ---- Timers ---------------------------------------------------------------

// The process-wide timer registry at the current msclock time. See
// ttimerregistry for the rules.
bool registertimer(const void* owner, int64_t interval, ttimercallback callback);
bool settimerinterval(const void* owner, int64_t interval, ttimercallback callback);
bool unregistertimer(const void* owner, ttimercallback callback);
