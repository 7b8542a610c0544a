// Section index:
//   creation and setters
//   button geometry
//   input: button presses, moving the window, double click
//   button commands
//   the program menu
//   timer work and paint
#include "fenncore/controls/bars/tbasichead.h"

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/base/tcommand.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/files/directive.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/files/tvars8.h"
#include "fenncore/imaging/icons.h"
#include "fenncore/imaging/tfont.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/keycodes.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/systemsettings.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tinput.h"
#include "fenncore/system/tlayer.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>

namespace {

// The maker's address as the bar's help and the program menu show it.
constexpr const char* makeraddress = "tarnwell.works";

// The window states the system's `windowstate` and `requeststate` speak
// in.
constexpr int32_t normalstate = 0;
// Only the normal and maximised states are told apart here. Any other state counts as not normal,
// so the toggle button and a double click both request the normal state from it.
constexpr int32_t maximisedstate = 2;

// The toggle button's pictures are drawn with the icon set's window icons.
int32_t iconof(int32_t picture) {
    // The two toggle pictures map to icon numbers of the icon set, and any other picture number
    // passes through unchanged. setbutton sizes the button through this mapping and paint draws
    // through it, so the size and the drawing match.
    if (picture == tbasichead::maximisepicture) return iconmaximise;
    if (picture == tbasichead::restorepicture) return iconnor;
    return picture;
}

} // namespace

// ---- creation and setters ------------------------------------------------------

tbasichead::tbasichead(tbasiccontrol* owner) : tbasiccontrol(owner, false) {
    // The height comes from heightfor before setready. The closing sync then sets the minimise
    // button's enabled flag and the toggle's picture from the window's present state.
    menuenabled = true;
    help = tbasicsystem::productname + " by " + makeraddress + " | Click and drag to position window";
    setbutton(menubutton, iconinf, "i", "Show program menu");
    setbutton(minimisebutton, iconmin, "-", "Minimise (hide) window");
    setbutton(togglebutton, iconmax, "+", "Toggle between Window or Maximised");
    setbutton(closebutton, iconclo, "x", "Close");
    setheight(heightfor(width()));
    setready();
    headcommand("sync");
}

// The caller passes one of the fixed slots, and the index is not range-checked here. If the icon
// set cannot size the mapped picture, width and height stay 0, and buttonrect, neededwidth and
// paint all skip that slot like a free one.
void tbasichead::setbutton(int32_t slot, int32_t picture, const std::string& command, const std::string& helptext) {
    tbutton& b = buttons[slot];
    b.picture = picture;
    b.command = command;
    b.help = helptext;
    if (!iconsize(iconof(picture), b.width, b.height)) b.width = b.height = 0;
}

// Sums the pieces that paint and buttonrect lay out: the borders, 8 units of margin, and a square
// picture of the inner height plus its 2-unit inset. Then come the title in the paint font, each
// shown button with its gap, and the 10-unit right margin. Example at zoom 1, height 26, border 1:
// inner height 24, font size max(21*5/6, 5) = 17.
int32_t tbasichead::neededwidth() const {
    const tpaintinfo pi = paintinfo();
    const int32_t z = zoom();
    const int32_t innerh = std::max(height() - 2 * borderwidth(), 1);
    int32_t needed = 2 * borderwidth() + 8 * z;
    if (picturenumber != 0) needed += 2 * z + innerh;
    tfont font = pi.colours != nullptr ? pi.colours->boldfont : tfont{};
    font.size = std::max(std::max(innerh * 9 / 10, 5) * 5 / 6, 5);
    needed += textwidth(font, titletext());
    // Touch doubles each button's width, exactly as buttonrect does, so the two sums agree.
    const int32_t widen = guisettings().touch ? 2 : 1;
    for (int32_t i = 0; i < maxbuttons; ++i) {
        const tbutton& b = buttons[i];
        if (b.picture == 0 || !b.visible || b.width <= 0 || b.height <= 0) continue;
        needed += b.width * z * widen + (i == closebutton ? 30 : 20) * z;
    }
    return needed + 10 * z;
}

void tbasichead::setbuttonvisible(int32_t slot, bool value) {
    // An out-of-range slot is ignored, and an unchanged value causes no repaint. Hiding a slot
    // empties its buttonrect, so input, paint and neededwidth all drop it together.
    if (slot < 0 || slot >= maxbuttons || buttons[slot].visible == value) return;
    buttons[slot].visible = value;
    requestpaint();
}

