/*
 * Implements a tick box: an on/off icon followed by the caption, toggled by a click or a key
 * click. settick calls changed at once. Because that hook may free the box, input keeps the slot
 * and serial and checks them before running oninput. timerwork polls hover and visibility every
 * 250 ms and repaints only when that pair changes.
 */
#include "fenncore/imaging/tfont.h"
#include "fenncore/controls/tbasictick.h"

#include "fenncore/system/keycodes.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>

namespace {

// Icon indices passed to drawicon for the ticked and unticked states.
constexpr int32_t iconon = 220;
constexpr int32_t iconoff = 221;


} // namespace

tbasictick::tbasictick(tbasiccontrol* owner, const std::string& text, bool ready) : tbasiccontrol(owner, false) {
    standardcolours = true;
    setmargin(0);
    tbasiccontrol::setcaption(text);
    // Starting at the current time means the first timer step checks right away.
    nextcheck = msclock();
    if (!failed()) {
        // A fixed start height; heightfor supplies the font-based size used by layout.
        setheight(20);
        if (ready) setready();
    }
}

int32_t tbasictick::heightfor(int32_t) const {
    // The inner height is at least the font height and 20 pixels, and in touch mode at least 26 *
    // zoom. Example: font 16, zoom 2 and touch on give 52 plus the borders.
    int32_t inner = std::max(colourset().fontheight, 20);
    if (guisettings().touch) inner = std::max(inner, 26 * zoom());
    return std::max(2 * borderwidth() + inner, minheight);
}

int32_t tbasictick::iconpixels() const {
    const int32_t inner = height() - 2 * borderwidth();
    // The icon is 20 * zoom pixels, shrunk to fit the inner height and never negative.
    return std::max(std::min(20 * zoom(), inner), 0);
}

// Example: a border of 1 and a 20-pixel icon put the caption at 1 + 5 + 20 + 5 = 31.
int32_t tbasictick::captionx() const { return borderwidth() + 5 + iconpixels() + 5; }

int32_t tbasictick::preferredwidth(int32_t available) const {
    const tvirtualinfo& set = colourset();
    const int32_t w = captionx() + textwidth(bold ? set.boldfont : set.font, caption()) + borderwidth() + 5;
    // The width is at least minwidth but never more than available; a negative available gives 0.
    return std::clamp(std::max(w, minwidth), 0, std::max(available, 0));
}

void tbasictick::settick(bool value) {
    if (value == ticked) return;
    ticked = value;
    requestpaint();
    // changed runs inside the setter, so hooks see the new state at once.
    changed();
}

void tbasictick::timerwork() {
    const int64_t now = msclock();
    if (now < nextcheck) return;
    nextcheck = now + 250;
    // Hover and visibility form a string such as "1_1", and a repaint follows only when it differs
    // from the last one.
    const std::string sig = std::to_string(int32_t{pointerover()}) + "_" + std::to_string(int32_t{visible()});
    if (sig == signature) return;
    signature = sig;
    requestpaint();
}

void tbasictick::paint() {
    const tpaintinfo pi = paintinfo();
    const tstatecolours sc = statecolours(pi, press.hovered, press.held, false, isfocus());
    if (pi.rounded && parent() != nullptr && layer() == 0) fillrect(pi.local, parent()->paintinfo().background);
    fillrect(pi.local, sc.background, pi.rounded);
    const int32_t size = iconpixels();
    const int32_t x = pi.borderwidth + 5;
    const int32_t y = (pi.height - size) / 2;
    drawicon(trect{x, y, x + size - 1, y + size - 1}, ticked ? iconon : iconoff, sc.text, !pi.enabled);
    const tvirtualinfo& set = colourset();
    const int32_t ty = pi.inner.top + (pi.inner.bottom - pi.inner.top + 1 - pi.lineheight) / 2;
    drawtext(pi.inner, captionx(), ty, bold ? set.boldfont : set.font, pi.feather, caption(), sc.text);
    if (isfocus() && pi.enabled) outline(pi.inner, sc.border, pi.rounded);
    if (pi.borderwidth > 0) band(pi.local, pi.border, pi.rounded, pi.borderwidth, shade(pi.background, -20));
}

bool tbasictick::input() {
    tbasicsystem* s = system();
    if (s == nullptr) return false;
    const int32_t keepslot = slot;
    const int32_t keepserial = serial;
    bool claimed = false;
    const int32_t code = s->keycodenow();
    if (code != keycode::none) {
        // Enter is claimed even while disabled, so that it does not end the
        // dialog the box sits in.
        if (keyof(code) == keycode::enter && (code & (keycode::ctrlbit | keycode::altbit)) == 0) claimed = true;
        if (tpress::keyclick(*this)) {
            claimed = true;
            settick(!ticked);
        }
    } else if (press.update(*this, localrect()) && !s->dragstarted()) {
        settick(!ticked);
    }
    // The change hook may have freed the box.
    if (s->controlat(keepslot) != this || serial != keepserial) return claimed;
    if (oninput) {
        try {
            oninput(*s);
        } catch (...) {
        }
    }
    return claimed;
}
