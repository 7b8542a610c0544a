/*
 * Builds and runs modal dialog windows. Free helpers make the standard buttons, scale and centre
 * design sizes in the client area, and turn a tbasicscroll into a dialog window. tdialogwindow
 * holds one such window for the length of a call and watches it and the chosen focus control
 * through tcontrolguard, so its methods answer nullptr, 0 or false once either is freed. Calls go
 * in this order: construction, adding controls and buttons, focuson, run, then resultcode.
 */
#include "fenncore/controls/dialogs/tdialogwindow.h"

#include "fenncore/controls/bars/tbasichead.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/bars/tbasicscroll.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* makeraddress = "tarnwell.works";

// Negative countdowns become 0, which addbutton treats as no countdown; the standard caption stays
// the hint even when another caption is given.
tdialogbutton button(const std::string& given, const std::string& standard, int32_t picture, int32_t countdown,
                     int32_t value) {
    return tdialogbutton{given.empty() ? standard : given, picture, std::max(countdown, 0), standard, value};
}

// Fits the size into the client area and centres it, with inclusive right and bottom edges. In a
// 1000 x 700 client a 1200 x 300 request becomes 1000 wide and gives {0, 200, 999, 499}; no side
// goes below 16.
trect centred(const tbasicsystem& sys, int32_t width, int32_t height) {
    const int32_t cw = std::max(sys.clientwidth(), 1);
    const int32_t ch = std::max(sys.clientheight(), 1);
    width = std::clamp(width, 16, std::max(cw, 16));
    height = std::clamp(height, 16, std::max(ch, 16));
    const int32_t left = std::max((cw - width) / 2, 0);
    const int32_t top = std::max((ch - height) / 2, 0);
    return trect{left, top, left + width - 1, top + height - 1};
}

} // namespace

void keepclosebutton(tbasichead& head) {
    // A dialog is neither minimised nor maximised and has no program menu;
    // its title keeps the room those buttons would take.
    head.setbuttonvisible(tbasichead::menubutton, false);
    head.setbuttonvisible(tbasichead::minimisebutton, false);
    head.setbuttonvisible(tbasichead::togglebutton, false);
}

tdialogbutton okbutton(const std::string& caption, int32_t countdown) {
    return button(caption, "OK", iconyes20, countdown, dialogokvalue);
}

tdialogbutton cancelbutton(const std::string& caption, int32_t countdown) {
    return button(caption, "Cancel", iconclose20, countdown, dialogcancelvalue);
}

tdialogbutton closebutton(const std::string& caption, int32_t countdown) {
    return button(caption, "Close", iconyes20, countdown, dialogokvalue);
}

trect dialogrect(const tbasicsystem& sys, int32_t width, int32_t height) {
    tbasicsystem::scalesize(width, height);
    return centred(sys, width, height);
}

// With zoom 1.5 and font scale 1.2, a width of 300 becomes max(450, 360, 75) = 450. Font scales
// under 1 count as 1, so a positive size never shrinks below its design value; with zoom 0.5 a
// width of 300 stays 300.
void messagesize(int32_t& width, int32_t& height) {
    const tguisettings& settings = guisettings();
    const double z = settings.zoom;
    const double g = std::max(settings.fontscale, 1.0);
    const auto scaled = [](int32_t d, double by) { return static_cast<int32_t>(std::lround(d * by)); };
    const int32_t floor = std::max({scaled(50, z), scaled(50, g), 50});
    width = std::max({scaled(width, z), scaled(width, g), floor});
    height = std::max({scaled(height, z), scaled(height, g), floor});
}

trect messagerect(const tbasicsystem& sys, int32_t width, int32_t height) {
    messagesize(width, height);
    return centred(sys, width, height);
}

std::string dialoghelp() { return tbasicsystem::productname + " by " + makeraddress; }

// Frees the new container itself when turning it into a dialog fails, so the caller gets either a
// finished window or nullptr.
tbasicscroll* dialogwindow(tbasicsystem& sys, const trect& rect, int32_t titlepicture, const std::string& caption,
                           bool scrollingoff) {
    auto* window = new tbasicscroll(&sys);
    if (window->failed() || !dialogwindow(sys, *window, rect, titlepicture, caption, scrollingoff)) {
        delete window;
        return nullptr;
    }
    return window;
}

