// Section index:
//   creation and destruction
//   state
//   geometry and frame width
//   requests
//   layout and paint passes, timer step
//   input, frame drag and the popup menu
#include "fenncore/controls/base/tbasiccontrol.h"

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/menus/menupopup.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/controls/bars/tbasictitle.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/imaging/tbasicimage.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tinput.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace {
// Each control takes the next number as its serial, starting at 1, even when its creation then
// fails.
int32_t serialcounter = 0;
// Counts constructed minus destroyed controls; failed ones are included, because `createin` counts
// them before its checks and the destructor always subtracts.
int64_t live = 0;
// The message of the last failed creation; a later successful creation does not clear it.
std::string createerror;
} // namespace

// ---- creation and destruction ------------------------------------------------

tbasiccontrol::tbasiccontrol(tbasicsystem* owner, bool ready) { createin(owner, nullptr, ready); }

// A null owner gives a null system, so creation fails with the error box.
tbasiccontrol::tbasiccontrol(tbasiccontrol* owner, bool ready) {
    createin(owner != nullptr ? owner->sys : nullptr, owner, ready);
}

const std::string& tbasiccontrol::lastcreateerror() { return createerror; }

int64_t tbasiccontrol::livecount() { return live; }

// The serial, the clocks and the live count are set before any check, so a failed control is still
// counted. On failure either sys stays null, or sys is set but slot stays -1; in both cases
// `failed` answers true and the destructor skips the unregistering.
void tbasiccontrol::createin(tbasicsystem* system, tbasiccontrol* owner, bool ready) {
    serial = ++serialcounter;
    touchtime = nextflick = msclock();
    ++live;
    // A child of a failed owner fails as well.
    if (system == nullptr || (owner != nullptr && owner->failed())) {
        createerror = "GUI not set for \"" + classname() + "\"";
        showerrorbox(createerror);
        return;
    }
    sys = system;
    const int32_t index = sys->registercontrol(this);
    if (index < 0) {
        createerror = "GUI at capacity";
        showerrorbox(createerror);
        return;
    }
    slot = index;
    parentcontrol = owner;
    sys->addowned(owner, this);
    // The owner's slot is kept so that the destructor can check the owner still holds it before
    // editing the owner's child list.
    parentslot = owner != nullptr ? owner->slot : -1;
    // Both flags start false, so these calls do change them and request a paint from the parent.
    setenabled(true);
    setvisible(true);
    // With ready false, creatingflag stays true and `isready` stays false until the subclass calls
    // `setready`.
    if (ready) setready();
}

tbasiccontrol::~tbasiccontrol() {
    // Hooks, menu and ready flag are cleared first, so no timer, arrange or menu hook runs for a
    // half-destroyed control; destroyingflag also makes `isready` false.
    destroyingflag = true;
    ontimer = nullptr;
    onarrange = nullptr;
    menuenabled = false;
    isreadyflag = false;
    if (picturetimeron) unregistertimer(this, ttimercallback{picturetimer, this});
    if (sys != nullptr && slot >= 0) {
        // A window is dropped back to the control layer before its children go; `setlayer` tells
        // the system through `insertwindow`.
        if (layerno > 0) setlayer(layercontrol);
        // A failure while freeing children is swallowed so that the rest of the teardown still
        // runs.
        try {
            freechildren();
        } catch (...) {
        }
        // Leaves the owner's list so that a reused slot is not mistaken for
        // this control.
        if (parentcontrol != nullptr) {
            if (sys->controlat(parentslot) == parentcontrol) parentcontrol->children.remove(slot);
        } else {
            sys->ownedlist.remove(slot);
        }
        // Unregisters only when the registry still maps this slot to this control.
        if (sys->controlat(slot) == this) sys->unregistercontrol(slot, false);
    }
    pictureimage.reset();
    --live;
}

void tbasiccontrol::freechildren() {
    if (sys == nullptr) return;
    // Walks from the last child. Each entry is set to -1 before its control is unregistered, and
    // the count is re-read each step in case it shrank meanwhile; the count is zeroed at the end.
    for (int32_t i = children.count - 1; i >= 0; --i) {
        if (i >= children.count) continue;
        const int32_t index = children.entries[i];
        children.entries[i] = -1;
        if (index >= 0 && sys->controlat(index) != nullptr) sys->unregistercontrol(index, true);
    }
    children.count = 0;
}

