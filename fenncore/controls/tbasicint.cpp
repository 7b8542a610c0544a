// Section index:
//   creation and factories
//   range and value
//   geometry (height, part rectangles, button arrangement)
//   timer work (hold to repeat, follow settings, change reports)
//   paint
//   input

#include "fenncore/controls/tbasicint.h"

#include "fenncore/data/textformat.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/imaging/tfont.h"
#include "fenncore/system/keycodes.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t repeatafter = 2000;   // ms a step button is held before it repeats

// The enum value is the part's slot in the layout's parts array and in buttons.
int32_t index(tintpart part) { return static_cast<int32_t>(part); }

// Only these four parts repeat on a long hold; the default button does not.
bool isstep(tintpart part) {
    return part == tintpart::less || part == tintpart::more || part == tintpart::less2 || part == tintpart::more2;
}

// A step as its button shows it: steps up carry a plus sign.
std::string steplabel(int32_t step) { return step > 0 ? "+" + thousands(step) : thousands(step); }

} // namespace

// ---- creation and factories ----------------------------------------------------------

tbasicint::tbasicint(tbasiccontrol* owner) : tbasicint(owner, true) {}

// The repeat clock and the settings generation start at now, so a new control neither repeats nor
// reloads at once.
tbasicint::tbasicint(tbasiccontrol* owner, bool ready) : tbasiccontrol(owner, false) {
    standardcolours = true;
    setmargin(1);
    nextrepeat = msclock();
    seengeneration = settingsgeneration();
    if (!failed()) {
        setheight(heightfor(width()));
        if (ready) setready();
    }
}

tbasicint* tbasiccontrol::addnumber(const std::string& caption, const std::string& helptext, const std::string& highlight,
                                   int32_t minimum, int32_t maximum, int32_t value, int32_t defaultvalue) {
    return addnumberkey(caption, helptext, highlight, minimum, maximum, value, defaultvalue, "");
}

tbasicint* tbasiccontrol::addnumberkey(const std::string& caption, const std::string& helptext,
                                      const std::string& highlight, int32_t minimum, int32_t maximum, int32_t value,
                                      int32_t defaultvalue, const std::string& key) {
    // A failed control is deleted here and nullptr is returned, so callers must check the result.
    auto* made = new tbasicint(this);
    if (made->failed()) {
        delete made;
        return nullptr;
    }
    made->setcaption(caption);
    made->help = helptext;
    made->highlightname = highlight;
    // With an empty key the given value is used as is; with a key, setlimits asks the settings
    // store for it.
    made->setlimits(minimum, maximum, key, value, defaultvalue);
    return made;
}

// ---- range and value -----------------------------------------------------------------

void tbasicint::setlimits(int32_t minimum, int32_t maximum, const std::string& keyvalue, int32_t v,
                          int32_t defaultvalue) {
    // Reversed bounds are swapped: setlimits(10, 0, ...) gives the range 0..10.
    if (minimum > maximum) std::swap(minimum, maximum);
    if (!keyvalue.empty()) {
        keyname = keyvalue;
        // The given v is passed to getidef along with the key, so the store's answer replaces it.
        v = sysvars()->getidef(keyname, v);
    }
    // The value and the default are both clamped into the new range, so narrowing the range can
    // move the value and count as a change.
    v = std::clamp(v, minimum, maximum);
    defaultvalue = std::clamp(defaultvalue, minimum, maximum);
    // Range and default changes raise only lookcount, while value changes raise changecount.
    // timerwork then repaints for the first and calls changed for the second.
    if (minimum != low || maximum != high || defaultvalue != defvalue) {
        low = minimum;
        high = maximum;
        defvalue = defaultvalue;
        ++lookcount;
        requestpaint();
    }
    // An unchanged value runs no hook and raises no count.
    if (v == current) return;
    current = v;
    ++changecount;
    requestpaint();
    // onvaluechange runs at once, unlike changed, which waits for the timer step. Any exception it
    // throws is swallowed so the setter returns normally.
    if (onvaluechange) {
        try {
            onvaluechange(*this, v);
        } catch (...) {
        }
    }
}

