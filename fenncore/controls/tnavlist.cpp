#include "fenncore/controls/tnavlist.h"

#include "fenncore/controls/tcontrolguard.h"

namespace {

// The list's own handling of the event. A list that takes the typed event
// itself is asked directly; one that still answers the older input() is
// reached through the base, which hands the event on to it.
template <class tlist>
bool listinput(tlist& list, const tinput& event) {
    if constexpr (requires { list.tlist::input(event); }) {
        return list.tlist::input(event);
    } else {
        return list.tbasiccontrol::input(event);
    }
}

} // namespace

tnavlist::tnavlist(tbasiccontrol* owner) : tbasicmenu(owner) {}

bool tnavlist::input(const tinput& event) {
    const tcontrolguard guard(*this);
    // A hook may run a modal loop that routes events of its own; the outer
    // event is the one to read again once the list is back.
    const tinput outer = current;
    current = event;
    const bool handled = listinput<tbasicmenu>(*this, event);
    // A choice may have freed the list together with its navigator.
    if (!guard.alive()) return true;
    current = outer;
    if (event.kind == tinputkind::release && event.button == 3 && system() != nullptr && canmenu())
        callhook(*this, onmenuclick, *this);
    return handled;
}
