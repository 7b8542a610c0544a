// Section index:
//   creation and height
//   timer work (follow settings, change reports)
//   wheel and keys
//   paint (background, button-like parts, frame band)

#include "fenncore/controls/settings/tbasicsetting.h"

#include "fenncore/imaging/tfont.h"
#include "fenncore/system/keycodes.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tinput.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>

// ---- creation and height -------------------------------------------------------------

tbasicsetting::tbasicsetting(tbasiccontrol* owner) : tbasiccontrol(owner, false) {
    // Starting at the current generation keeps settingsdue false until the settings change after
    // creation, so a new control does not reload at once.
    standardcolours = true;
    setmargin(1);
    seengeneration = settingsgeneration();
}

// A failed construction gets no height and stays unready. The height comes from the derived
// heightfor at the current width, which is why this must run only once the derived part exists.
void tbasicsetting::finishcreation(bool ready) {
    if (failed()) return;
    setheight(heightfor(width()));
    if (ready) setready();
}

const tfont& tbasicsetting::settingfont() const {
    const tvirtualinfo& set = colourset();
    return bold ? set.boldfont : set.font;
}

// The border counts at least one pixel on each side even when borderwidth is 0, and the zoomed
// minheight is the floor. For example, border 0, two rows of 18 and minheight 20 at zoom 1 give
// max(2 + 36, 20) = 38.
int32_t tbasicsetting::heightforrows(int32_t rows) const {
    return std::max(2 * std::max(borderwidth(), 1) + rows * settingsrowheight(), minheight * zoom());
}

// ---- timer work -----------------------------------------------------------------------

bool tbasicsetting::settingsdue(bool idle) {
    // The generation is taken only when every condition holds. A change that arrives during an
    // apply or while a press is held therefore stays pending for a later idle step instead of
    // being lost.
    if (!follow || seengeneration == settingsgeneration() || applyingsettings() || !idle) return false;
    seengeneration = settingsgeneration();
    return true;
}

void tbasicsetting::reportchanges() {
    // Counters rather than flags fold any number of notelook and notechange calls since the last
    // step into one repaint and one changed call.
    if (lookcount != seenlook) {
        seenlook = lookcount;
        requestpaint();
    }
    // changed comes last because it may free the control, and nothing after it touches members.
    if (changecount != seenchanges) {
        seenchanges = changecount;
        changed();
    }
}

// ---- wheel and keys -------------------------------------------------------------------

bool tbasicsetting::keymove(const tinput& event, const tkeysteps& steps, int32_t& to) const {
    if (event.kind == tinputkind::wheel) {
        if (event.wheel == 0 || !enabled()) return false;
        // A positive wheel value lowers the value: wheel 1 from 5 gives 4. `to` is not clamped
        // here, so keeping it in range is the caller's work.
        to = steps.current - event.wheel;
        return true;
    }
    if (!event.iskey()) return false;
    switch (event.keyonly()) {
    case keycode::left:
    case keycode::up: to = steps.current + steps.back; return true;
    case keycode::right:
    case keycode::down: to = steps.current + steps.forth; return true;
    case keycode::pageup: to = steps.current + steps.pageback; return true;
    case keycode::pagedown: to = steps.current + steps.pageforth; return true;
    // Home and End give absolute values, not offsets from `current`.
    case keycode::home: to = steps.first; return true;
    case keycode::end: to = steps.last; return true;
    default: return false;
    }
}

// ---- paint ----------------------------------------------------------------------------

tbasicsetting::tsettingpaint tbasicsetting::startpaint() {
    // The effect string is taken from the shading setting, and the font is the bold or plain one
    // per settingfont.
    tsettingpaint look{barpaintinfo(), guisettings().shading, &settingfont()};
    const tpaintinfo& pi = look.pi;
    // Rounded corners show the parent's background; a control on a layer
    // of its own has none below it.
    if (pi.rounded && parent() != nullptr && layer() == layercontrol)
        fillrect(pi.local, parent()->paintinfo().background);
    // The control's own background with the bar effect is painted over the parent fill, so only
    // the corners keep the parent colour.
    fillrect(pi.local, pi.background, pi.rounded, look.effect, pi.barbackground);
    return look;
}

void tbasicsetting::paintpart(const tsettingpaint& look, const trect& rect, bool inverted, const std::string& label,
                              bool marked) {
    // An empty rectangle is a part that was not laid out, so nothing is drawn for it.
    if (rect.isempty()) return;
    const tpaintinfo& pi = look.pi;
    if (inverted) {
        fillrect(rect, pi.text, pi.rounded, look.effect, pi.accent);
    } else {
        fillrect(rect, pi.background, pi.rounded, look.effect, pi.barbackground);
        outline(rect, shade(pi.background, -20), pi.rounded);
    }
    // The accent outline is drawn over the plain outline, so it marks both plain and inverted
    // parts.
    if (marked) outline(rect, pi.accent, pi.rounded);
    if (label.empty()) return;
    // Centring halves the spare width in integers. A 41-pixel rect with 20-pixel text starts at
    // left + 10, which puts the odd pixel on the right.
    const int32_t tx = rect.left + (rect.width() - textwidth(*look.font, label)) / 2;
    const int32_t ty = rect.top + (rect.height() - pi.lineheight) / 2;
    // An inverted part swaps text and background colours for its label.
    drawtext(rect, tx, ty, *look.font, pi.feather, label, inverted ? pi.background : pi.text);
}

void tbasicsetting::paintframe(const tsettingpaint& look) {
    const tpaintinfo& pi = look.pi;
    // A zero border width draws no band at all.
    if (pi.borderwidth > 0) band(pi.local, pi.border, pi.rounded, pi.borderwidth, shade(pi.background, -20));
}