tbasiccontrol* tbasiccontrol::addpanel(const std::string& text, const std::string& helptextvalue) {
    auto* panel = new tbasiccontrol(this);
    // A panel whose creation failed is deleted here, and the caller gets nullptr instead.
    if (panel->failed()) {
        delete panel;
        return nullptr;
    }
    panel->setcaption(text);
    panel->help = helptextvalue;
    return panel;
}

tbasictitle* tbasiccontrol::addtitle(ttitlestyle style, const std::string& text, const std::string& helptextvalue) {
    auto* title = new tbasictitle(this, text, style);
    if (title->failed()) {
        delete title;
        return nullptr;
    }
    title->help = helptextvalue;
    return title;
}

tbasictitle* tbasiccontrol::addlabel(const std::string& text, const std::string& helptextvalue) {
    return addtitle(ttitlestyle::label, text, helptextvalue);
}

// ---- state -------------------------------------------------------------------

std::string tbasiccontrol::helptext() const {
    // A hover text replaces the plain text of its pair. For example, help "Save" and hoverhelp2
    // "Ctrl+S", with hoverhelp and help2 empty, give "Save | Ctrl+S"; when only one is non-empty,
    // it stands alone.
    const std::string& first = hoverhelp.empty() ? help : hoverhelp;
    const std::string& second = hoverhelp2.empty() ? help2 : hoverhelp2;
    if (!first.empty() && !second.empty()) return first + " | " + second;
    return first.empty() ? second : first;
}

void tbasiccontrol::setready() {
    isreadyflag = true;
    creatingflag = false;
}

void tbasiccontrol::setvisible(bool value) {
    if (value == isvisible) return;
    isvisible = value;
    // A plain control, or any control being shown, has its parent repainted over the area it takes
    // or leaves. Hiding a window invalidates the whole system instead.
    if (layerno == 0 || value) {
        requestparentpaint();
    } else if (sys != nullptr) {
        sys->invalidate();
    }
}

void tbasiccontrol::setenabled(bool value) {
    if (value == isenabled) return;
    isenabled = value;
    requestparentpaint();
}

void tbasiccontrol::setcaption(const std::string& text) {
    if (text == captiontext) return;
    captiontext = text;
    requestpaint();
}

void tbasiccontrol::setlayer(tlayer value) {
    // Clamped to layercontrol..layermodal; a real change lets the system reorder its windows.
    value = static_cast<tlayer>(std::clamp<int32_t>(value, layercontrol, layermodal));
    if (value == layerno) return;
    layerno = value;
    if (sys != nullptr) sys->insertwindow(this);
}

// Margin units run from 0 to 72; `borderwidth` multiplies them by the zoom for frame style 0.
void tbasiccontrol::setmargin(int32_t value) { marginunits = std::clamp(value, 0, 72); }

bool tbasiccontrol::isready() const {
    // Needs a registered slot, no creation or destruction of this control in progress, and a
    // system that is itself neither creating nor destroying.
    return !creatingflag && !destroyingflag && sys != nullptr && slot >= 0 && !sys->iscreating() &&
           !sys->isdestroying();
}

bool tbasiccontrol::isdisplayed() const {
    // Displayed only when this control and every ancestor up to the root is visible.
    for (const tbasiccontrol* c = this; c != nullptr; c = c->parentcontrol) {
        if (!c->isvisible) return false;
    }
    return true;
}

bool tbasiccontrol::isfocus() const { return sys != nullptr && slot >= 0 && sys->focus() == slot; }

void tbasiccontrol::takefocus() {
    // Checks only this control's own visible and enabled flags, not its ancestors'.
    if (sys != nullptr && isvisible && isenabled) sys->focusto(this);
}

void tbasiccontrol::touch() { touchtime = msclock(); }

void tbasiccontrol::boost() { ::boost(); }

int64_t tbasiccontrol::idletime() const { return msclock() - touchtime; }

void tbasiccontrol::changed() { callhook(*this, onchange, *this); }

// ---- geometry and frame width --------------------------------------------------

bool tbasiccontrol::setrect(int32_t leftvalue, int32_t topvalue, int32_t w, int32_t h) {
    // The arguments are relative to the parent's bounds and become absolute here. Width w gives
    // right = left + w - 1, so w = 0 gives an empty rectangle.
    if (parentcontrol != nullptr) {
        leftvalue += parentcontrol->boundsrect.left;
        topvalue += parentcontrol->boundsrect.top;
    }
    return setbounds(trect{leftvalue, topvalue, leftvalue + w - 1, topvalue + h - 1});
}

