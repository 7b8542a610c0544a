// Section index:
//   creation and sizes
//   colour and strip
//   paint
//   input and shortcuts
//   menu and commands

#include "fenncore/controls/settings/tbasiccolor.h"

#include "fenncore/controls/dialogs/colourdialogs.h"
#include "fenncore/controls/settings/colourpick.h"
#include "fenncore/controls/dialogs/dialogs.h"
#include "fenncore/controls/settings/settingparts.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/imaging/tfont.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/keycodes.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tinput.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>

namespace {

// Blends each 8-bit channel step/steps of the way from `from` to `to`, rounding to the nearest
// value; for example, from 0 to 255 at step 1 of 2 gives (255·2 + 2) / 4 = 128. With steps zero or
// negative the start colour comes back unchanged.
uint32_t mixcolours(uint32_t from, uint32_t to, int32_t step, int32_t steps) {
    if (steps <= 0) return from;
    const auto channel = [&](int32_t shift) {
        const int32_t a = static_cast<int32_t>((from >> shift) & 0xFFu);
        const int32_t b = static_cast<int32_t>((to >> shift) & 0xFFu);
        return a + ((b - a) * step * 2 + steps) / (2 * steps);
    };
    return rgbof(channel(0), channel(8), channel(16));
}

// The shade at column x of a strip `width` pixels wide: four gradients side
// by side, each a quarter of the width.
uint32_t shadeat(uint32_t strip, int32_t x, int32_t width) {
    // A zero or negative width is treated as 1 so the quarter arithmetic never divides by zero.
    width = std::max(width, 1);
    const uint32_t inverse = invertcolour(strip);
    const uint32_t stops[5] = {0x000000u, strip, 0xFFFFFFu, inverse, 0x000000u};
    // The quarter picks the gradient, and x runs from 0 to steps inside it. For width 100 and x
    // 30: quarter 1, start 25, end 50, so the strip-to-white gradient is mixed at step 5 of 24.
    // Its last column, x 49, lands exactly on white.
    const int32_t quarter = std::clamp(x * 4 / width, 0, 3);
    const int32_t start = quarter * width / 4;
    const int32_t end = (quarter + 1) * width / 4;
    return mixcolours(stops[quarter], stops[quarter + 1], x - start, std::max(end - start - 1, 1));
}

// Black or white, whichever reads on the colour.
uint32_t inkon(uint32_t colour) {
    // Weighs the channels by the usual 0.299/0.587/0.114 luma weights, scaled by 1000, with red in
    // the low byte. A brightness of 140 or more out of 255 gets black ink; for example, pure blue
    // gives 255·114 = 29070 and so gets white.
    const int32_t r = colour & 0xFF;
    const int32_t g = (colour >> 8) & 0xFF;
    const int32_t b = (colour >> 16) & 0xFF;
    return r * 299 + g * 587 + b * 114 >= 140000 ? 0x000000u : 0xFFFFFFu;
}

// One swatch menu item; `key` is the letter that, with Ctrl, runs `command` both from the menu and
// through shortcut().
struct tmenuline {
    const char* caption;
    ticon icon;
    const char* help;
    const char* command;
    char key;
};

// The order here is the menu's order; showcolourmenu puts a separator after the "copynum" entry.
constexpr tmenuline menulines[] = {
    {"Copy as HEX", iconcopy20, "Copy color to clipboard in hex format", "copyhex", 'H'},
    {"Copy as RGB", iconcopy20, "Copy color to clipboard in red green blue format", "copyrgb", 'R'},
    {"Copy as Number", iconcopy20, "Copy color to clipboard as whole number", "copynum", 'N'},
    {"Paste", iconpaste20, "Paste color from clipboard", "paste", 'P'},
    {"Invert", iconinvert20, "Invert color", "invert", 'V'},
};

} // namespace

// ---- creation and sizes --------------------------------------------------------