// Keeps range and default, and passes an empty key so the store is never read. An out-of-range v
// is clamped.
void tbasicint::setvalue(int32_t v) { setlimits(low, high, "", v, defvalue); }

// Clamped again on read as a guard on the stored value.
int32_t tbasicint::value() const { return std::clamp(current, low, high); }

void tbasicint::reload() {
    // The current value is passed as the fallback to the store lookup.
    if (!keyname.empty()) setlimits(low, high, keyname, current, defvalue);
}

void tbasicint::setsteps(int32_t small, int32_t smalldown, int32_t big, int32_t bigdown) {
    // Down steps are added, not subtracted: less computes value() + stepsmalldown, so a down step
    // of -1 lowers the value by one.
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
    // Every case goes through setvalue, so a step past either end clamps to that end.
    case tintpart::def: setvalue(defvalue); break;
    case tintpart::more: setvalue(value() + stepsmall); break;
    case tintpart::less: setvalue(value() + stepsmalldown); break;
    case tintpart::more2: setvalue(value() + stepbig); break;
    case tintpart::less2: setvalue(value() + stepbigdown); break;
    default: break;
    }
}

void tbasicint::dragto(int32_t pointerx) {
    // The whole width of the control spans the whole range, so a drag
    // across it moves from one end to the other whatever the range.
    const double span = static_cast<double>(high) - low + 1;
    // Range 0..99 gives a span of 100. On a 200-pixel control, dragging 50 pixels right moves by
    // 25, so a press at 40 ends at 65.
    const double moved = static_cast<double>(pointerx - pressx) / std::max(width(), 1) * span;
    // The target is measured from the value and position at the press, not step by step, so
    // rounding never accumulates during a drag.
    const double target = std::clamp(std::round(valueatpress + moved), static_cast<double>(low), static_cast<double>(high));
    setvalue(static_cast<int32_t>(target));
}

// ---- geometry ------------------------------------------------------------------------

int32_t tbasicint::heightfor(int32_t) const {
    // Two rows: the caption with its buttons above, the bar below.
    return std::max(2 * std::max(borderwidth(), 1) + 2 * settingsrowheight(), minheight * zoom());
}

