/*
 * A tick box control that sizes itself from the font and the touch setting, draws a square icon
 * with its caption to the right, and flips its state on a click or a key. input sends key events
 * to tpress::keyclick and pointer events to the press tracker. A flip goes through settick, which
 * repaints and calls changed, and a guard then checks that the box still exists before the input
 * hook runs. paint and preferredwidth share captionx and iconpixels, so the drawn caption sits
 * where the measured width expects it.
 */
#include "fenncore/controls/settings/tbasictick.h"

#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/imaging/tfont.h"
#include "fenncore/system/keycodes.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tinput.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>

tbasictick::tbasictick(tbasiccontrol* owner, const std::string& text, bool ready) : tbasiccontrol(owner, false) {
    standardcolours = true;
    setmargin(0);
    tbasiccontrol::setcaption(text);
    // A failed construction gets no height and never becomes ready.
    if (!failed()) {
        setheight(20);
        if (ready) setready();
    }
}

int32_t tbasictick::heightfor(int32_t) const {
    // The inner height is the font height or 20, whichever is larger, and under touch at least 26
    // zoomed pixels. The unzoomed minheight is the floor.
    int32_t inner = std::max(colourset().fontheight, 20);
    if (guisettings().touch) inner = std::max(inner, 26 * zoom());
    return std::max(2 * borderwidth() + inner, minheight);
}

int32_t tbasictick::iconpixels() const {
    const int32_t inner = height() - 2 * borderwidth();
    // The icon is 20 zoomed pixels unless the inner height is smaller, and never negative. A
    // height of 10 with border 6 gives 0.
    return std::max(std::min(20 * zoom(), inner), 0);
}

int32_t tbasictick::captionx() const { return borderwidth() + 5 + iconpixels() + 5; }

int32_t tbasictick::preferredwidth(int32_t available) const {
    const tvirtualinfo& set = colourset();
    const int32_t w = captionx() + textwidth(bold ? set.boldfont : set.font, caption()) + borderwidth() + 5;
    // The result always lies in 0..available, even when minwidth or the text is wider. A negative
    // available gives 0.
    return std::clamp(std::max(w, minwidth), 0, std::max(available, 0));
}

void tbasictick::settick(bool value) {
    // Setting the same state does nothing, so no changed call is made.
    if (value == ticked) return;
    ticked = value;
    requestpaint();
    changed();
}

void tbasictick::paint() {
    const tpaintinfo pi = paintinfo();
    const tstatecolours sc = statecolours(pi, press.hovered, press.held, false, isfocus());
    if (pi.rounded && parent() != nullptr && layer() == layercontrol)
        fillrect(pi.local, parent()->paintinfo().background);
    fillrect(pi.local, sc.background, pi.rounded);
    const int32_t size = iconpixels();
    const int32_t x = pi.borderwidth + 5;
    // Vertical centring in integers: a spare odd pixel goes below the icon.
    const int32_t y = (pi.height - size) / 2;
    drawicon(trect{x, y, x + size - 1, y + size - 1}, ticked ? iconon : iconoff, sc.text, !pi.enabled);
    const tvirtualinfo& set = colourset();
    const int32_t ty = pi.inner.top + (pi.inner.bottom - pi.inner.top + 1 - pi.lineheight) / 2;
    drawtext(pi.inner, captionx(), ty, bold ? set.boldfont : set.font, pi.feather, caption(), sc.text);
    if (isfocus() && pi.enabled) outline(pi.inner, sc.border, pi.rounded);
    if (pi.borderwidth > 0) band(pi.local, pi.border, pi.rounded, pi.borderwidth, shade(pi.background, -20));
}

bool tbasictick::input(const tinput& event) {
    if (system() == nullptr) return false;
    const tcontrolguard guard(*this);
    // A press that turned into a drag does not flip the box on release.
    const bool flip = event.iskey() ? tpress::keyclick(*this, event)
                                    : press.update(*this, event, localrect()) && !event.dragstarted;
    if (flip) settick(!ticked);
    // The change hook may have freed the box.
    if (guard.alive()) callhook(*this, oninput, *system(), event);
    // A key that flips the box is its own, and so is Enter even while the
    // box is disabled, so that it does not end the dialog the box sits in.
    // A click goes on to the parents.
    return event.iskey() && (flip || (event.plainkey() && event.keyonly() == keycode::enter));
}