bool dialogwindow(tbasicsystem& sys, tbasicscroll& window, const trect& rect, int32_t titlepicture,
                  const std::string& caption, bool scrollingoff) {
    // Only a live top-level window of this system is accepted; a window with a parent is refused.
    if (window.failed() || window.system() != &sys || window.parent() != nullptr) return false;
    // Hidden until the modal run shows it, so nothing half-built is painted.
    window.setvisible(false);
    window.help = dialoghelp();
    window.setcaption(caption);
    window.makedialog(rect, titlepicture, -1, -1, scrollingoff, true, caption);
    if (tbasichead* head = window.titlebar()) {
        keepclosebutton(*head);
        // A long caption widens the window rather than running under the
        // Close button.
        const int32_t wanted = head->neededwidth() + 2 * window.borderwidth();
        // centred clamps the wider size to the client width, so even a very long caption never
        // makes the window wider than the client.
        if (wanted > rect.width()) window.setbounds(centred(sys, wanted, rect.height()));
    }
    return true;
}

// ---- tdialogwindow ------------------------------------------------------------------

tdialogwindow::tdialogwindow(tbasicsystem& system, const trect& rect, int32_t titlepicture, const std::string& caption,
                             bool scrollingoff)
    : sys(system) {
    frame = dialogwindow(sys, rect, titlepicture, caption, scrollingoff);
    if (frame != nullptr) frameguard.emplace(*frame);
}

tdialogwindow::tdialogwindow(tbasicsystem& system, tbasicscroll* window) : sys(system) {
    // A failed window, or one of another system, is not taken, and the holder then reports itself
    // not made.
    if (window == nullptr || window->failed() || window->system() != &sys) return;
    frame = window;
    frameguard.emplace(*frame);
}

tdialogwindow::~tdialogwindow() {
    // window() is nullptr while the system is being destroyed or once the window has been freed
    // elsewhere, so the holder never frees it twice.
    if (tbasicscroll* w = window()) delete w;
}

tbasicscroll* tdialogwindow::window() const {
    if (frame == nullptr || sys.isdestroying()) return nullptr;
    return frameguard && frameguard->alive() ? frame : nullptr;
}

void tdialogwindow::focuson(tbasiccontrol* control) {
    focus = control;
    focusguard.reset();
    if (control != nullptr) focusguard.emplace(*control);
}

tbasictoolbar* tdialogwindow::buttons() {
    tbasicscroll* w = window();
    return w != nullptr ? w->bottomtoolbar() : nullptr;
}

tbasictoolbar* tdialogwindow::toptoolbar() {
    tbasicscroll* w = window();
    return w != nullptr ? w->toptoolbar() : nullptr;
}

int32_t tdialogwindow::addbutton(const tdialogbutton& b) {
    tbasictoolbar* bar = buttons();
    if (bar == nullptr) return -1;
    if (b.countdown > 0) return bar->addtimedlink(b.caption, b.picture, b.countdown, b.hint, "dlg:", b.value);
    return bar->addlink(b.caption, b.picture, b.hint, "dlg:", b.value);
}

int32_t tdialogwindow::resultcode() const {
    const tbasicscroll* w = window();
    return w != nullptr ? w->resultcode : 0;
}

bool tdialogwindow::run() {
    tbasicscroll* w = window();
    if (w == nullptr) return false;
    const int32_t focusbefore = sys.focus();
    tbasiccontrol* reactivate = sys.controlat(sys.activewindow());
    if (reactivate == w) reactivate = nullptr;
    // Clears a result left by an earlier run of the same window, so only this run's ending counts.
    w->resultcode = 0;
    w->setvisible(true);
    w->requestlayout();
    sys.bringtofront(w);
    // focusguard exists whenever focus is set; a focus control that was freed or belongs to
    // another system gives way to the window itself.
    if (focus != nullptr && focusguard->system() == &sys && focusguard->alive())
        focus->takefocus();
    else
        w->takefocus();
    bool result = false;
    // An exception from the modal loop counts as not confirmed and goes no further; the focus is
    // still put back below.
    try {
        result = sys.runmodal(w, reactivate, true, 0);
    } catch (...) {
        result = false;
    }
    // The focus goes back to where it was when that control still exists.
    if (!sys.isdestroying() && sys.controlat(focusbefore) != nullptr) sys.setfocus(focusbefore);
    return result;
}

tbasicmenu* tdialogwindow::addlist(const std::string& help) {
    if (!made()) return nullptr;
    auto* list = new tbasicmenu(window());
    if (list->failed()) {
        delete list;
        return nullptr;
    }
    // Choosing an item leaves the list open, so the dialog's own buttons decide the result.
    list->closeonchoose = false;
    list->fill = true;
    list->help = help;
    list->setcursorlist();
    return list;
}