tbasiccolor::tbasiccolor(tbasiccontrol* owner, bool ready) : tbasiccontrol(owner, false) {
    standardcolours = true;
    // Sizes are set only when the control was registered; when `ready` is false, setready is left
    // to the caller.
    if (!failed()) {
        setheight(heightfor(width()));
        if (ready) setready();
    }
}

tbasiccolor* tbasiccontrol::addcolour(const std::string& text, const std::string& helptextvalue, uint32_t colour,
                                      bool fullwidthvalue) {
    auto* swatch = makesettingcontrol<tbasiccolor>(this, text, helptextvalue);
    if (swatch == nullptr) return nullptr;
    swatch->fullwidth = fullwidthvalue;
    // setcolour moves both the colour and the strip to the given colour.
    swatch->setcolour(colour);
    return swatch;
}

int32_t tbasiccolor::heightfor(int32_t) const {
    // The width plays no part: two font lines plus borders and 2 pixels, at least minheight and
    // 40. With a 1-pixel border and 14-pixel font that is 32, so 40 wins.
    return std::max({2 * borderwidth() + 2 * colourset().fontheight + 2, minheight, 40});
}

int32_t tbasiccolor::preferredwidth(int32_t available) const {
    // Prefers 100 pixels or minwidth, whichever is larger, but never more than `available`, and 0
    // when that is negative.
    return std::clamp(std::max(100, minwidth), 0, std::max(available, 0));
}

// ---- colour and strip ------------------------------------------------------------

bool tbasiccolor::change(uint32_t colour, uint32_t stripvalue) {
    // Only the low 24 bits count, so two values that differ in the top byte compare equal.
    colour &= 0xFFFFFFu;
    stripvalue &= 0xFFFFFFu;
    // While a strip pick is held the strip stays where it is, so the shades under the pointer do
    // not shift as one is taken.
    if (acquire) stripvalue = strip;
    // An unchanged colour and strip cause no repaint and no hook call.
    if (colour == value && stripvalue == strip) return true;
    value = colour;
    strip = stripvalue;
    requestpaint();
    return callhook(*this, oncolourchange, *this, colour);
}

void tbasiccolor::setcolour(uint32_t colour) { change(colour, colour); }

void tbasiccolor::setshademode(bool on) {
    if (on == shaded) return;
    shaded = on;
    // A held strip pick ends whenever the mode switches.
    acquire = false;
    requestpaint();
}

trect tbasiccolor::striprect() const {
    // Returns a rectangle with right below left, that is, an empty one.
    if (!shaded) return trect{0, 0, -1, -1};
    const int32_t bw = borderwidth();
    const trect inner{bw, bw, width() - 1 - bw, height() - 1 - bw};
    // The strip takes the lower half of the inner area, inset 2 pixels on each side; with height
    // 40 and border 1, inner runs from 1 to 38 and the strip starts at row 20.
    const int32_t top = inner.top + inner.height() / 2;
    return trect{inner.left + 2, top, inner.right - 2, inner.bottom};
}

// ---- paint -------------------------------------------------------------------------

void tbasiccolor::paint() {
    const tpaintinfo pi = paintinfo();
    const trect inner = pi.inner;
    if (inner.width() <= 0 || inner.height() <= 0) return;
    trect swatch = inner;
    if (shaded) {
        const trect s = striprect();
        swatch.bottom = s.top - 1;
        // Clears the whole lower half, including the 2-pixel margins beside the strip.
        fillrect(trect{inner.left, s.top, inner.right, inner.bottom}, pi.background);
        // One vertical line per strip column, each in its own shade.
        for (int32_t x = 0; x < s.width(); ++x) vline(s.left + x, s.top, s.bottom, shadeat(strip, x, s.width()));
    }
    fillrect(swatch, value);
    // The caption on the left and the colour's hex form on the right, in
    // whichever of black and white reads on the colour.
    const tvirtualinfo& set = colourset();
    const tfont& font = bold ? set.boldfont : set.font;
    // A disabled swatch dims its ink with shade(…, 100).
    const uint32_t ink = pi.enabled ? inkon(value) : shade(inkon(value), 100);
    const int32_t y = swatch.top + std::max((swatch.height() - pi.lineheight) / 2, 0);
    const std::string hex = colourhex(value);
    const int32_t hexx = swatch.right - 5 - textwidth(font, hex);
    drawtext(swatch, swatch.left + 5, y, font, pi.feather, caption(), ink);
    // The hex text is drawn only when it fits at least 10 pixels clear of the caption; otherwise
    // it is left out.
    if (hexx > swatch.left + 5 + textwidth(font, caption()) + 10) drawtext(swatch, hexx, y, font, pi.feather, hex, ink);
    if (pi.borderwidth > 0) band(pi.local, pi.border, pi.rounded, pi.borderwidth, shade(pi.background, -20));
}