void tbasichead::setbuttonstyle(tbuttonstyle value) {
    // Out-of-range numbers go to the nearest style: 5 becomes allbuttonswork and -1 becomes
    // nobuttonworks.
    value = static_cast<tbuttonstyle>(std::clamp<int32_t>(value, nobuttonworks, allbuttonswork));
    if (value == style) return;
    style = value;
    requestpaint();
}

void tbasichead::setcompact(bool value) {
    // Compactness changes heightfor, so the parent must lay out again; a repaint alone would keep
    // the old height.
    if (value == compactbar) return;
    compactbar = value;
    requestparentlayout();
}

void tbasichead::settitlepicture(int32_t number) {
    if (number == picturenumber) return;
    picturenumber = number;
    requestpaint();
}

void tbasichead::setextratitle(const std::string& text) {
    if (text == extra) return;
    extra = text;
    requestpaint();
}

void tbasichead::setanimation(const std::vector<int32_t>& pictures, const std::vector<int32_t>& delays,
                              int64_t duration) {
    // Pictures beyond maxanimation are dropped. A missing or non-positive delay becomes 1 ms, so
    // three pictures with delays {100} run at 100, 1 and 1 ms.
    animationcount = static_cast<int32_t>(std::min<size_t>(pictures.size(), maxanimation));
    for (int32_t i = 0; i < animationcount; ++i) {
        animationpictures[i] = pictures[static_cast<size_t>(i)];
        animationdelays[i] = i < static_cast<int32_t>(delays.size()) ? std::max(delays[static_cast<size_t>(i)], 1) : 1;
    }
    animationcurrent = 0;
    // An empty list sets animationend to 0, which makes animating() false and stops timerwork's
    // cycling. The title picture stays as it is.
    if (animationcount == 0) {
        animationend = 0;
        return;
    }
    const int64_t now = msclock();
    animationnext = now + animationdelays[0];
    // A zero or negative duration still ends 1 ms after now. This keeps animationend positive,
    // which is how animating() and timerwork recognise a running animation.
    animationend = now + std::max<int64_t>(duration, 1);
    settitlepicture(animationpictures[0]);
}

std::string tbasichead::titletext() const {
    // An empty caption falls back to the product name; the extra title is always appended.
    return (caption().empty() ? tbasicsystem::productname : caption()) + extra;
}

int32_t tbasichead::heightfor(int32_t) const {
    // Compact wins over the large setting. Units are scaled by zoom and the borders are added, so
    // a normal bar at zoom 2 with border 1 is 2 + 26*2 = 54 pixels.
    const int32_t units = compactbar ? 24 : (guisettings().headlarge ? 34 : 26);
    return 2 * borderwidth() + units * zoom();
}

// ---- button geometry -------------------------------------------------------------

// The buttons sit at the right, Close outermost and the other slots leftwards
// in falling order, each its picture's width (twice that for touch) and the
// inner height, 20 units apart and half as much again left of Close.
trect tbasichead::buttonrect(int32_t slot) const {
    // Places Close first, then slots 8 down to 0 without Close, moving x left past each placed
    // button, and returns as soon as the asked slot is placed. Example at zoom 1, width 300,
    // border 1, Close 16 wide: x starts at 289, Close spans 274..289, and the next x is 289-16-30
    // = 243.
    if (slot < 0 || slot >= maxbuttons) return {};
    const int32_t z = zoom();
    const int32_t bw = borderwidth();
    const int32_t top = bw;
    // Rectangles are inclusive of both edges, so bottom is height-1 minus the border, and a button
    // spans x-w+1..x.
    const int32_t bottom = height() - 1 - bw;
    const int32_t widen = guisettings().touch ? 2 : 1;
    int32_t x = width() - bw - 10 * z;
    auto place = [&](int32_t i, trect& out) {
        const tbutton& b = buttons[i];
        if (b.picture == 0 || !b.visible || b.width <= 0 || b.height <= 0) return false;
        const int32_t w = b.width * z * widen;
        out = trect{x - w + 1, top, x, bottom};
        x -= w + (i == closebutton ? 30 : 20) * z;
        return true;
    };
    trect r;
    // Close is placed even when another slot is asked, because its width and wider gap shift every
    // other button.
    if (place(closebutton, r) && slot == closebutton) return r;
    for (int32_t i = maxbuttons - 1; i >= 0; --i) {
        if (i == closebutton) continue;
        if (place(i, r) && i == slot) return r;
    }
    return {};
}