std::string tbasicint::rowtext() const {
    // With the value hidden the row is just the caption, and the layout gives the buttons more
    // room.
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
    tlayout out;
    const int32_t z = zoom();
    const int32_t r = settingsrowheight();
    const int32_t pad = std::max(borderwidth(), 1);
    const trect local = localrect();
    const trect inner{pad, pad, local.right - pad, local.bottom - pad};
    const tvirtualinfo& set = colourset();
    const tfont& font = bold ? set.boldfont : set.font;
    const int32_t lineheight = std::max(set.fontheight, set.boldheight);
    // The text is centred in the upper row by the taller of the plain and bold fonts.
    out.texty = inner.top + (r - lineheight) / 2;
    // The caption's last pixel, after its 5-pixel indent, which the leftmost button must clear.
    const int32_t textright = inner.left + 5 + textwidth(font, rowtext()) - 1;

    // Buttons sit right-aligned on the upper row; the first arrangement
    // whose leftmost button clears the text wins.
    const int32_t minbutton = guisettings().touch ? 32 * z : 0;
    auto buttonwidth = [&](tintpart part) {
        // Each button is its label padded with a space on both sides, at least 32 zoomed pixels
        // under touch.
        return std::max(textwidth(font, " " + partlabel(part) + " "), minbutton);
    };
    std::vector<std::vector<tintpart>> arrangements;
    std::vector<tintpart> full{tintpart::less, tintpart::more};
    if (showdef) full.push_back(tintpart::def);
    if (showbig) {
        full.push_back(tintpart::less2);
        full.push_back(tintpart::more2);
    }
    // Tried in order: every enabled button, then less, more and default, then less and more, then
    // default alone. If none fits, no button gets a rectangle and the row shows only the text.
    arrangements.push_back(full);
    if (showdef) arrangements.push_back({tintpart::less, tintpart::more, tintpart::def});
    arrangements.push_back({tintpart::less, tintpart::more});
    if (showdef) arrangements.push_back({tintpart::def});
    const int32_t buttontop = inner.top + z;
    const int32_t buttonbottom = inner.top + r - 1 - z;
    for (const auto& arrangement : arrangements) {
        int32_t total = 0;
        for (tintpart part : arrangement) total += buttonwidth(part);
        // Buttons are 2*z apart and end 2*z from the right edge. With z 1, two 30-pixel buttons
        // total 62, so x = inner.right - 63.
        total += 2 * z * static_cast<int32_t>(arrangement.size() - 1);
        int32_t x = inner.right - 2 * z - total + 1;
        // Touching the text's last pixel counts as overlap, so the next, smaller arrangement is
        // tried.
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
    // Each call recomputes the whole layout from the current size, text and settings.
    return layout().parts[index(part)];
}

// ---- timer work ----------------------------------------------------------------------

void tbasicint::timerwork() {
    tbasicsystem* s = system();
    if (s == nullptr) return;
    const int64_t now = msclock();
    const int32_t keepslot = slot;
    const int32_t keepserial = serial;
    // Value hooks may free the control.
    auto alive = [&] { return s->controlat(keepslot) == this && serial == keepserial; };
    // Hold to repeat: after two seconds on a step button its step runs
    // again, faster the longer the hold lasts.
    if (isstep(pressed) && s->leftheld()) {
        const tpress& button = buttons[index(pressed)];
        const int64_t hold = s->heldtime();
        // The pressed button must still be held and under the pointer. Sliding off pauses the
        // repeat without ending the press.
        if (button.held && button.hovered && enabled() && hold >= repeatafter && now >= nextrepeat) {
            // Holds of up to 7 s repeat every 300 ms, up to 20 s every 100 ms, and then every 50
            // ms. A 10 s hold repeats every 100 ms.
            nextrepeat = now + (hold <= 7000 ? 300 : hold <= 20000 ? 100 : 50);
            steppart(pressed);
            if (!alive()) return;
        }
    }
    // As in settingsdue, the generation is taken only when a reload may run. A press on any part
    // defers it, so a drag is not overwritten.
    if (follow && seengeneration != settingsgeneration() && !applyingsettings() && pressed == tintpart::none) {
        seengeneration = settingsgeneration();
        reload();
        if (!alive()) return;
    }
    if (lookcount != seenlook) {
        seenlook = lookcount;
        requestpaint();
    }
    // changed comes last because it may free the control.
    if (changecount != seenchanges) {
        seenchanges = changecount;
        changed();
    }
}

// ---- paint ---------------------------------------------------------------------------

void tbasicint::paint() {
    const tpaintinfo pi = barpaintinfo();
    const tlayout parts = layout();
    const std::string effect = guisettings().shaderound ? "g50" : "g-50";
    const tvirtualinfo& set = colourset();
    const tfont& font = bold ? set.boldfont : set.font;
    if (pi.rounded && parent() != nullptr && layer() == 0) fillrect(pi.local, parent()->paintinfo().background);
    fillrect(pi.local, pi.background, pi.rounded, effect, pi.barbackground);
    drawtext(pi.inner, pi.inner.left + 5, parts.texty, font, pi.feather, rowtext(), pi.text);

    // A part in its plain or its inverted (pressed, filled) look.
    auto box = [&](const trect& r, bool inverted, const std::string& label) {
        if (r.isempty()) return;
        if (inverted) {
            fillrect(r, pi.text, pi.rounded, effect, pi.accent);
        } else {
            fillrect(r, pi.background, pi.rounded, effect, pi.barbackground);
            outline(r, shade(pi.background, -20), pi.rounded);
        }
        if (label.empty()) return;
        const int32_t tx = r.left + (r.width() - textwidth(font, label)) / 2;
        const int32_t ty = r.top + (r.height() - pi.lineheight) / 2;
        drawtext(r, tx, ty, font, pi.feather, label, inverted ? pi.background : pi.text);
    };
    for (int32_t i = 0; i < 5; ++i) {
        const auto part = static_cast<tintpart>(i);
        // A button shows pressed only while it is the pressed part and the pointer is still over
        // it.
        const bool down = pressed == part && buttons[i].held && buttons[i].hovered;
        box(parts.parts[i], down, " " + partlabel(part) + " ");
    }
    const trect& bar = parts.parts[index(tintpart::bar)];
    box(bar, false, "");
    if (!bar.isempty()) {
        // The share of the range filled: a one-value range divides by 1, not 0. Value 25 in 0..100
        // gives 0.25, so a 200-pixel bar fills 50.
        const double share = (static_cast<double>(value()) - low) / std::max(static_cast<double>(high) - low, 1.0);
        const auto filled = static_cast<int32_t>(std::lround(share * bar.width()));
        // At the low end the fill is 0 and only the empty bar shows.
        if (filled > 0) box(trect{bar.left, bar.top, bar.left + filled - 1, bar.bottom}, true, "");
    }
    if (pi.borderwidth > 0) band(pi.local, pi.border, pi.rounded, pi.borderwidth, shade(pi.background, -20));
}

// ---- input ---------------------------------------------------------------------------

bool tbasicint::input() {
    tbasicsystem* s = system();
    if (s == nullptr) return false;
    const int32_t keepslot = slot;
    const int32_t keepserial = serial;
    auto alive = [&] { return s->controlat(keepslot) == this && serial == keepserial; };
    bool claimed = false;
    const int32_t code = s->keycodenow();
    const int32_t wheel = s->wheelnow();
    // One call handles one kind of input: a wheel first, then a key, otherwise the pointer.
    if (wheel != 0) {
        if (enabled()) {
            claimed = true;
            // A positive wheel lowers the value; setvalue clamps it.
            setvalue(value() - wheel);
        }
    } else if (code != keycode::none) {
        int32_t target = value();
        switch (keyof(code)) {
        case keycode::left:
        case keycode::up: target = value() + stepsmalldown; claimed = true; break;
        case keycode::right:
        case keycode::down: target = value() + stepsmall; claimed = true; break;
        case keycode::home: target = low; claimed = true; break;
        case keycode::end: target = high; claimed = true; break;
        case keycode::pageup: target = value() + stepbigdown; claimed = true; break;
        case keycode::pagedown: target = value() + stepbig; claimed = true; break;
        default: break;
        }
        // Navigation keys are claimed even while disabled, but then the value does not move.
        if (claimed && enabled()) setvalue(target);
    } else {
        const tlayout parts = layout();
        tintpart clicked = tintpart::none;
        for (int32_t i = 0; i < 5; ++i) {
            if (parts.parts[i].isempty()) {
                // Buttons without a rectangle are reset, so a hold or hover cannot outlive a
                // layout that hid them.
                buttons[i].reset(*this);
            } else if (buttons[i].update(*this, parts.parts[i])) {
                clicked = static_cast<tintpart>(i);
            }
        }
        body.update(*this, localrect());
        // On the press, the bar is the pressed part unless a button is also held. The value and
        // pointer x are kept as the drag anchor, and the repeat clock restarts.
        if (s->pressing()) {
            pressed = tintpart::none;
            if (body.held) {
                pressed = tintpart::bar;
                for (int32_t i = 0; i < 5; ++i) {
                    if (buttons[i].held) pressed = static_cast<tintpart>(i);
                }
                valueatpress = value();
                pressx = pointerat().left;
                nextrepeat = msclock();
                requestpaint();
            }
        } else if (s->leftheld()) {
            // Only a press that began on the bar, not on a button, drags.
            if (pressed == tintpart::bar && body.held) dragto(pointerat().left);
        } else if (pressed != tintpart::none) {
            // The release: a button released over itself runs its action
            // (once more after a repeating hold).
            pressed = tintpart::none;
            requestpaint();
            // A release over the pressed button runs its step; steppart comes after pressed is
            // cleared and the repaint is requested.
            if (clicked != tintpart::none) steppart(clicked);
        }
    }
    // If a hook freed the control, oninput is skipped and only the claim is returned.
    if (!alive()) return claimed;
    if (oninput) {
        // Exceptions from the hook are swallowed, so the claim is still returned.
        try {
            oninput(*s);
        } catch (...) {
        }
    }
    return claimed;
}
