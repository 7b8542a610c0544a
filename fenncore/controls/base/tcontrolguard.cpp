/*
 * Records a control's system, registry slot and serial when constructed, then checks the registry
 * still holds that same control at that slot with that serial.
 */
#include "fenncore/controls/base/tcontrolguard.h"

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/system/tbasicsystem.h"

#include <string>

tcontrolguard::tcontrolguard(const tbasiccontrol& c)
    : control(&c), sys(c.system()), slot(c.slot), serial(c.serial) {}

bool tcontrolguard::alive() const {
    return sys != nullptr && slot >= 0 && sys->controlat(slot) == control && control->serial == serial;
}

void reporthookfailure(const tcontrolguard& guard, const char* what) {
    // A dead guard's owner is never dereferenced, so the report names it generically instead of by
    // class.
    const std::string owner = guard.alive() ? guard.owner()->classname() : std::string("a control it freed");
    reporthookfailure(("a hook of " + owner).c_str(), what);
}
