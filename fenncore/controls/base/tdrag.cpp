/*
 * Advances one grab's state per input event: a left press inside the hit rectangle starts it, each
 * left-button drag to a new point moves it, and any release ends it.
 */
#include "fenncore/controls/base/tdrag.h"

tdrag::tstep tdrag::track(const tinput& event, const trect& hit) {
    switch (event.kind) {
    case tinputkind::press:
        active = event.button == 1 && event.over && hit.contains(event.at.x, event.at.y);
        if (!active) return tstep::none;
        grab = last = event.at;
        return tstep::started;
    case tinputkind::drag:
        if (!active || event.button != 1 || event.at == last) return tstep::none;
        last = event.at;
        return tstep::moved;
    case tinputkind::release:
        if (!active) return tstep::none;
        active = false;
        last = event.at;
        return tstep::ended;
    default: return tstep::none;
    }
}
