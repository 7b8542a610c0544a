/*
 * Updates a clickable part's hovered and held flags from pointer events and asks the owner to
 * repaint only when a flag changes. A click is reported on a release over the part that saw the
 * press. Separately, Enter or Space count as a click while the owner is enabled and focused.
 */
#include "fenncore/controls/base/tpress.h"

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/system/keycodes.h"
#include "fenncore/system/tinput.h"

namespace {

// Returns whether anything changed; equal states skip requestpaint, so repeated moves over the
// same part send no extra paint requests.
bool setstate(tbasiccontrol& owner, tpress& press, bool hovered, bool held) {
    if (press.hovered == hovered && press.held == held) return false;
    press.hovered = hovered;
    press.held = held;
    owner.requestpaint();
    return true;
}

} // namespace

bool tpress::update(tbasiccontrol& owner, const tinput& event, const trect& hit) {
    // An owner without a system, or one that is disabled or hidden, holds no state and never
    // clicks, so any flags left over are cleared.
    if (owner.system() == nullptr || !owner.enabled() || !owner.isdisplayed()) {
        reset(owner);
        return false;
    }
    // Keys and the wheel say nothing about the pointer.
    if (event.iskey() || event.kind == tinputkind::wheel) return false;
    const bool inside = event.over && hit.contains(event.at.x, event.at.y);
    switch (event.kind) {
    case tinputkind::press: setstate(owner, *this, inside, inside && event.button == 1); return false;
    case tinputkind::drag:
        if (event.button == 1) {
            // While held, hover follows the pointer; a left drag that did not start here leaves
            // both flags false.
            setstate(owner, *this, inside && held, held);
            return false;
        }
        // A drag with another button drops to the plain hover update below, which also clears
        // held.
        break;
    case tinputkind::release: {
        // A part that was held sees its release now.
        const bool click = held && inside;
        setstate(owner, *this, inside, false);
        return click;
    }
    default: break;
    }
    setstate(owner, *this, inside, false);
    return false;
}

bool tpress::keyclick(const tbasiccontrol& owner, const tinput& event) {
    if (!owner.enabled() || !owner.isfocus() || !event.plainkey()) return false;
    return event.keyonly() == keycode::enter || event.keyonly() == ' ';
}

void tpress::reset(tbasiccontrol& owner) { setstate(owner, *this, false, false); }