void tbasiccontrol::setheight(int32_t h) { setrect(left(), top(), width(), h); }

int32_t tbasiccontrol::left() const {
    return boundsrect.left - (parentcontrol != nullptr ? parentcontrol->boundsrect.left : 0);
}

int32_t tbasiccontrol::top() const {
    return boundsrect.top - (parentcontrol != nullptr ? parentcontrol->boundsrect.top : 0);
}

bool tbasiccontrol::setbounds(trect r) {
    // An inverted rectangle is made empty (right = left - 1), except at INT32_MIN where left - 1
    // would overflow. A window (layer above 0) keeps a minimum size: with minwidth 0 and border 5,
    // right is at least left + 32, so the window is at least 33 pixels wide. Returns true and
    // counts boundschanges only on a real change.
    if (r.left != INT32_MIN) r.right = std::max(r.right, r.left - 1);
    if (r.top != INT32_MIN) r.bottom = std::max(r.bottom, r.top - 1);
    if (layerno > 0) {
        const int32_t bw = 2 * borderwidth();
        r.right = std::max(r.right, r.left + std::max({minwidth, bw, 32}));
        r.bottom = std::max(r.bottom, r.top + std::max({minheight, bw, 32}));
    }
    if (r == boundsrect) return false;
    boundsrect = r;
    ++boundschanges;
    return true;
}

bool tbasiccontrol::fitclient() {
    if (sys == nullptr) return false;
    trect r = boundsrect;
    const int32_t cw = sys->clientwidth();
    const int32_t ch = sys->clientheight();
    // Only an axis larger than the client area is changed, and it then spans the area exactly from
    // 0. A smaller window lying partly outside is not moved.
    if (r.width() > cw) {
        r.left = 0;
        r.right = cw - 1;
    }
    if (r.height() > ch) {
        r.top = 0;
        r.bottom = ch - 1;
    }
    return setbounds(r);
}

// The base ignores the width: its current height, at least minheight.
int32_t tbasiccontrol::heightfor(int32_t) const { return std::max({height(), minheight, 0}); }

int32_t tbasiccontrol::preferredwidth(int32_t) const { return std::max({width(), minwidth, 0}); }

int32_t tbasiccontrol::zoom() const { return guisettings().zoom; }

int32_t tbasiccontrol::borderwidth() const {
    // The frame is bordersize times zoom, capped at maxframe. Style 2 halves it and style 3 takes
    // a fifth, each at least 1 while the frame is above 0: a frame of 5 gives 2 and 1. Style 1
    // takes the frame whole, and any other style uses the uncapped margin times zoom.
    const int32_t frame = std::min(guisettings().bordersize * zoom(), guisettings().maxframe);
    switch (framestyle) {
    case 1: return frame;
    case 2: return std::max(frame / 2, frame > 0 ? 1 : 0);
    case 3: return std::max(frame / 5, frame > 0 ? 1 : 0);
    default: return marginunits * zoom();
    }
}

trect tbasiccontrol::childclip(const tbasiccontrol&) const {
    const int32_t bw = borderwidth();
    // The same inset by the border width on every side, whichever child asks.
    return trect{boundsrect.left + bw, boundsrect.top + bw, boundsrect.right - bw, boundsrect.bottom - bw};
}

const tbasiccontrol* tbasiccontrol::windowof() const {
    const tbasiccontrol* c = this;
    while (c != nullptr && c->layerno == 0) c = c->parentcontrol;
    return c;
}

tbasiccontrol* tbasiccontrol::windowof() {
    return const_cast<tbasiccontrol*>(static_cast<const tbasiccontrol*>(this)->windowof());
}

int32_t tbasiccontrol::windowslot() const {
    const tbasiccontrol* w = windowof();
    return w != nullptr ? w->slot : -1;
}

trect tbasiccontrol::pressat() const {
    if (sys == nullptr) return {};
    // A one-pixel rectangle at the press point, in this control's coordinates.
    const int32_t x = sys->pressx() - boundsrect.left;
    const int32_t y = sys->pressy() - boundsrect.top;
    return trect{x, y, x, y};
}

trect tbasiccontrol::pointerat() const {
    if (sys == nullptr) return {};
    const int32_t x = sys->pointerx() - boundsrect.left;
    const int32_t y = sys->pointery() - boundsrect.top;
    return trect{x, y, x, y};
}