// ---- input and shortcuts -----------------------------------------------------------

bool tbasiccolor::takescreencolour(const tpoint& at) {
    tbasicsystem* s = system();
    uint32_t taken = 0;
    // When the system or the screen read is missing, nothing changes and true is returned, since
    // the swatch still exists.
    if (s == nullptr || !screencolour(*s, bounds().left + at.x, bounds().top + at.y, taken)) return true;
    return change(taken, taken);
}

// A click released on the swatch at `at`; false when the swatch was freed.
bool tbasiccolor::clicked(int32_t button, const tpoint& at) {
    // A pick from the strip: a left button release in shade mode, on a press that began on the
    // strip.
    const bool strippick = button == 1 && shaded && acquire;
    // The strip is rebuilt around the colour once any press ends, before a
    // menu or the chooser opens over the swatch.
    if (strippick && !takescreencolour(at)) return false;
    // Ending any press in shade mode clears acquire and then re-centres the strip on the colour
    // now chosen.
    if (shaded) {
        acquire = false;
        if (!change(value, value)) return false;
    }
    // A strip pick is finished here; it opens neither the chooser nor the menu.
    if (strippick) return true;
    if (button == 1 && chooser) {
        tbasicsystem* s = system();
        int32_t chosen = static_cast<int32_t>(value);
        // The chooser runs a modal loop in which the swatch may go.
        const tcontrolguard guard(*this);
        // Cancelling the chooser leaves the colour as it was.
        if (!choosecolour(*s, chosen)) return true;
        if (!guard.alive()) return false;
        return change(static_cast<uint32_t>(chosen), static_cast<uint32_t>(chosen));
    }
    // Right clicks, and left clicks when chooser is off, open the menu.
    showcolourmenu();
    return true;
}

bool tbasiccolor::input(const tinput& event) {
    tbasicsystem* s = system();
    if (s == nullptr) return false;
    // clicked() and the hooks may free the swatch, so everything after them checks this guard.
    const tcontrolguard guard(*this);
    bool claimed = false;
    // Keys pass on: Enter still confirms the dialog around a swatch that
    // took the focus with a click.
    if (event.ispointer() && enabled()) {
        const bool click = press.update(*this, event, localrect());
        const bool inside = localrect().contains(event.at.x, event.at.y);
        if (event.kind == tinputkind::press) {
            claimed = true;
            // Whether a press acquires from the strip depends only on where the press began.
            if (shaded && event.button == 1) acquire = striprect().contains(event.pressedat.x, event.pressedat.y);
        } else if (event.leftheld() && event.moved) {
            claimed = true;
            // While dragging, a colour is taken when the press began on the strip or when the
            // pointer is outside the swatch; a drag over the upper swatch part takes nothing.
            if (acquire || !inside) takescreencolour(event.at);
        } else if (event.kind == tinputkind::release && event.button != 0) {
            claimed = true;
            // A left release counts as a click only when press tracking saw a click and no drag
            // started.
            if (click && event.button == 1 && !event.dragstarted) {
                clicked(1, event.at);
            } else if (event.button == 3 && event.over && inside) {
                clicked(3, event.at);
            } else if (shaded) {
                acquire = false;
                change(value, value);
            }
        }
    }
    if (guard.alive()) callhook(*this, oninput, *s, event);
    return claimed;
}

