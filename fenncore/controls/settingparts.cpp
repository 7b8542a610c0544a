#include "fenncore/controls/settingparts.h"

#include "fenncore/system/tbasicsystem.h"

tkeepalive::tkeepalive(const tbasiccontrol& c) : control(&c), sys(c.system()), slot(c.slot), serial(c.serial) {}

bool tkeepalive::alive() const {
    // The serial is read only once the slot still holds this control, so a
    // freed control is never touched.
    return sys != nullptr && sys->controlat(slot) == control && control->serial == serial;
}

void runinputhook(tbasiccontrol& control, tbasicsystem& system) {
    if (!control.oninput) return;
    try {
        control.oninput(system);
    } catch (...) {
    }
}
