#include "fenncore/controls/nav/tnavlist.h"

#include "fenncore/controls/base/tcontrolguard.h"

tnavlist::tnavlist(tbasiccontrol* owner) : tbasicmenu(owner) {}

bool tnavlist::input(const tinput& event) {
    const tcontrolguard guard(*this);
    // A hook may run a modal loop that routes events of its own; the outer
    // event is the one to read again once the list is back.
    const tinput outer = current;
    current = event;
    const bool handled = tbasicmenu::input(event);
    // A choice may have freed the list together with its navigator.
    if (!guard.alive()) return true;
    current = outer;
    if (menuallowed(event)) callhook(*this, onmenuclick, *this);
    return handled;
}