// A button takes clicks, and shows its highlight, a little beyond its
// picture: a quarter of the gap on either side.
trect tbasichead::hitrect(const trect& button) const {
    // Only the left and right sides grow; top and bottom stay the button's own, inside the
    // borders.
    const int32_t pad = 4 * zoom();
    return trect{button.left - pad, button.top, button.right + pad, button.bottom};
}

// ---- input: button presses, moving the window, double click ---------------------

bool tbasichead::onbasewindow() const {
    // Dragging and the window-state buttons act on the host only when the bar's window sits on the
    // base layer.
    const tbasiccontrol* w = windowof();
    return w != nullptr && w->layer() == layerbase;
}

bool tbasichead::input(const tinput& event) {
    tbasicsystem* s = system();
    if (s == nullptr) return false;
    // Keys and wheel events only reach the hook and are answered unhandled, so they pass on to
    // other controls.
    if (event.iskey() || event.kind == tinputkind::wheel) {
        callhook(*this, oninput, *s, event);
        return false;
    }
    // The old press and hover are kept so that repaint and changed() run only when either of them
    // moves.
    const int32_t oldpressed = pressed;
    const int32_t oldhover = hovered;
    int32_t clicked = -1;
    // hovered becomes the lowest slot whose press reports hover; held becomes the highest slot
    // being held.
    hovered = -1;
    int32_t held = -1;
    for (int32_t i = 0; i < maxbuttons; ++i) {
        tbutton& b = buttons[i];
        const trect r = buttonrect(i);
        // A disabled button is no button: pressing there moves the window.
        if (r.isempty() || !b.enabled) {
            b.press.reset(*this);
            continue;
        }
        if (b.press.update(*this, event, hitrect(r))) clicked = i;
        if (b.press.hovered && hovered < 0) hovered = i;
        if (b.press.held) held = i;
    }
    if (event.kind == tinputkind::press) {
        // At a press, pressed records the held button. A left press on no working button starts a
        // drag, and the window's bounds are kept as the drag origin.
        pressed = held;
        dragging = pressed < 0 && event.button == 1;
        if (const tbasiccontrol* w = windowof()) pressbounds = w->bounds();
    }
    hoverhelp = hovered >= 0 ? buttons[hovered].help : std::string();
    if (event.leftheld() && dragging) dragwindow(event);
    // Releasing any mouse button ends a drag. Only a left release runs a command, and a button
    // runs only if it was released on the same slot it went down on.
    if (event.kind == tinputkind::release && event.button != 0) {
        dragging = false;
        if (event.button == 1) {
            // A button command may close the window and free the bar.
            const tcontrolguard guard(*this);
            if (clicked >= 0 && clicked == pressed) {
                const tbutton& b = buttons[clicked];
                if (b.enabled && b.visible) headcommand(b.command);
            } else if (pressed < 0 && event.doubleclick && guisettings().doubleclicks && onbasewindow()) {
                headcommand(s->windowstate() == normalstate ? "+" : "n");
            }
            // If the command freed the bar, return at once without touching members.
            if (!guard.alive()) return true;
        }
        // pressed is cleared on every release after the commands, so the comparison below sees the
        // change and repaints.
        pressed = -1;
    }
    if (pressed != oldpressed || hovered != oldhover) {
        requestpaint();
        // The change hook may free the bar with its window.
        const tcontrolguard guard(*this);
        changed();
        if (!guard.alive()) return true;
    }
    callhook(*this, oninput, *s, event);
    return true;
}

void tbasichead::dragwindow(const tinput& event) {
    tbasicsystem* s = system();
    tbasiccontrol* w = windowof();
    if (s == nullptr || w == nullptr) return;
    boost();
    // On the screen: the base window's host moves under the pointer, so
    // its client coordinates would not show the way it went.
    const int32_t dx = event.screen.x - event.pressedscreen.x;
    const int32_t dy = event.screen.y - event.pressedscreen.y;
    if (w->layer() == layerbase) {
        // The base window moves only in normal state, on a real move with the left button held,
        // and not while the position is locked. Its new place is the host rectangle at the press,
        // shifted by the pointer's screen movement.
        if (!s->isnormal() || !event.moved || !event.leftheld() || guisettings().lockposition) return;
        const trect h = s->presshostrect();
        s->setposition(h.left + dx, h.top + dy, h.height(), h.width());
        return;
    }
    if (!event.moved) return;
    // Other windows are offset from pressbounds, not from their present bounds, so offsets never
    // pile up across events. With bounds left 100 at the press and the pointer 30 px right, every
    // event there gives left 130.
    const trect r{pressbounds.left + dx, pressbounds.top + dy, pressbounds.right + dx, pressbounds.bottom + dy};
    // Layout, the system's drag slot and a full invalidate follow only when setbounds reports a
    // change.
    if (w->setbounds(r)) {
        w->requestlayout();
        s->setdragwindow(w->slot);
        s->invalidate();
    }
}