bool tbasiccontrol::pointerover() const {
    // Uses clip as the last paint pass computed it, in absolute coordinates.
    return pointerinwindow() && clip.contains(sys->pointerx(), sys->pointery());
}

bool tbasiccontrol::pointerinwindow() const { return sys != nullptr && sys->windowunderpointer() == windowslot(); }

trect tbasiccontrol::computeclip() const {
    trect r = boundsrect;
    const tbasiccontrol* c = this;
    // Intersects the bounds with each ancestor's child clip, then with the root's bounds, then
    // with the client area.
    while (c->parentcontrol != nullptr) {
        r = intersectrect(r, c->parentcontrol->childclip(*c));
        c = c->parentcontrol;
    }
    r = intersectrect(r, c->boundsrect);
    if (sys != nullptr) r = intersectrect(r, trect{0, 0, sys->clientwidth() - 1, sys->clientheight() - 1});
    return r;
}

bool tbasiccontrol::paintable() const {
    return isdisplayed() && !boundsrect.isempty() && !computeclip().isempty();
}

// ---- requests -------------------------------------------------------------------

void tbasiccontrol::requestlayout() {
    // Ignored for a control that is not displayed; otherwise marks it and asks the system for a
    // soft relayout.
    if (sys == nullptr || !isdisplayed()) return;
    wantslayout = true;
    sys->relayoutsoft();
}

void tbasiccontrol::requestparentlayout() {
    // Falls back to this control when there is no displayed parent.
    if (parentcontrol != nullptr && parentcontrol->isdisplayed()) {
        parentcontrol->requestlayout();
    } else {
        requestlayout();
    }
}

void tbasiccontrol::requestpaint() {
    // Only marks a paint when something of the control would show.
    if (sys == nullptr || !paintable()) return;
    wantspaint = true;
    sys->invalidatesoft();
}

void tbasiccontrol::requestparentpaint() {
    if (parentcontrol != nullptr && parentcontrol->isdisplayed()) {
        parentcontrol->requestpaint();
    } else {
        requestpaint();
    }
}

void tbasiccontrol::requestrelayoutall() {
    if (sys != nullptr) sys->relayout();
}

void tbasiccontrol::requestpaintall() {
    if (sys != nullptr) sys->invalidate();
}

void tbasiccontrol::requestupdate(bool layout, bool paintflag, int32_t w) {
    if (!layout && !paintflag) return;
    // When the height for this width differs from the present height, the parent's layout is
    // affected, so the whole window is laid out and painted again.
    if (heightfor(w) != height()) {
        requestrelayoutall();
        requestpaintall();
        return;
    }
    if (layout) requestlayout();
    if (paintflag) requestpaint();
}

int32_t tbasiccontrol::pendingpaints() const {
    // Counts this control and its ready, visible descendants with a paint pending; a hidden
    // subtree counts 0.
    if (!isready() || !isvisible) return 0;
    int32_t n = wantspaint ? 1 : 0;
    for (int32_t i = 0; i < children.count; ++i) {
        if (const tbasiccontrol* c = child(i)) n += c->pendingpaints();
    }
    return n;
}

tbasiccontrol* tbasiccontrol::child(int32_t i) const {
    if (sys == nullptr || i < 0 || i >= children.count) return nullptr;
    return sys->controlat(children.entries[i]);
}

// ---- layout and paint passes, timer step ----------------------------------------

void tbasiccontrol::layoutpass() {
    // The guard stops reentry. arranging lets every child of an arranging parent arrange too, so
    // one request rearranges the whole subtree below it.
    if (layoutguard || !isready()) return;
    layoutguard = true;
    arranging = false;
    try {
        if (layerno == 1 && parentcontrol == nullptr) {
            // A root window on layer 1 always fills the client area, and a size change forces its
            // arrange.
            if (setrect(0, 0, sys->clientwidth(), sys->clientheight())) wantslayout = true;
        }
        if (wantslayout || (parentcontrol != nullptr && parentcontrol->arranging)) {
            arranging = true;
            arrange();
        }
        // A child's flag is cleared by its parent's loop after the child's pass; only the root
        // clears its own.
        if (parentcontrol == nullptr) wantslayout = false;
        for (int32_t i = 0; i < children.count; ++i) {
            tbasiccontrol* c = child(i);
            if (c == nullptr) continue;
            if (c->isvisible) c->layoutpass();
            // Cleared even for a hidden child, so that the request does not linger until it is
            // shown.
            c->wantslayout = false;
        }
    } catch (...) {
    }
    arranging = false;
    layoutguard = false;
}

