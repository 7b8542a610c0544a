// Section index:
//   settings and creation
//   geometry
//   value
//   input: wheel, keys, arrows, thumb
//   timer work: the held arrow's repeat, repaints, flicks
//   paint
//   factory of the control base
#include "fenncore/controls/bars/tbasicscrollbar.h"

#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/files/tvars8.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/system/keycodes.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tinput.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>
#include <cmath>

// ---- settings and creation ------------------------------------------------------

namespace {

// The two scroll bar settings, read again whenever the settings were.
struct tbarsettings {
    int64_t generation = -1;
    int32_t scrollsize = 20;
    bool minimal = false;
};

const tbarsettings& barsettings() {
    static tbarsettings cached;
    if (cached.generation != settingsgeneration()) {
        cached.generation = settingsgeneration();
        const tvars8* store = sysvars();
        cached.scrollsize = store != nullptr ? std::clamp(store->getidef("scrollsize", 20), 5, 100) : 20;
        cached.minimal = store != nullptr && store->getbdef("minimalscroll", false);
    }
    return cached;
}

} // namespace

tbasicscrollbar::tbasicscrollbar(tbasiccontrol* owner, bool ready) : tbasiccontrol(owner, false) {
    init();
    if (ready) setready();
}

tbasicscrollbar::tbasicscrollbar(tbasicsystem* owner, bool ready) : tbasiccontrol(owner, false) {
    init();
    if (ready) setready();
}

void tbasicscrollbar::init() {
    const int64_t now = msclock();
    recentuntil = repeatstart = nextrepeat = nextcheck = now;
    standardcolours = true;
    setmargin(1);
    setheight(5);
}

// ---- geometry ------------------------------------------------------------------

bool tbasicscrollbar::minimalmode() const { return barsettings().minimal; }

int32_t tbasicscrollbar::thickness() const {
    const int32_t z = zoom();
    int32_t size = barsettings().scrollsize * z;
    if (guisettings().touch) size = std::max(size, 26 * z);
    return 2 * borderwidth() + size;
}

int32_t tbasicscrollbar::heightfor(int32_t width) const {
    if (vertical) return tbasiccontrol::heightfor(width);
    return std::max(thickness(), minheight);
}

int32_t tbasicscrollbar::preferredwidth(int32_t available) const {
    if (!vertical) return tbasiccontrol::preferredwidth(available);
    return std::max(thickness(), minwidth);
}

tscrollgeometry tbasicscrollbar::geometry() const {
    const int32_t bw = borderwidth();
    const trect local = localrect();
    const trect inner{bw, bw, local.right - bw, local.bottom - bw};
    const int32_t z = zoom();
    // An arrow button is as long as its icon (the bar's inner thickness)
    // plus a little room; minimal bars keep only a one-pixel end line.
    const int32_t across = vertical ? inner.width() : inner.height();
    const int32_t arrow = minimalmode() ? 1 : std::max(across, 0) + 5 * z;
    const int32_t minthumb = guisettings().touch ? 26 * z : 24 * z;
    // The range in 64 bits: a bar may span the whole int32_t range.
    const auto span = static_cast<int32_t>(std::min<int64_t>(int64_t{high} - low, INT32_MAX));
    const auto offset = static_cast<int32_t>(std::min<int64_t>(int64_t{pos} - low, INT32_MAX));
    return scrollgeometry(span, 0, offset, inner, vertical, arrow, minthumb);
}

tbasicscrollbar::tpart tbasicscrollbar::partat(int32_t x, int32_t y) const {
    const tscrollgeometry g = geometry();
    if (g.startarrow.contains(x, y)) return startpart;
    if (g.endarrow.contains(x, y)) return endpart;
    if (g.thumb.contains(x, y)) return thumbpart;
    return nopart;
}

// ---- value ---------------------------------------------------------------------

void tbasicscrollbar::setrange(int32_t position, int32_t minimum, int32_t maximum) {
    maximum = std::max(maximum, minimum);
    position = std::clamp(position, minimum, maximum);
    if (position == pos && minimum == low && maximum == high) return;
    pos = position;
    low = minimum;
    high = maximum;
    recentuntil = msclock() + 2000;
    boost();
    requestpaint();
    callhook(*this, onposition, *this);
}