// ---- button commands -------------------------------------------------------------

bool tbasichead::runsbutton(const std::string& command) const {
    // Close works from closeworks upward; every other command works only at allbuttonswork. With
    // the default closeworks, the menu, minimise and toggle buttons are drawn disabled and run
    // nothing.
    if (command == "x") return style >= closeworks;
    return style == allbuttonswork;
}

void tbasichead::headcommand(const std::string& command) {
    tbasicsystem* s = system();
    if (s == nullptr) return;
    tbasiccontrol* w = windowof();
    const bool base = onbasewindow();
    // "sync" skips straight to the state update; other commands run only if the style lets them.
    if (command != "sync" && runsbutton(command)) {
        if (command == "i") {
            // The program menu hangs below its button, not over it.
            const tbasicsystem::tpartanchor outer = s->partanchor;
            const trect r = buttonrect(menubutton);
            if (!r.isempty()) {
                const trect b = bounds();
                s->partanchor = {trect{b.left + r.left, b.top + r.top, b.left + r.right, b.top + r.bottom},
                                 s->modaldepth()};
            }
            showmenunamed("head.1");
            s->partanchor = outer;
        } else if (command == "x") {
            if (base) {
                // The base window closes through the system's close prompt. Any other window is
                // hidden with result code 0.
                s->closeprompt();
            } else if (w != nullptr) {
                w->resultcode = 0;
                w->setvisible(false);
            }
        } else if (base && command == "-") {
            if (s->host() != nullptr) s->host()->setwindowstate(tplatformwindowstate::minimised);
        } else if (base && command == "n") {
            s->requeststate(normalstate);
        } else if (base && command == "+") {
            s->requeststate(s->windowstate() == normalstate ? maximisedstate : normalstate);
        }
    }
    // The buttons follow the window's state whatever the command was.
    const bool minimised = s->host() != nullptr && s->host()->windowstate() == tplatformwindowstate::minimised;
    const bool maximised = s->windowstate() == maximisedstate;
    buttons[minimisebutton].enabled = !minimised;
    const int32_t toggle = maximised ? restorepicture : maximisepicture;
    if (buttons[togglebutton].picture != toggle) {
        setbutton(togglebutton, toggle, buttons[togglebutton].command, buttons[togglebutton].help);
        requestpaint();
    }
}

// ---- the program menu ----------------------------------------------------------------

void tbasichead::buildmenu(const std::string& name, tstr8& menu, std::string& title, int32_t&) {
    // Only the "head.1" menu is built here; for any other name, menu and title are left untouched.
    if (name != "head.1") return;
    const std::string& product = tbasicsystem::productname;
    title = "head.1";
    const tvars8& store = *sysvars();
    const ticon ontop = store.getbdef("ontop", false) ? icontick20 : iconuntick20;
    const ticon touch = guisettings().touch ? icontick20 : iconuntick20;
    // "Restore Default Zoom" is enabled only when a zoom is stored, and the four positions only in
    // the normal window state.
    const bool zoomed = store.getidef("zoom", 0) != 0;
    const bool normal = system() != nullptr && system()->windowstate() == normalstate;
    const int32_t none = keycode::none;
    addheading(menu, iconnone, "Visit Tarnwell Works", "");
    additem(menu, iconwz20, product + " Website", true, none, 100, "nprogram", "Visit " + product + " Website");
    additem(menu, iconwz20, std::string("Portal - ") + makeraddress, true, none, 100, "wz", "Visit Tarnwell Works' Portal Website");
    addheading(menu, iconnone, "Settings and Information", "");
    additem(menu, ontop, "On Top", true, none, 100, "toggle.ontop", "Toggle On Top");
    additem(menu, touch, "Touch", true, none, 100, "toggle.touch", "Toggle Touch");
    additem(menu, iconoptions20, "Options", true, none, 100, "options", "Show Options window");
    additem(menu, iconhelp20, "Help", true, none, 100, "help", "Show / Hide Built-in Help");
    additem(menu, iconabout20, "About", true, none, 100, "about", "Show About window");
    additem(menu, iconrefresh20, "Restore Default Zoom...", zoomed, none, 100, "defaultzoom", "Restore default zoom");
    additem(menu, iconrefresh20, "Restore Defaults...", true, none, 100, "defaults", "Restore default settings");
    addheading(menu, iconnone, "Position", "Position program on screen");
    additem(menu, icontop20, "Top of Screen", normal, none, 100, "position.t", "Position at top of screen");
    additem(menu, iconleft20, "Left of Screen", normal, none, 100, "position.l", "Position at left of screen");
    additem(menu, iconright20, "Right of Screen", normal, none, 100, "position.r", "Position at right of screen");
    additem(menu, iconbottom20, "Bottom of Screen", normal, none, 100, "position.b", "Position at bottom of screen");
    addheading(menu, iconnone, "Additional", "");
    additem(menu, iconexe20, "New Program Instance", true, none, 100, "newinstance", "Launch new instance of " + product);
    additem(menu, iconfolder20, "Show Program Folder", true, none, 100, "folder", "Show Program Folder for " + product);
}