void tbasiccontrol::arrange() { callhook(*this, onarrange, *this); }

bool tbasiccontrol::paintpass() {
    if (paintguard || !isready()) return false;
    paintguard = true;
    // The request is read and cleared before painting, so a request made during paint survives for
    // the next pass.
    const bool was = wantspaint;
    wantspaint = false;
    paintingflag = false;
    bool result = false;
    try {
        if (isdisplayed() && !boundsrect.isempty()) {
            clip = computeclip();
            if (!clip.isempty()) {
                const bool partial = sys->partialpaint();
                // A full paint draws every control; a partial paint draws only the requested ones
                // and everything below a control that is painting.
                if (!partial || was || (parentcontrol != nullptr && parentcontrol->paintingflag)) {
                    paintingflag = true;
                    // In a masked partial paint only the pixels this window
                    // owns may change.
                    const bool masked = partial && sys->maskmode() && sys->paintposition() >= 0;
                    if (masked) sys->masksave(clip);
                    try {
                        paint();
                        if (isfocus() && tabstop()) paintfocus();
                    } catch (...) {
                    }
                    if (masked) sys->maskrestore(clip);
                    if (partial) sys->adddirty(clip);
                }
                // Children are visited even when this control did not paint, so a child's own
                // request is still served.
                for (int32_t i = 0; i < children.count; ++i) {
                    tbasiccontrol* c = child(i);
                    if (c == nullptr) continue;
                    if (c->isvisible) c->paintpass();
                    c->wantspaint = false;
                }
                // A root window's frame is drawn after its children, so the frame lies on top of
                // them.
                if (parentcontrol == nullptr && layerno > 0 && paintingflag) windowframe();
                // True whenever the clip was non-empty, even if a partial pass drew nothing here.
                result = true;
            }
        }
    } catch (...) {
    }
    paintingflag = false;
    paintguard = false;
    return result;
}

void tbasiccontrol::timerstep() {
    if (timerguard || !isready()) return;
    timerguard = true;
    try {
        if (isreadyflag) {
            timerwork();
            // When callhook returns false, the step returns at once and touches no member,
            // timerguard included.
            if (!callhook(*this, ontimer, *this)) return;
        }
    } catch (...) {
    }
    timerguard = false;
}

// ---- input, frame drag and the popup menu ---------------------------------------

bool tbasiccontrol::input(const tinput& event) {
    // An input hook, when set, takes every event and the menu is not offered.
    if (oninput) {
        bool alive = true;
        return callhookfor(*this, alive, false, oninput, *sys, event);
    }
    if (menuallowed(event)) {
        showmenu();
        return true;
    }
    return false;
}

bool tbasiccontrol::hear(const tinput& event) {
    // Only presses update the remembered press number; releases and other events leave it.
    if (event.kind == tinputkind::press) heardpress = event.press;
    return input(event);
}

bool tbasiccontrol::pressheld(int32_t button) const {
    return sys != nullptr && heardpress != 0 && sys->isheld(heardpress, button);
}

int64_t tbasiccontrol::pressheldfor() const { return pressheld(0) ? sys->heldtime() : 0; }

bool tbasiccontrol::pointerbusy() const { return sys != nullptr && sys->anyheld(); }

bool tbasiccontrol::shortcut(int32_t) { return false; }

// A set menubuffer means a menu is open, so no second menu opens over it.
bool tbasiccontrol::canmenu() const { return menuenabled && menubuffer == nullptr && isenabled; }

bool tbasiccontrol::menuallowed(const tinput& event) const {
    // Only the release of button 3 opens the menu.
    return sys != nullptr && canmenu() && event.kind == tinputkind::release && event.button == 3;
}

