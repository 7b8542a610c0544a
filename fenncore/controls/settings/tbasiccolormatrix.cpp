/*
 * Paints a colour field and lets the user pick from it by reading back the screen pixel under the
 * pointer; the colour taken is what is drawn at that spot, not something computed from the
 * position. paint() lays out hue columns from huecolour with a grey band from greywidth, and
 * input() tracks a left press as a drag and samples the screen at its start and as it moves.
 * setcolour only stores the value, while a pick calls oncolourchange, and only when the colour
 * differs.
 */
#include "fenncore/controls/settings/tbasiccolormatrix.h"

#include "fenncore/controls/settings/colourpick.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tinput.h"

#include <algorithm>

namespace {

constexpr uint32_t white = 0xFFFFFFu;
constexpr uint32_t black = 0x000000u;

} // namespace

const char* const tbasiccolormatrix::matrixhelp =
    "Click on color matrix to acquire color | Hold down and drag to continuously acquire color | Alternatively drag "
    "outside matrix to acquire screen color";

tbasiccolormatrix::tbasiccolormatrix(tbasiccontrol* owner, bool ready) : tbasiccontrol(owner, false) {
    // The default help text; addcolourmatrix replaces it with the caller's text.
    help = matrixhelp;
    if (!failed()) {
        setheight(heightfor(width()));
        if (ready) setready();
    }
}

tbasiccolormatrix* tbasiccontrol::addcolourmatrix(const std::string& text, const std::string& helptextvalue) {
    auto* matrix = new tbasiccolormatrix(this);
    if (matrix->failed()) {
        delete matrix;
        return nullptr;
    }
    matrix->setcaption(text);
    matrix->help = helptextvalue;
    return matrix;
}

int32_t tbasiccolormatrix::heightfor(int32_t) const {
    // The width plays no part: 100 rows scaled by zoom plus both borders, at least minheight.
    return std::max(2 * borderwidth() + 100 * zoom(), minheight);
}

void tbasiccolormatrix::setcolour(uint32_t value) {
    value &= 0xFFFFFFu;
    // A silent store: no repaint and no hook call.
    if (value == current) return;
    current = value;
}

// ---- the field -------------------------------------------------------------------

int32_t tbasiccolormatrix::greywidth(int32_t w) { return w >= 20 ? std::max(w / 12, 4) : 0; }

uint32_t tbasiccolormatrix::huecolour(int32_t x, int32_t huewidth) {
    // Six sectors red, yellow, green, cyan, blue, magenta; x runs over all
    // of them once.
    const int64_t span = std::max(huewidth, 1);
    // Maps x onto 0 to 6·255 across the width. For huewidth 120 and x 30: 30·1530/120 = 382, so
    // sector 1 with f 127 gives rgbof(128, 255, 0).
    const int64_t position = std::clamp<int64_t>(x, 0, span - 1) * 6 * 255 / span;
    const int32_t sector = static_cast<int32_t>(position / 255);
    const int32_t f = static_cast<int32_t>(position % 255);
    switch (sector) {
    case 0: return rgbof(255, f, 0);
    case 1: return rgbof(255 - f, 255, 0);
    case 2: return rgbof(0, 255, f);
    case 3: return rgbof(0, 255 - f, 255);
    case 4: return rgbof(f, 0, 255);
    // Sector 5 is the last one, magenta falling back toward red.
    default: return rgbof(255, 0, 255 - f);
    }
}

void tbasiccolormatrix::paint() {
    const tpaintinfo pi = paintinfo();
    const trect field = pi.inner;
    const int32_t w = field.width();
    const int32_t h = field.height();
    if (w > 0 && h > 0) {
        // Each column is two vertical gradients (white to hue, hue to
        // black), so the field costs two fills per column.
        const int32_t huewidth = w - greywidth(w);
        // Rows 0 to middle run from white to the hue, and the rest from the hue to black; with h
        // 100, middle is 49.
        const int32_t middle = (h - 1) / 2;
        for (int32_t x = 0; x < huewidth; ++x) {
            const uint32_t hue = huecolour(x, huewidth);
            const int32_t left = field.left + x;
            fillrect(trect{left, field.top, left, field.top + middle}, white, false, "g100", hue);
            // A one-row field has no lower half to fill.
            if (middle + 1 < h)
                fillrect(trect{left, field.top + middle + 1, left, field.bottom}, hue, false, "g100", black);
        }
        // The leftover right-hand columns form the grey band, running from white to black.
        if (huewidth < w)
            fillrect(trect{field.left + huewidth, field.top, field.right, field.bottom}, white, false, "g100", black);
    }
    if (pi.borderwidth > 0) band(pi.local, pi.border, pi.rounded, pi.borderwidth, shade(pi.background, -20));
}

// ---- input -----------------------------------------------------------------------

bool tbasiccolormatrix::input(const tinput& event) {
    tbasicsystem* s = system();
    if (s == nullptr) return false;
    const tcontrolguard guard(*this);
    // Disabling the control drops any drag in progress so that it cannot resume.
    if (!enabled()) cross.cancel();
    const tdrag::tstep step = enabled() ? cross.track(event, localrect()) : tdrag::tstep::none;
    // The press takes a colour at once; the drag only once the pointer went
    // further than a jitter, and then wherever it is, inside the field or not.
    const bool picking = cross.active && event.leftheld() && (event.kind == tinputkind::press || event.moved);
    // Samples once when the drag starts and again on each move while the left button is held.
    if (step == tdrag::tstep::started || (picking && step == tdrag::tstep::moved)) {
        uint32_t taken = 0;
        // current is updated before the hook, so the hook sees the new colour; a colour equal to
        // the current one fires nothing.
        if (screencolour(*s, bounds().left + event.at.x, bounds().top + event.at.y, taken) && taken != current) {
            current = taken;
            callhook(*this, oncolourchange, *this, taken);
        }
    }
    if (guard.alive()) callhook(*this, oninput, *s, event);
    // The event is claimed only while a pick is in progress.
    return picking;
}