void tbasicscrollbar::setposition(int32_t position) { setrange(position, low, high); }

void tbasicscrollbar::step(int32_t n) {
    if (!callhook(*this, onstep, *this, n)) return;
    setposition(static_cast<int32_t>(std::clamp<int64_t>(int64_t{pos} + n, INT32_MIN, INT32_MAX)));
}

// ---- input: wheel, keys, arrows, thumb ---------------------------------------------

bool tbasicscrollbar::input(const tinput& event) {
    tbasicsystem* s = system();
    if (s == nullptr) return false;
    // Moving the value runs the position hooks, which may free the bar.
    const tcontrolguard guard(*this);
    bool claimed = false;
    // The arrows and the thumb see every pointer event; below, the part the
    // press fell on decides what a click or a drag does.
    const tscrollgeometry g = geometry();
    const bool startclick = startarrow.update(*this, event, g.startarrow);
    const bool endclick = endarrow.update(*this, event, g.endarrow);
    const tdrag::tstep thumbstep = thumb.track(event, g.thumb);
    if (event.kind == tinputkind::wheel) {
        if (takeskeys && enabled()) {
            setposition(pos - event.wheel * wheelstep);
            if (!guard.alive()) return true;
            addflick(70 * event.wheel);
            claimed = true;
        }
    } else if (event.iskey()) {
        if (takeskeys && enabled()) {
            claimed = true;
            switch (event.keyonly()) {
            case keycode::left:
            case keycode::up: step(-arrowstep); break;
            case keycode::right:
            case keycode::down: step(arrowstep); break;
            case keycode::home: setposition(low); break;
            case keycode::end: setposition(high); break;
            case keycode::pageup: setposition(pos - pagestep); break;
            case keycode::pagedown: setposition(pos + pagestep); break;
            default: claimed = false; break;
            }
        }
    } else if (event.kind == tinputkind::press) {
        repeatstart = nextrepeat = msclock() + arrowrepeatdelay;
        positionatpress = pos;
        pressed = partat(event.pressedat.x, event.pressedat.y);
        pressedhere = true;
        stopflick();
        requestpaint();
        claimed = true;
    } else if (pressedhere && event.kind == tinputkind::drag && (event.button == 1 || event.button == 3)) {
        // The button is still down: a thumb drag follows the pointer. The
        // distance is measured from where the press fell in today's
        // coordinates, so a bar moved under a still pointer does not move
        // its thumb.
        if (thumb.active && event.button == 1 && active() && g.freelength > 0) {
            const int32_t moved = vertical ? event.at.y - event.pressedat.y : event.at.x - event.pressedat.x;
            setposition(positionatpress + static_cast<int32_t>(std::lround(moved * g.unitsperpixel)));
            if (!guard.alive()) return true;
            boost();
        }
        claimed = true;
    } else if (pressedhere) {
        // The release (or the first pointer event after a release this bar
        // did not see): the release still names the button of the press.
        const bool left = event.button == 1;
        if (left && event.dragstarted) {
            if (thumbstep == tdrag::tstep::ended) startflick(3000, vertical, true);
        } else if (left && active()) {
            if (startclick) step(-arrowstep);
            if (endclick) step(arrowstep);
            if (!guard.alive()) return true;
        }
        thumb.cancel();
        pressed = nopart;
        pressedhere = false;
        requestpaint();
        claimed = true;
    }
    if (guard.alive()) callhook(*this, oninput, *s, event);
    return claimed;
}

// ---- timer work: the held arrow's repeat, repaints, flicks ---------------------------

std::string tbasicscrollbar::signature() const {
    std::string sig;
    sig.reserve(64);
    sig += minimalmode() ? '1' : '0';
    sig += pointerover() && active() ? '1' : '0';
    sig += vertical ? '1' : '0';
    sig += standardcolours ? '1' : '0';
    sig += enabled() ? '1' : '0';
    for (int32_t v : {borderwidth(), pos, low, high, barsettings().scrollsize, int32_t{pressed}}) {
        sig += std::to_string(v);
        sig += '|';
    }
    return sig;
}