bool tbasiccolor::shortcut(int32_t code) {
    // Only Ctrl combinations without Alt are considered.
    if ((code & keycode::ctrlbit) == 0 || (code & keycode::altbit) != 0) return false;
    const tbasicsystem* s = system();
    if (s == nullptr || !enabled() || !isdisplayed()) return false;
    // The keys are offered to every control; only the window the user is
    // working in answers them.
    const tbasiccontrol* focus = s->focuscontrol();
    if (focus == nullptr || focus->windowof() != windowof()) return false;
    const int32_t key = keyof(code);
    if (key == keycode::ctrlletter + 'I') return runcommand("copypix");
    for (const tmenuline& line : menulines) {
        if (key == keycode::ctrlletter + line.key) return runcommand(line.command);
    }
    return false;
}

// ---- menu and commands -------------------------------------------------------------

void tbasiccolor::showcolourmenu() {
    tbasicsystem* s = system();
    if (s == nullptr || !enabled()) return;
    const tplatformdriver* driver = s->host();
    bool pastable = false;
    // An exception from the clipboard query is taken to mean that there is no text to paste.
    try {
        pastable = driver != nullptr && driver->hasclipboardtext();
    } catch (...) {
    }
    tstr8 menu;
    for (const tmenuline& line : menulines) {
        // Paste is greyed out when the clipboard holds no text.
        const bool enabledline = std::string(line.command) != "paste" || pastable;
        additem(menu, line.icon, line.caption, enabledline, keycode::ctrlletter + line.key, 1, line.command, line.help);
        // A line parts the three copies from paste and invert.
        if (std::string(line.command) == "copynum") addseparator(menu);
    }
    finishmenu(menu);
    std::string command;
    bool chosen = false;
    bool alive = true;
    // A system menu hook, when set, replaces the popup list, and callhookfor reports through
    // `alive` whether the swatch survived.
    if (s->menushower) {
        int32_t itemvalue = 0;
        int32_t code = 0;
        chosen = callhookfor(*this, alive, false, s->menushower, *this, std::string("Color"), itemvalue, command, code);
    } else {
        // The list runs a modal loop in which the swatch may go.
        const tcontrolguard guard(*this);
        tpopupoptions options;
        options.help = "Color menu";
        tmenuchoice choice;
        try {
            // An exception from the list counts as nothing chosen.
            chosen = showlist(*s, menu, "popcolormenu", this, "Color", options, choice);
        } catch (...) {
            chosen = false;
        }
        command = choice.command;
        alive = guard.alive();
    }
    // A freed swatch runs no command.
    if (!chosen || !alive) return;
    runcommand(command);
}

bool tbasiccolor::runcommand(const std::string& command) {
    tbasicsystem* s = system();
    tplatformdriver* driver = s != nullptr ? s->host() : nullptr;
    // A clipboard that cannot be set is reported on the help line; the command still counts as
    // handled.
    const auto copy = [&](const std::string& text) {
        try {
            if (driver == nullptr || !driver->setclipboardtext(text)) s->helpline = "The clipboard could not be set";
        } catch (...) {
        }
        return true;
    };
    if (command == "copyhex") return copy(colourhex(value));
    if (command == "copyrgb") return copy(colourrgb(value));
    if (command == "copynum") return copy(colournumber(value));
    // "copypix" is accepted and does nothing.
    if (command == "copypix") return true;
    if (command == "invert") {
        const uint32_t inverted = invertcolour(value);
        change(inverted, inverted);
        return true;
    }
    if (command == "paste") {
        std::string text;
        try {
            if (driver != nullptr && driver->hasclipboardtext()) text = driver->clipboardtext();
        } catch (...) {
            text.clear();
        }
        // An empty clipboard leaves the colour alone; any other text becomes whatever
        // colourfromtext makes of it.
        if (!text.empty()) {
            const uint32_t pasted = colourfromtext(text);
            change(pasted, pasted);
        }
        return true;
    }
    // Unknown commands return false, so the caller can tell that none ran.
    return false;
}
