// Section index:
//   creation and factories
//   range and value
//   geometry (height, part rectangles, button arrangement)
//   timer work (hold to repeat, follow settings)
//   paint
//   input

#include "fenncore/controls/settings/tbasicint.h"

#include "fenncore/controls/settings/settingparts.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/data/textformat.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/imaging/tfont.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tinput.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Holding a step button repeats after 2000 ms; the repeat interval is set in timerwork.
constexpr int32_t repeatafter = 2000;   // ms a step button is held before it repeats

// A part's value serves as the index into layout parts and buttons. Paint and input treat indices
// 0..4 as the parts with buttons.
int32_t index(tintpart part) { return static_cast<int32_t>(part); }

bool isstep(tintpart part) {
    // The default part is no step, so holding it never repeats.
    return part == tintpart::less || part == tintpart::more || part == tintpart::less2 || part == tintpart::more2;
}

// A step as its button shows it: steps up carry a plus sign.
std::string steplabel(int32_t step) { return step > 0 ? "+" + thousands(step) : thousands(step); }

} // namespace

// ---- creation and factories ----------------------------------------------------------

tbasicint::tbasicint(tbasiccontrol* owner) : tbasicint(owner, true) {}

tbasicint::tbasicint(tbasiccontrol* owner, bool ready) : tbasicsetting(owner) {
    // The repeat schedule starts from the time of creation; each press resets it.
    nextrepeat = msclock();
    finishcreation(ready);
}

tbasicint* tbasiccontrol::addnumber(const std::string& caption, const std::string& helptext, const std::string& highlight,
                                   int32_t minimum, int32_t maximum, int32_t value, int32_t defaultvalue) {
    // Passing an empty key means no stored value is read and reload does nothing.
    return addnumberkey(caption, helptext, highlight, minimum, maximum, value, defaultvalue, "");
}

tbasicint* tbasiccontrol::addnumberkey(const std::string& caption, const std::string& helptext,
                                      const std::string& highlight, int32_t minimum, int32_t maximum, int32_t value,
                                      int32_t defaultvalue, const std::string& key) {
    // Returns nullptr when creation failed. The highlight is set before the limits, so the first
    // value change already sees it.
    auto* made = makesettingcontrol<tbasicint>(this, caption, helptext);
    if (made == nullptr) return nullptr;
    made->highlightname = highlight;
    made->setlimits(minimum, maximum, key, value, defaultvalue);
    return made;
}

// ---- range and value -----------------------------------------------------------------

void tbasicint::setlimits(int32_t minimum, int32_t maximum, const std::string& keyvalue, int32_t v,
                          int32_t defaultvalue) {
    // Reversed bounds are swapped, so (10, 0) means 0..10.
    if (minimum > maximum) std::swap(minimum, maximum);
    // A key reads the stored value, with v as fallback, and is remembered for reload.
    if (!keyvalue.empty()) {
        keyname = keyvalue;
        v = sysvars()->getidef(keyname, v);
    }
    // The value and the default are clamped into the range. For example, v 15 in 0..10 becomes 10.
    v = std::clamp(v, minimum, maximum);
    defaultvalue = std::clamp(defaultvalue, minimum, maximum);
    // A changed range or default marks the look and repaints, separately from a value change.
    if (minimum != low || maximum != high || defaultvalue != defvalue) {
        low = minimum;
        high = maximum;
        defvalue = defaultvalue;
        notelook();
        requestpaint();
    }
    // An unchanged value returns here, so onvaluechange fires only on a real change, and then with
    // the clamped value.
    if (v == current) return;
    current = v;
    notechange();
    requestpaint();
    callhook(*this, onvaluechange, *this, v);
}

// setvalue keeps the range and default and reads no key, so it only clamps and notifies.
void tbasicint::setvalue(int32_t v) { setlimits(low, high, "", v, defvalue); }

int32_t tbasicint::value() const { return std::clamp(current, low, high); }