// The timer hears no event, so the base says whether the bar's press is
// still down (a modal loop may have let go of it without a release) and for
// how long, which speeds the repeat up.
bool tbasicscrollbar::repeat(int64_t now) {
    if ((pressed != startpart && pressed != endpart) || !pressheld() || !active()) return true;
    if (now < repeatstart || now < nextrepeat) return true;
    const tcontrolguard guard(*this);
    step(pressed == startpart ? -arrowstep : arrowstep);
    if (!guard.alive()) return false;
    nextrepeat = now + arrowrepeatinterval(pressheldfor());
    boost();
    return true;
}

void tbasicscrollbar::timerwork() {
    const int64_t now = msclock();
    if (!repeat(now)) return;
    if (now >= nextcheck) {
        nextcheck = now + (now < recentuntil ? 10 : 100);
        std::string sig = signature();
        if (sig != lastsignature) {
            lastsignature = std::move(sig);
            requestpaint();
        }
    }
    if (flickunit > 0 && flickspeed != 0) {
        int32_t direction = 0;
        int32_t next = pos;
        if (flickstep(pos, flickunit, direction, next)) {
            const tcontrolguard guard(*this);
            setposition(next);
            if (!guard.alive()) return;
        }
        stopflickat(pos, direction, high, low);
    }
}

// ---- paint ---------------------------------------------------------------------

void tbasicscrollbar::paint() {
    const tpaintinfo pi = paintinfo();
    if (pi.colours == nullptr) return;
    const bool minimal = minimalmode();
    const bool live = active();
    const uint32_t background = minimal || enabled() ? pi.colours->background : pi.colours->disable;
    fillrect(pi.local, background);
    if (pi.borderwidth > 0) band(pi.local, pi.border, false, pi.borderwidth, shade(background, -20));

    const tscrollgeometry g = geometry();
    const bool hot = live && pointerover();
    const uint32_t thumbcolour = hot ? pi.hover : shade(background, live ? -30 : -5);
    const int32_t z = zoom();
    if (!minimal) {
        fillandoutline(g.track, shade(thumbcolour, 20), pi.border);
        const ticon starticon = vertical ? iconup : iconleft;
        const ticon endicon = vertical ? icondown : iconright;
        const trect* arrows[2] = {&g.startarrow, &g.endarrow};
        const tpart parts[2] = {startpart, endpart};
        for (int32_t i = 0; i < 2; ++i) {
            const trect& r = *arrows[i];
            if (r.isempty()) continue;
            if (pressed == parts[i] && live) fillrect(r, pi.hover);
            // The icon only where it has room to be seen.
            if (std::min(r.width(), r.height()) >= 8 * z) {
                const trect icon{r.left + 2 * z, r.top + 2 * z, r.right - 2 * z, r.bottom - 2 * z};
                drawicon(icon, i == 0 ? starticon : endicon, live ? pi.text : pi.disabledtext, !live);
            }
        }
    } else {
        const trect* ends[2] = {&g.startarrow, &g.endarrow};
        for (const trect* r : ends) {
            if (!r->isempty()) fillrect(*r, pi.border);
        }
    }
    if (!g.thumb.isempty()) {
        // Inset across the bar so the track's outline stays visible.
        trect thumb = g.thumb;
        if (vertical) {
            thumb.left += z;
            thumb.right -= z;
        } else {
            thumb.top += z;
            thumb.bottom -= z;
        }
        fillrect(thumb, pressed == thumbpart && live ? shade(thumbcolour, -20) : thumbcolour, true);
    }
}

// ---- factory of the control base ------------------------------------------------

tbasicscrollbar* tbasiccontrol::addscrollbar(const std::string& helptextvalue, bool fullwidthvalue) {
    auto* made = new tbasicscrollbar(this);
    if (made->failed()) {
        delete made;
        return nullptr;
    }
    made->help = helptextvalue;
    made->fullwidth = fullwidthvalue;
    return made;
}
