#pragma once

#include "fenncore/system/callhook.h"

#include <cstdint>
#include <utility>

class tbasiccontrol;
class tbasicsystem;

// Says whether a control still lives after something ran that may have
// freed it: a hook, a command, a modal loop. The registry gives a freed
// control's slot to the next control with a new serial, so the slot and
// the serial taken now tell the same control from a newcomer in its place.
class tcontrolguard {
public:
    explicit tcontrolguard(const tbasiccontrol& control);
    bool alive() const;
    // The system the control lived in (it outlives its controls).
    tbasicsystem* system() const { return sys; }
    // The control; only to be touched while it is alive.
    const tbasiccontrol* owner() const { return control; }

private:
    const tbasiccontrol* control = nullptr;
    tbasicsystem* sys = nullptr;
    int32_t slot = -1;
    int32_t serial = 0;
};

// Reports a hook of the guarded control that let an exception out (standard
// error names the control, and hookfailures counts it); the event loop goes
// on.
void reporthookfailure(const tcontrolguard& guard, const char* what);

// Runs a hook when it is set and answers whether `owner` still lives after
// it. The hook is copied first, because a hook that frees its owner frees
// itself with it. An exception the hook lets out is reported, not passed on.
template <class thook, class... targs>
bool callhook(const tbasiccontrol& owner, const thook& hook, targs&&... args) {
    const tcontrolguard guard(owner);
    if (!hook) return true;
    const thook local = hook;
    runreported([&] { local(std::forward<targs>(args)...); },
                [&guard](const char* failure) { reporthookfailure(guard, failure); });
    return guard.alive();
}

// The same for a hook that answers something: its answer, or `fallback`
// when it is not set or failed. `alive` says whether the owner still lives.
template <class tresult, class thook, class... targs>
tresult callhookfor(const tbasiccontrol& owner, bool& alive, tresult fallback, const thook& hook, targs&&... args) {
    const tcontrolguard guard(owner);
    tresult result = std::move(fallback);
    if (hook) {
        const thook local = hook;
        // A hook that throws never reaches the assignment, so the fallback
        // stays.
        runreported([&] { result = local(std::forward<targs>(args)...); },
                    [&guard](const char* failure) { reporthookfailure(guard, failure); });
    }
    alive = guard.alive();
    return result;
}