void tbasicint::reload() {
    // The current value is the fallback when the stored key gives nothing.
    if (!keyname.empty()) setlimits(low, high, keyname, current, defvalue);
}

void tbasicint::setsteps(int32_t small, int32_t smalldown, int32_t big, int32_t bigdown) {
    // Down steps are added as they are, so they are given as negative numbers and steplabel shows
    // them without a plus sign.
    if (small == stepsmall && smalldown == stepsmalldown && big == stepbig && bigdown == stepbigdown) return;
    stepsmall = small;
    stepsmalldown = smalldown;
    stepbig = big;
    stepbigdown = bigdown;
    requestpaint();
}

void tbasicint::setshowbigsteps(bool value) {
    if (value == showbig) return;
    showbig = value;
    requestpaint();
}

void tbasicint::setshowdefault(bool value) {
    if (value == showdef) return;
    showdef = value;
    requestpaint();
}

void tbasicint::setshowvalue(bool value) {
    if (value == showval) return;
    showval = value;
    requestpaint();
}

void tbasicint::setsuffix(const std::string& text) {
    if (text == suffixtext) return;
    suffixtext = text;
    requestpaint();
}

void tbasicint::steppart(tintpart part) {
    switch (part) {
    case tintpart::def: setvalue(defvalue); break;
    // Steps start from the clamped value, and setvalue clamps the result. For example, at value 10
    // in 0..10, a step of +5 stays at 10.
    case tintpart::more: setvalue(value() + stepsmall); break;
    case tintpart::less: setvalue(value() + stepsmalldown); break;
    case tintpart::more2: setvalue(value() + stepbig); break;
    case tintpart::less2: setvalue(value() + stepbigdown); break;
    default: break;
    }
}

void tbasicint::dragto(int32_t moved) {
    // The whole width of the control spans the whole range, so a drag
    // across it moves from one end to the other whatever the range.
    const double span = static_cast<double>(high) - low + 1;
    // Moves are measured from the press position and applied to valueatpress, so repeated moves do
    // not accumulate error. For example, in 0..99 (span 100) on a 200-wide control, 50 pixels from
    // value 10 give 10 + 25 = 35.
    const double steps = static_cast<double>(moved) / std::max(width(), 1) * span;
    const double target =
        std::clamp(std::round(valueatpress + steps), static_cast<double>(low), static_cast<double>(high));
    setvalue(static_cast<int32_t>(target));
}

// ---- geometry ------------------------------------------------------------------------

// The caption row and the bar row.
int32_t tbasicint::heightfor(int32_t) const { return heightforrows(2); }

std::string tbasicint::rowtext() const {
    // The same text is drawn by paint and measured by layout to decide which buttons fit.
    if (!showval) return caption();
    return caption() + " " + thousands(value()) + suffixtext;
}

std::string tbasicint::partlabel(tintpart part) const {
    switch (part) {
    case tintpart::less: return steplabel(stepsmalldown);
    case tintpart::more: return steplabel(stepsmall);
    case tintpart::def: return thousands(defvalue);
    case tintpart::less2: return steplabel(stepbigdown);
    case tintpart::more2: return steplabel(stepbig);
    default: return "";
    }
}

