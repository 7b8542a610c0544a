#pragma once

#include <cstdint>

// A timer callback is a plain function and the object it works on, so that
// a control can register a member-like callback without any allocation.
using ttimerproc = void (*)(void* data);

struct ttimercallback {
    ttimerproc code = nullptr;
    void* data = nullptr;

    bool empty() const { return code == nullptr; }
    bool operator==(const ttimercallback&) const = default;
};

// One registration. The running mark stays on while the callback executes,
// so a nested scheduler pass (a modal loop inside the callback) neither
// enters it again nor hands the slot to someone else.
struct ttimerslot {
    const void* owner = nullptr;
    ttimercallback callback;
    int64_t interval = 0;   // ms; below 1 the callback is never called
    int64_t nextdue = 0;    // msclock time of the next call
    bool running = false;

    bool isfree() const { return callback.empty() && !running; }
};

// The fixed table of periodic callbacks behind the main loop's scheduler.
// It knows nothing about clocks: every operation is given the current time,
// which keeps it deterministic under test.
class ttimerregistry {
public:
    static constexpr int32_t slotcount = 200;
    // The scan spacing never waits longer than this interval allows.
    static constexpr int64_t slowestscan = 100;

    // Registers the callback for the owner, or, when that owner already has
    // it, replaces the interval only (pulling the next call in to `now` when
    // it lay further ahead than the new interval). False when the callback is
    // empty or all slots are taken.
    bool add(const void* owner, int64_t interval, ttimercallback callback, int64_t now);

    // Changes the interval of an existing registration, as `add` does; false
    // when the owner has no such callback.
    bool setinterval(const void* owner, int64_t interval, ttimercallback callback, int64_t now);

    // Empties the slot; false when the owner has no such callback. A callback
    // removed while it runs keeps its slot until it returns.
    bool remove(const void* owner, ttimercallback callback);

    // Calls every due callback once, in slot order, and answers the smallest
    // active interval, at most `slowestscan`. `halted` is asked before every
    // call because a callback may stop the program; nullptr never halts.
    // A failure inside a callback is reported (callhook.h); the slot keeps
    // its schedule.
    int64_t scan(int64_t now, bool (*halted)());

    int32_t usedcount() const;
    const ttimerslot& slot(int32_t index) const;

    // Empties every slot (tests, and the end of the program).
    void clear();

private:
    int32_t find(const void* owner, ttimercallback callback) const;
    void changeinterval(ttimerslot& slot, int64_t interval, int64_t now);

    ttimerslot slots[slotcount];
};

// The process-wide registry the main loop schedules.
ttimerregistry& timerregistry();