void tbasiccontrol::dragframe(const tinput& event, const tframegrab& grab) {
    if (sys == nullptr || !resizable || !isvisible || !isenabled) return;
    if (grab.horizontal == edgenone && grab.vertical == edgenone) return;
    // The base window moves the host window and obeys lockposition; any other window changes its
    // own bounds.
    const bool base = layerno == layerbase && parentcontrol == nullptr;
    if (base && guisettings().lockposition) return;
    trect r = base ? grab.host : grab.window;
    // The offset from the press point is added to the edges of the rectangle held at the press, so
    // steps do not add up. For example, a right-edge grab moved 15 pixels right gives right + 15.
    const int32_t dx = event.screen.x - event.pressedscreen.x;
    const int32_t dy = event.screen.y - event.pressedscreen.y;
    if (grab.horizontal == edgeleft) r.left += dx;
    if (grab.horizontal == edgeright) r.right += dx;
    if (grab.vertical == edgetop) r.top += dy;
    if (grab.vertical == edgebottom) r.bottom += dy;
    boost();
    // A step that would collapse or invert the rectangle is dropped.
    if (r.left >= r.right || r.top >= r.bottom) return;
    if (base) {
        sys->setposition(r.left, r.top, r.height(), r.width());
        sys->refreshall();
    } else {
        // Only a real change triggers the relayout, the drag mark and the repaint.
        if (setbounds(r)) {
            requestlayout();
            sys->setdragwindow(slot);
            sys->invalidate();
        }
    }
}

void tbasiccontrol::buildmenu(const std::string&, tstr8&, std::string&, int32_t&) {}

bool tbasiccontrol::menuchosen(const std::string&, int32_t, const std::string&, int32_t) { return false; }

void tbasiccontrol::showmenunamed(const std::string& rawname) {
    if (sys == nullptr || !canmenu()) return;
    // Kept apart so that the focus restore and endbusy at the end work even if the control is
    // gone.
    tbasicsystem* system = sys;
    system->beginbusy();
    std::string name = rawname;
    // Menu names are matched in lower case.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string title;
    int32_t iconalign = 1;
    // The menu text belongs to this call: a hook may free the control while
    // the menu is open, and the text must outlive it. The member only says
    // that a menu is open.
    const auto buffer = std::make_unique<tstr8>();
    tstr8& menu = *buffer;
    // Marks the menu as open, which makes `canmenu` false until it is cleared.
    menubuffer = buffer.get();
    beginmenu(menu);
    const int32_t focusbefore = system->focus();
    const tcontrolguard guard(*this);
    const auto stillhere = [&](bool alive) { return alive && guard.alive(); };
    bool alive = true;
    // The hooks report their own failures; this catch keeps a failing menu
    // from leaving the control with a menu it thinks is still open.
    try {
        // The building order is onmenubuild, `buildmenu`, onmenuafter, then onmenulast; each runs
        // only while the control is still alive.
        alive = callhook(*this, onmenubuild, *this, name, title, iconalign, menu);
        if (alive) {
            buildmenu(name, menu, title, iconalign);
            alive = stillhere(callhook(*this, onmenuafter, *this, name, title, iconalign, menu));
        }
        if (alive) alive = callhook(*this, onmenulast, *this, name, title, iconalign, menu);
        if (alive) {
            finishmenu(menu);
            int32_t value = unsetvalue;
            std::string command;
            int32_t code = 0;
            bool chosen = false;
            // An empty menu is not shown, and nothing counts as chosen.
            if (menucount(menu) > 0) {
                // A system-wide menu shower replaces the built-in popup when one is set.
                if (system->menushower) {
                    chosen = callhookfor(*this, alive, false, system->menushower, *this, title, value, command, code);
                } else {
                    tmenuchoice choice;
                    chosen = showpopupmenu(*system, menu, title, tbasicmenu::tstyle::plain, iconalign, nullptr, "",
                                           choice);
                    // The guard is asked again after the popup, since hooks may free the control
                    // while it is open.
                    alive = guard.alive();
                    value = choice.value;
                    command = choice.command;
                    code = choice.code;
                }
            }
            if (chosen && alive) {
                // The choice goes in turn to onmenuchosen, `menuchosen`, onmenuchosen2 and
                // onmenuchosen3, each only while none before handled it and the control is alive.
                bool handled = callhookfor(*this, alive, false, onmenuchosen, *this, name, value, command, code);
                if (!handled && alive) handled = menuchosen(name, value, command, code);
                alive = stillhere(alive);
                const auto other = [&](const tchosenhook& hook) {
                    return callhookfor(*this, alive, false, hook, *this, name, value, command, code);
                };
                if (!handled && alive) handled = other(onmenuchosen2);
                if (!handled && alive) other(onmenuchosen3);
            }
        }
    } catch (...) {
        alive = guard.alive();
    }
    if (alive) alive = callhook(*this, onmenuclosed, *this);
    // The member is cleared only while the control still exists; focus and busy state are restored
    // in either case.
    if (alive) menubuffer = nullptr;
    system->setfocus(focusbefore);
    system->endbusy();
}