tbasicint::tlayout tbasicint::layout() const {
    // The layout is computed afresh on every call; paint, input and partrect each ask for it.
    tlayout out;
    const int32_t z = zoom();
    const int32_t r = settingsrowheight();
    const int32_t pad = std::max(borderwidth(), 1);
    const trect local = localrect();
    const trect inner{pad, pad, local.right - pad, local.bottom - pad};
    const tvirtualinfo& set = colourset();
    const tfont& font = settingfont();
    const int32_t lineheight = std::max(set.fontheight, set.boldheight);
    out.texty = inner.top + (r - lineheight) / 2;
    // The text starts at inner.left + 5, as in paint; buttons must start right of its last pixel.
    const int32_t textright = inner.left + 5 + textwidth(font, rowtext()) - 1;

    // Buttons sit right-aligned on the upper row; the first arrangement
    // whose leftmost button clears the text wins.
    const int32_t minbutton = guisettings().touch ? 32 * z : 0;
    // With touch, buttons are at least 32 per zoom step wide.
    auto buttonwidth = [&](tintpart part) {
        return std::max(textwidth(font, " " + partlabel(part) + " "), minbutton);
    };
    // Arrangements run from most to fewest buttons: all, then without big steps (only when the
    // default shows), small steps only, then the default alone. When none fits, no button gets a
    // rectangle; input then resets their presses and paint draws empty parts.
    std::vector<std::vector<tintpart>> arrangements;
    std::vector<tintpart> full{tintpart::less, tintpart::more};
    if (showdef) full.push_back(tintpart::def);
    if (showbig) {
        full.push_back(tintpart::less2);
        full.push_back(tintpart::more2);
    }
    arrangements.push_back(full);
    if (showdef) arrangements.push_back({tintpart::less, tintpart::more, tintpart::def});
    arrangements.push_back({tintpart::less, tintpart::more});
    if (showdef) arrangements.push_back({tintpart::def});
    const int32_t buttontop = inner.top + z;
    const int32_t buttonbottom = inner.top + r - 1 - z;
    for (const auto& arrangement : arrangements) {
        int32_t total = 0;
        for (tintpart part : arrangement) total += buttonwidth(part);
        // Adds gaps of 2z between buttons. For example, buttons 30 and 40 wide at z 1 total 72, so
        // x = inner.right - 2 - 72 + 1.
        total += 2 * z * static_cast<int32_t>(arrangement.size() - 1);
        int32_t x = inner.right - 2 * z - total + 1;
        if (x <= textright) continue;
        for (tintpart part : arrangement) {
            const int32_t w = buttonwidth(part);
            out.parts[index(part)] = trect{x, buttontop, x + w - 1, buttonbottom};
            x += w + 2 * z;
        }
        break;
    }
    const int32_t bartop = inner.top + r;
    out.parts[index(tintpart::bar)] =
        trect{inner.left + 2 * z, bartop + z, inner.right - 2 * z, std::min(bartop + r - 1 - z, inner.bottom - z)};
    return out;
}

trect tbasicint::partrect(tintpart part) const {
    if (part == tintpart::none) return trect{};
    return layout().parts[index(part)];
}

// ---- timer work ----------------------------------------------------------------------

void tbasicint::timerwork() {
    if (system() == nullptr) return;
    const int64_t now = msclock();
    // Value hooks may free the control.
    const tcontrolguard guard(*this);
    // Hold to repeat: after two seconds on a step button its step runs
    // again, faster the longer the hold lasts. A step part is pressed only
    // from a left press to its release.
    if (isstep(pressed)) {
        const tpress& button = buttons[index(pressed)];
        const int64_t hold = now - pressedtime;
        // A repeat runs only while the button is still held under the pointer, the control is
        // enabled, the hold has reached 2000 ms and the next repeat time has come.
        if (button.held && button.hovered && enabled() && hold >= repeatafter && now >= nextrepeat) {
            // The interval shortens with the hold: 300 ms up to 7 s, 100 ms up to 20 s, then 50
            // ms. For example, a hold of 8000 ms schedules the next step 100 ms later.
            nextrepeat = now + (hold <= 7000 ? 300 : hold <= 20000 ? 100 : 50);
            steppart(pressed);
            if (!guard.alive()) return;
        }
    }
    // settingsdue is told whether no part is pressed; reload, which may call hooks, runs only when
    // it returns true.
    if (settingsdue(pressed == tintpart::none)) {
        reload();
        if (!guard.alive()) return;
    }
    reportchanges();
}

// ---- paint ---------------------------------------------------------------------------

