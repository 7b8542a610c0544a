#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

// Hooks are how a lower layer calls into a higher one (the program's tick,
// the close question, a timer callback, the windows layer's status window).
// Whatever goes wrong inside one belongs to the layer that set it, so the
// caller goes on; but a failure is reported, never swallowed unseen. The
// controls' base adds the form for a hook owned by a control
// (tcontrolguard.h); both report and count through here.

// Reports a hook that let an exception out: standard error names the hook
// (`hook`, as in "the tick hook") and the failure, and the count below goes
// up.
void reporthookfailure(const char* hook, const char* what);
// How many hooks failed in this process (for tests).
int64_t hookfailures();

// Runs `call` and hands what it lets out to `report` as a text; answers
// whether it ran through. Every form of callhook catches here, so that all
// hooks fail alike.
template <class tcall, class treport>
bool runreported(const tcall& call, const treport& report) {
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        report(e.what());
    } catch (...) {
        report("an exception of unknown type");
    }
    return false;
}

// Runs a hook that belongs to no control when it is set; `what` names it in
// the report. The hook is copied first, because a hook may replace or clear
// itself while it runs (a program that ends inside its own tick). An
// exception the hook lets out is reported, not passed on. A member function
// of an interface the layer above implements (a view of a window) is a hook
// too, called on the object given as the first argument.
template <class thook, class... targs>
void callhook(const char* what, const thook& hook, targs&&... args) {
    if (!hook) return;
    const thook local = hook;
    runreported([&] { std::invoke(local, std::forward<targs>(args)...); },
                [what](const char* failure) { reporthookfailure(what, failure); });
}

// The same for a hook that answers something: its answer, or `fallback`
// when it is not set or failed.
template <class tresult, class thook, class... targs>
tresult callhookfor(const char* what, tresult fallback, const thook& hook, targs&&... args) {
    tresult result = std::move(fallback);
    if (!hook) return result;
    const thook local = hook;
    // A hook that throws never reaches the assignment, so the fallback stays.
    runreported([&] { result = std::invoke(local, std::forward<targs>(args)...); },
                [what](const char* failure) { reporthookfailure(what, failure); });
    return result;
}