bool tbasichead::menuchosen(const std::string&, int32_t, const std::string& command, int32_t) {
    tbasicsystem* s = system();
    if (s == nullptr) return false;
    // Each of these commands becomes a directive carrying the product name.
    auto runs = [](const std::string& name) { directive(name, tbasicsystem::productname, true); };
    if (command == "toggle.ontop") {
        // The one on-top toggle, as the toolbar's link runs it.
        std::string message;
        ontopcommand(*s).run("", message);
    } else if (command == "toggle.touch") {
        // Flips the stored touch flag, applies the settings to the host, and refreshes everything.
        // Only the zoom reset below also saves the settings.
        sysvars()->setb("touch", !sysvars()->getbdef("touch", false));
        applysettings(s->host());
        s->refreshall();
    } else if (command == "defaultzoom") {
        sysvars()->seti("zoom", 0);
        applysettings(s->host());
        savesystem();
        s->refreshall();
    } else if (command == "help") {
        runs("showhelp");
    } else if (command == "wz") {
        runs("portal");
    } else if (command == "vintage" || command == "software" || command == "nprogram" || command == "vprogram" ||
               command == "instagram" || command == "facebook" || command == "twitter") {
        runs(command);
    } else if (command.rfind("position.", 0) == 0) {
        s->positioncommand(command);
    } else if (command == "newinstance") {
        runs("newinstance");
    } else if (command == "folder") {
        runs("showroot");
    } else {
        // The options window and restoring the defaults belong to the
        // program above this bar; the about panel is the window system's
        // unless the program shows its own.
        bool alive = true;
        // The hook is asked first and may claim any command. The method answers handled when the
        // hook claims it or leaves alive false, and returns at once in either case.
        if (callhookfor<bool>(*this, alive, false, onprogramcommand, *this, command) || !alive) return true;
        // These two are passed on as "sys:" commands, and the system's answer is returned. Any
        // other unknown command except "about" is answered unhandled.
        if (command == "options" || command == "defaults") return s->systemcommand("sys:" + command);
        if (command != "about") return false;
        s->showabout();
    }
    return true;
}

// ---- timer work and paint ----------------------------------------------------------

std::string tbasichead::signature() const {
    // Builds a text digest of what paint shows that can change without input: each button's
    // picture, enabled and visible flags, whether this window is active, whether any window is
    // being dragged, and the border, height and style.
    std::string out;
    for (int32_t i = 0; i < maxbuttons; ++i) {
        const tbutton& b = buttons[i];
        out += std::to_string(i) + ":" + std::to_string(b.picture) + (b.enabled ? "e" : "-") + (b.visible ? "v" : "-");
    }
    const tbasicsystem* s = system();
    const bool active = s != nullptr && s->activewindow() == windowslot();
    const bool moving = s != nullptr && s->draggedwindow() >= 0;
    out += active ? "|a" : "|-";
    out += moving ? "|m" : "|-";
    out += "|" + std::to_string(borderwidth()) + "|" + std::to_string(height()) + "|" + std::to_string(int32_t{style});
    return out;
}