void tbasicint::paint() {
    const tsettingpaint look = startpaint();
    const tpaintinfo& pi = look.pi;
    const tlayout parts = layout();
    drawtext(pi.inner, pi.inner.left + 5, parts.texty, *look.font, pi.feather, rowtext(), pi.text);
    for (int32_t i = 0; i < 5; ++i) {
        const auto part = static_cast<tintpart>(i);
        // A button shows pressed only while its press is held and over it.
        const bool down = pressed == part && buttons[i].held && buttons[i].hovered;
        paintpart(look, parts.parts[i], down, " " + partlabel(part) + " ");
    }
    const trect& bar = parts.parts[index(tintpart::bar)];
    paintpart(look, bar, false, "");
    if (!bar.isempty()) {
        // The fill is the value's share of the range, with a divisor of at least 1. For example,
        // value 25 in 0..100 on a 200-wide bar fills 50 pixels, and low == high fills nothing.
        const double share = (static_cast<double>(value()) - low) / std::max(static_cast<double>(high) - low, 1.0);
        const auto filled = static_cast<int32_t>(std::lround(share * bar.width()));
        if (filled > 0) paintpart(look, trect{bar.left, bar.top, bar.left + filled - 1, bar.bottom}, true, "");
    }
    paintframe(look);
}

// ---- input ---------------------------------------------------------------------------

bool tbasicint::input(const tinput& event) {
    tbasicsystem* s = system();
    if (s == nullptr) return false;
    const tcontrolguard guard(*this);
    bool claimed = false;
    if (!event.ispointer()) {
        int32_t to = value();
        // Keys are mapped through keymove with the steps and range. Its claim stands even when
        // disabled, but the value changes only when enabled.
        claimed = keymove(event, tkeysteps{value(), stepsmalldown, stepsmall, stepbigdown, stepbig, low, high}, to);
        if (claimed && enabled()) setvalue(to);
    } else {
        const tlayout parts = layout();
        tintpart clicked = tintpart::none;
        for (int32_t i = 0; i < 5; ++i) {
            if (parts.parts[i].isempty()) {
                // Parts without a rectangle have their press reset, so a button that stopped
                // fitting cannot click.
                buttons[i].reset(*this);
            } else if (buttons[i].update(*this, event, parts.parts[i])) {
                clicked = static_cast<tintpart>(i);
            }
        }
        // A press anywhere on the control grabs it; one that a step button
        // took is that button's, any other drags the bar. A control that
        // cannot be used lets go, as its buttons do.
        const bool usable = enabled() && isdisplayed();
        if (!usable) knob.cancel();
        const tdrag::tstep step = usable ? knob.track(event, localrect()) : tdrag::tstep::none;
        if (event.kind == tinputkind::press) {
            pressed = tintpart::none;
            // On a press that starts a drag, the last held button becomes the pressed part,
            // otherwise the bar. The value and the press time are saved for dragging and for the
            // repeat schedule.
            if (step == tdrag::tstep::started) {
                pressed = tintpart::bar;
                for (int32_t i = 0; i < 5; ++i) {
                    if (buttons[i].held) pressed = static_cast<tintpart>(i);
                }
                valueatpress = value();
                pressedtime = nextrepeat = msclock();
                requestpaint();
            }
        } else if (event.leftheld()) {
            // Moves drag only when the press went to the bar.
            if (pressed == tintpart::bar && step == tdrag::tstep::moved) dragto(knob.offset(event).x);
        } else if (pressed != tintpart::none) {
            // The release: a button released over itself runs its action
            // (once more after a repeating hold).
            pressed = tintpart::none;
            requestpaint();
            // A button runs its step only when released over itself; releasing elsewhere just ends
            // the press.
            if (clicked != tintpart::none) steppart(clicked);
        }
    }
    // oninput is called for every event while the control lives. Pointer events are never claimed;
    // only key moves return true.
    if (guard.alive()) callhook(*this, oninput, *s, event);
    return claimed;
}
