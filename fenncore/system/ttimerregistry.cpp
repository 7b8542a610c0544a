#include "ttimerregistry.h"

#include "fenncore/data/fennassert.h"
#include "fenncore/system/callhook.h"

#include <algorithm>
#include <iterator>

bool ttimerregistry::add(const void* owner, int64_t interval, ttimercallback callback, int64_t now) {
    if (callback.empty()) return false;
    const int32_t existing = find(owner, callback);
    if (existing >= 0) {
        changeinterval(slots[existing], interval, now);
        return true;
    }
    for (ttimerslot& s : slots) {
        if (!s.isfree()) continue;
        s.owner = owner;
        s.callback = callback;
        s.interval = interval;
        s.nextdue = now;
        return true;
    }
    return false;
}

bool ttimerregistry::setinterval(const void* owner, int64_t interval, ttimercallback callback, int64_t now) {
    if (callback.empty()) return false;
    const int32_t existing = find(owner, callback);
    if (existing < 0) return false;
    changeinterval(slots[existing], interval, now);
    return true;
}

bool ttimerregistry::remove(const void* owner, ttimercallback callback) {
    if (callback.empty()) return false;
    const int32_t existing = find(owner, callback);
    if (existing < 0) return false;
    // The running mark is left alone: the scan that is inside this callback
    // clears it when the call returns, and only then is the slot free.
    ttimerslot& s = slots[existing];
    s.owner = nullptr;
    s.callback = {};
    s.interval = 0;
    s.nextdue = 0;
    return true;
}

int64_t ttimerregistry::scan(int64_t now, bool (*halted)()) {
    int64_t smallest = slowestscan;
    for (ttimerslot& s : slots) {
        if (s.callback.empty() || s.interval < 1) continue;
        smallest = std::min(smallest, s.interval);
        if (now < s.nextdue || s.running) continue;
        s.running = true;
        s.nextdue = now + s.interval;
        // Copied first: the callback may unregister itself, which empties
        // the slot while we are still inside it.
        const ttimercallback call = s.callback;
        // A failing timer must not take the loop down with it; it is
        // reported and runs again when it is next due.
        if (halted == nullptr || !halted()) callhook("a timer callback", call.code, call.data);
        s.running = false;
    }
    return smallest;
}

int32_t ttimerregistry::usedcount() const {
    return static_cast<int32_t>(std::count_if(std::begin(slots), std::end(slots), [](const ttimerslot& s) { return !s.isfree(); }));
}

const ttimerslot& ttimerregistry::slot(int32_t index) const {
    FENN_ASSERT(index >= 0 && index < slotcount);
    return slots[index];
}

void ttimerregistry::clear() {
    for (ttimerslot& s : slots) s = {};
}

int32_t ttimerregistry::find(const void* owner, ttimercallback callback) const {
    for (int32_t i = 0; i < slotcount; ++i) {
        if (slots[i].owner == owner && slots[i].callback == callback) return i;
    }
    return -1;
}

void ttimerregistry::changeinterval(ttimerslot& slot, int64_t interval, int64_t now) {
    slot.interval = interval;
    // Moving from a slow to a fast pace should not wait out the old pace.
    if (slot.nextdue - now > interval) slot.nextdue = now;
}

ttimerregistry& timerregistry() {
    static ttimerregistry registry;
    return registry;
}
