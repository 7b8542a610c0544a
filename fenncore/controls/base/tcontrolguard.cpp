#include "fenncore/controls/base/tcontrolguard.h"

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/system/tbasicsystem.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {

std::atomic<int64_t> failures{0};

} // namespace

tcontrolguard::tcontrolguard(const tbasiccontrol& c)
    : control(&c), sys(c.system()), slot(c.slot), serial(c.serial) {}

bool tcontrolguard::alive() const {
    return sys != nullptr && slot >= 0 && sys->controlat(slot) == control && control->serial == serial;
}

void reporthookfailure(const tcontrolguard& guard, const char* what) {
    ++failures;
    const std::string owner = guard.alive() ? guard.owner()->classname() : std::string("a control it freed");
    std::fprintf(stderr, "fenncore: a hook of %s failed: %s\n", owner.c_str(), what);
}

int64_t hookfailures() { return failures.load(); }