void tbasichead::timerwork() {
    const int64_t now = msclock();
    // When an animation ends, the first picture comes back. Otherwise each step advances modulo
    // the count, so with 3 pictures slot 2 is followed by slot 0.
    if (animationend > 0) {
        if (now >= animationend) {
            animationend = 0;
            animationcurrent = 0;
            settitlepicture(animationpictures[0]);
        } else if (now >= animationnext) {
            animationcurrent = (animationcurrent + 1) % animationcount;
            // The next step is timed from now, not from the planned time, so a late tick delays
            // the rest of the cycle instead of catching up.
            animationnext = now + animationdelays[animationcurrent];
            settitlepicture(animationpictures[animationcurrent]);
        }
    }
    // The rest runs at most every 250 ms. The sync follows state changes made elsewhere, and a
    // repaint happens only when the signature differs from the last one.
    if (now < nextsignature) return;
    nextsignature = now + 250;
    headcommand("sync");
    std::string sig = signature();
    if (sig != seen) {
        seen = std::move(sig);
        requestpaint();
    }
}

void tbasichead::paint() {
    const tpaintinfo pi = paintinfo();
    tbasicsystem* s = system();
    const tbasiccontrol* w = windowof();
    uint32_t background = w != nullptr ? w->paintinfo().background : pi.background;
    // An inactive window's bar is drawn darker than the background its window uses.
    if (s != nullptr && s->activewindow() != windowslot()) background = shade(background, -7);
    fillrect(pi.local, background, false, "g50");
    // A negative sparkleoverride means the interface setting is used.
    sparkle(pi.local, sparkleoverride >= 0 ? sparkleoverride : guisettings().sparkle);

    const trect inner = pi.inner;
    const int32_t innerh = inner.height();
    const int32_t z = zoom();
    int32_t textleft = inner.left + 4 * z;
    if (picturenumber != 0) {
        // The picture takes a square of the inner height, 2 units in from the left. The title
        // moves right of it only if drawicon reports that it drew.
        const trect square{inner.left + 2 * z, inner.top, inner.left + 2 * z + innerh - 1, inner.bottom};
        if (drawicon(square, picturenumber, pi.text, !pi.enabled)) textleft = square.right + 1 + 4 * z;
    }

    // The title's line takes 90 % of the inner height; its em size is about
    // five sixths of that.
    tfont font = pi.colours != nullptr ? pi.colours->boldfont : tfont{};
    // At inner height 24 this gives a line of 21 and a size of 17. Both are floored at 5, so very
    // small bars still get a readable size.
    const int32_t lineh = std::max(innerh * 9 / 10, 5);
    font.size = std::max(lineh * 5 / 6, 5);
    font.colour = pi.text;
    const std::string title = titletext();
    // The title's area ends one pixel left of the leftmost placed button, so a long title never
    // runs under the buttons.
    int32_t buttonsleft = inner.right;
    for (int32_t i = 0; i < maxbuttons; ++i) {
        const trect r = buttonrect(i);
        if (!r.isempty()) buttonsleft = std::min(buttonsleft, r.left - 1);
    }
    int32_t x = textleft;
    if (guisettings().headcenter && s != nullptr) {
        tbmp& canvas = s->buffer();
        canvas.font = font;
        // Centring uses the whole bar width but never starts left of textleft: a 300-wide bar with
        // a 100-wide title starts at x 100.
        x = std::max(textleft, (pi.width - canvas.textwidth(title)) / 2);
    }
    const trect textarea{textleft, inner.top, buttonsleft, inner.bottom};
    drawtext(textarea, x, inner.top + (innerh - lineh) / 2, font, pi.feather, title, pi.text);

    for (int32_t i = 0; i < maxbuttons; ++i) {
        const trect r = buttonrect(i);
        if (r.isempty()) continue;
        const tbutton& b = buttons[i];
        const bool works = runsbutton(b.command) && b.enabled;
        const bool hot = b.press.hovered || b.press.held;
        const tstatecolours c = statecolours(pi, b.press.hovered, b.press.held, false, false);
        // The highlight fills the hit rectangle while the button is hovered or held. The icon
        // takes the state colour only on hover and is drawn greyed when the button does not work
        // or the bar is disabled.
        if (hot) fillrect(hitrect(r), c.background, true);
        drawicon(r, iconof(b.picture), b.press.hovered ? c.text : pi.text, !works || !pi.enabled);
    }
}
