// Section index:
//   capture: platform events become queued actions
//   the action queue and runactions
//   press, release and move
//   hit tests and the drop target
//   routing and the event chain
//   focus, hover and the active window
//   file drops
//   pointer speed and queries
#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/files/paths.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/callhook.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tinput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// The calls the system makes into a control go through callhook like any
// hook: a control that throws is reported and the routing goes on, and the
// guard says whether the control survived the call.
using troute = bool (*)(tbasiccontrol&, const tinput&);
using tannounce = void (*)(tbasiccontrol&);
constexpr troute routeinput = [](tbasiccontrol& control, const tinput& event) { return control.hear(event); };
constexpr tannounce announcefocus = [](tbasiccontrol& control) { control.focuschanged(); };

} // namespace

// ---- capture: platform events become queued actions ------------------------

void tbasicsystem::dispatch(const tplatformevent& event, void* data) {
    try {
        static_cast<tbasicsystem*>(data)->handleevent(event);
    } catch (...) {
    }
}

void tbasicsystem::userinput() { lastinput = msclock(); }

namespace {

// Text the key codes cannot carry still reaches the focused control, so any
// keyboard layout and input method can type: characters above 255, and those
// typed with AltGr (ctrl and alt together). Control characters, surrogates
// and anything past U+10FFFF are not text.
bool typedcharacter(uint32_t codepoint, uint32_t modifiers) {
    const uint32_t held = modifiers & (pmctrl | pmalt);
    if (held != 0 && held != (pmctrl | pmalt)) return false;
    if (codepoint < 32 || (codepoint >= 127 && codepoint < 160)) return false;
    if (codepoint >= 0xD800 && codepoint <= 0xDFFF) return false;
    return codepoint <= 0x10FFFF;
}

} // namespace

void tbasicsystem::handleevent(const tplatformevent& event) {
    if (destroying || hostdriver == nullptr) return;
    switch (event.kind) {
    case tplatformeventkind::pointerdown: capturedown(event); break;
    case tplatformeventkind::pointerup: captureup(event); break;
    case tplatformeventkind::pointermove: capturemove(event); break;
    case tplatformeventkind::wheel: {
        userinput();
        // Halves round to even, as the platform's own rounding does.
        const auto amount = static_cast<int32_t>(std::nearbyint(event.wheel / 120.0));
        if (amount != 0) queueaction('w', 0, 0, amount);
        break;
    }
    case tplatformeventkind::keydown:
    case tplatformeventkind::keyup: {
        userinput();
        int32_t code = 0;
        if (translator.key(event.key, event.kind == tplatformeventkind::keydown, event.modifiers, code)) {
            queueaction('k', 0, 0, code);
        }
        break;
    }
    case tplatformeventkind::character: {
        int32_t code = 0;
        const auto codepoint = static_cast<int32_t>(event.character);
        if (translator.character(event.character, code)) {
            queueaction('k', 0, codepoint, code);
        } else if (typedcharacter(event.character, translator.modifiers())) {
            queueaction('k', 0, codepoint, keycode::typed);
        }
        break;
    }
    case tplatformeventkind::resize:
        keepmaximised();
        refreshall();
        break;
    case tplatformeventkind::expose: paintcycle(false); break;
    case tplatformeventkind::close:
        if (onhostclose) {
            callhook("the host close hook", onhostclose, *this);
        } else {
            closeprompt();
        }
        break;
    case tplatformeventkind::drop: dropfiles(event.files, event.x, event.y); break;
    default: break;
    }
}

void tbasicsystem::capturedown(const tplatformevent& event) {
    userinput();
    if (isready()) setcurrentinputsystem(this);
    if (pendingbutton >= 0) return;
    pendingbutton = event.button;
    hostdriver->capturepointer(true);
    const tplatformrect b = hostdriver->bounds();
    queueaction('d', static_cast<uint8_t>(event.button), event.x, event.y, b.left + event.x, b.top + event.y);
}

void tbasicsystem::captureup(const tplatformevent& event) {
    userinput();
    const bool pending = event.button == pendingbutton;
    pendingbutton = -1;
    if (!pending) return;
    hostdriver->capturepointer(false);
    const tplatformrect b = hostdriver->bounds();
    queueaction('u', static_cast<uint8_t>(event.button), event.x, event.y, b.left + event.x, b.top + event.y);
}

void tbasicsystem::capturemove(const tplatformevent& event) {
    if (event.x == lastx && event.y == lasty) return;
    userinput();
    feedspeed(event.x, event.y);
    lastx = event.x;
    lasty = event.y;
    const tplatformrect b = hostdriver->bounds();
    queueaction('m', 0, event.x, event.y, b.left + event.x, b.top + event.y);
}

// ---- the action queue and runactions -----------------------------------------

bool tbasicsystem::queueaction(char style, uint8_t subcode, int32_t data, int32_t value, int32_t screenx,
                               int32_t screeny) {
    if (queuecount >= maxactions) return false;
    taction& a = queue[(queuehead + queuecount) % maxactions];
    a = taction{style, subcode, value, data, screenx, screeny};
    ++queuecount;
    return true;
}

void tbasicsystem::runactions() {
    const int64_t start = msclock();
    // Time slices keep painting and timers going under a flood of input.
    while (queuecount > 0 && msclock() - start < 50 && !destroying) {
        const taction action = queue[queuehead];
        queuehead = (queuehead + 1) % maxactions;
        --queuecount;
        try {
            runone(action);
        } catch (...) {
        }
    }
}

void tbasicsystem::runone(const taction& action) {
    switch (action.style) {
    case 'k': {
        const int32_t code = action.value;
        const int32_t modifiers = code & (keycode::shiftbit | keycode::ctrlbit | keycode::altbit);
        const bool shiftnow = (code & keycode::shiftbit) != 0;
        if (shiftnow != shift) {
            shift = shiftnow;
            currentkey = (shiftnow ? keycode::shiftdown : keycode::shiftup) | modifiers;
            routedkind = tinputkind::key;
            routeaction('k');
        }
        ctrl = (code & keycode::ctrlbit) != 0;
        alt = (code & keycode::altbit) != 0;
        currentkey = code;
        currentchar = action.data;
        routedkind = currentchar != 0 ? tinputkind::typed : tinputkind::key;
        routeaction('k');
        currentkey = keycode::none;
        currentchar = 0;
        break;
    }
    case 'w':
    case 'd':
    case 'u':
    case 'm': {
        // A key may have opened a modal loop that runs this action (Enter on
        // a link that opens a popup); to the controls it is no key.
        const int32_t keybefore = currentkey;
        const int32_t charbefore = currentchar;
        currentkey = keycode::none;
        currentchar = 0;
        if (action.style == 'w') {
            currentwheel = action.value;
            routedkind = tinputkind::wheel;
            routeaction('w');
            currentwheel = 0;
        } else if (action.style == 'd') {
            press(action);
        } else if (action.style == 'u') {
            release(action);
        } else {
            move(action);
        }
        currentkey = keybefore;
        currentchar = charbefore;
        break;
    }
    default: failbox(std::string("Unknown action style \"") + action.style + "\""); break;
    }
}

// ---- press, release and move -------------------------------------------------

void tbasicsystem::updatepointerwindow() {
    pointerwindow = hittest(curx, cury);
    pointerposition = stackposition(pointerwindow);
}

void tbasicsystem::press(const taction& action) {
    curx = action.data;
    cury = action.value;
    updatepointerwindow();
    setactivewindow(pointerwindow);
    if (tbasiccontrol* window = controlat(pointerwindow)) {
        const bool raised = window->layer() == layerwindow || window->layer() == layerabove;
        if (raised && window->raiseonactivate) bringtofront(window);
    }
    const int64_t now = msclock();
    held = true;
    presstime = now;
    ++pressnumber;
    pressdispatched = false;
    isdouble = now - previouspress <= doubleclickms;
    previouspress = now;
    pressposx = curx;
    pressposy = cury;
    pressscrx = curscrx = action.screenx;
    pressscry = curscry = action.screeny;
    button = action.subcode >= 1 && action.subcode <= 3 ? action.subcode : 0;
    dragstart = dragh = dragv = false;
    movestart = moveh = movev = false;
    lefttarget = false;

    int32_t deepest = notarget;
    int32_t enabled = notarget;
    controlsat(curx, cury, deepest, enabled);
    frameedgeh = frameedgev = edgenone;
    tbasiccontrol* target = controlat(enabled);
    if (target != nullptr && deepest == enabled && target->layer() > layercontrol && target->visible() &&
        target->enabled() && target->resizable && !(target->layer() == layerbase && ismaximised())) {
        const trect b = target->bounds();
        const int32_t f = target->borderwidth();
        const bool nearleft = curx - b.left < f;
        const bool nearright = b.right - curx < f;
        const bool neartop = cury - b.top < f;
        const bool nearbottom = b.bottom - cury < f;
        // A corner zone reaches 2f along the other side, so a corner is
        // easy to grab.
        const bool cornerleft = curx - b.left < 2 * f;
        const bool cornerright = b.right - curx < 2 * f;
        const bool cornertop = cury - b.top < 2 * f;
        const bool cornerbottom = b.bottom - cury < 2 * f;
        if (nearleft || (cornerleft && (neartop || nearbottom))) frameedgeh = edgeleft;
        else if (nearright || (cornerright && (neartop || nearbottom))) frameedgeh = edgeright;
        if (neartop || (cornertop && (nearleft || nearright))) frameedgev = edgetop;
        else if (nearbottom || (cornerbottom && (nearleft || nearright))) frameedgev = edgebottom;
    }
    setfocus(enabled);
    hoverindex = deepest;
    focusrectatpress = target != nullptr ? target->bounds() : trect{};
    const tplatformrect h = hostdriver->bounds();
    hostrectatpress = trect{h.left, h.top, h.left + h.width - 1, h.top + h.height - 1};
    routedkind = tinputkind::press;
    routeaction('m');
    pressdispatched = true;
}

void tbasicsystem::release(const taction& action) {
    curx = action.data;
    cury = action.value;
    curscrx = action.screenx;
    curscry = action.screeny;
    updatepointerwindow();
    held = false;
    presstime = 0;
    routedkind = tinputkind::release;
    routeaction('m');
    held = false;
    presstime = 0;
    clickbutton = button;
    clickdragged = dragstart;
    button = 0;
    dragstart = dragh = dragv = false;
    movestart = moveh = movev = false;
}

void tbasicsystem::dropheldpress() {
    // The control that took the press hears no release: it sees the press
    // end through `pressheld`, which asks `held`.
    held = false;
    presstime = 0;
    pressdispatched = false;
    button = 0;
    dragstart = dragh = dragv = false;
    movestart = moveh = movev = false;
}

void tbasicsystem::move(const taction& action) {
    curx = action.data;
    cury = action.value;
    curscrx = action.screenx;
    curscry = action.screeny;
    updatepointerwindow();
    movingguard = true;
    const int32_t z = guisettings().zoom;
    if (held) {
        const int32_t dx = std::abs(curscrx - pressscrx);
        const int32_t dy = std::abs(curscry - pressscry);
        if (dx > 20 * z) dragstart = dragh = true;
        if (dy > 20 * z) dragstart = dragv = true;
        if (dx > z) movestart = moveh = true;
        if (dy > z) movestart = movev = true;
    }
    if (std::abs(curx - stillx) > z + 1 || std::abs(cury - stilly) > z + 1) {
        stillx = curx;
        stilly = cury;
        movinguntil = msclock() + 1000;
    }
    if (!held) {
        int32_t deepest = notarget;
        int32_t enabled = notarget;
        controlsat(curx, cury, deepest, enabled);
        hoverto(deepest);
    }
    routedkind = held ? tinputkind::drag : tinputkind::hover;
    routeaction('m');
    movingguard = false;
}

// ---- hit tests and the drop target -------------------------------------------

int32_t tbasicsystem::hittest(int32_t x, int32_t y) const {
    for (int32_t p = stacksize - 1; p >= 0; --p) {
        const tbasiccontrol* c = controlat(stack[p]);
        if (c == nullptr || c->layer() == layercontrol || !c->visible()) continue;
        if (c->cliprect().contains(x, y)) return stack[p];
        // Nothing below a modal window can be reached.
        if (c->layer() == layermodal) return -1;
    }
    return -1;
}

void tbasicsystem::controlsat(int32_t x, int32_t y, int32_t& deepest, int32_t& enabled) const {
    deepest = enabled = notarget;
    if (x < 0 || y < 0 || x >= clientwidth() || y >= clientheight()) {
        deepest = enabled = outsidetarget;
        return;
    }
    const tbasiccontrol* c = controlat(hittest(x, y));
    bool chainenabled = true;
    while (c != nullptr) {
        deepest = c->slot;
        chainenabled = chainenabled && c->enabled();
        if (chainenabled) enabled = c->slot;
        // Children painted later lie on top; the last one that holds the
        // point wins.
        const tbasiccontrol* next = nullptr;
        for (int32_t i = c->childcount() - 1; i >= 0 && next == nullptr; --i) {
            const tbasiccontrol* ch = c->child(i);
            if (ch != nullptr && ch->visible() && ch->cliprect().contains(x, y)) next = ch;
        }
        c = next;
    }
}

tbasiccontrol* tbasicsystem::droptarget(int32_t x, int32_t y) const {
    for (int32_t p = stacksize - 1; p >= 0; --p) {
        tbasiccontrol* window = controlat(stack[p]);
        if (window == nullptr || window->layer() < layerbase || !window->visible()) continue;
        if (window->cliprect().contains(x, y)) {
            for (int32_t i = count - 1; i >= 0; --i) {
                tbasiccontrol* c = controls[i];
                if (c == nullptr || c->layer() != layercontrol || !c->cliprect().contains(x, y)) continue;
                if (c->windowof() == window && c->visible() && c->enabled() && c->ondropfile) return c;
            }
            return window->enabled() && window->ondropfile ? window : nullptr;
        }
        if (window->layer() == layermodal) return nullptr;
    }
    return nullptr;
}

// ---- routing and the event chain ---------------------------------------------

void tbasicsystem::endframedrag() {
    if (dragwindow >= 0) {
        dragwindow = -1;
        dragfirstframe = false;
        draglastvalid = false;
        invalidate();
    }
}

void tbasicsystem::setdragwindow(int32_t index) {
    if (index == dragwindow) return;
    dragwindow = index;
    dragfirstframe = index >= 0;
    draglastvalid = false;
}

void tbasicsystem::routeaction(char style) {
    if (style == 'k') {
        tbasiccontrol* target = focuscontrol();
        if (isshortcut(currentkey)) {
            if (target != nullptr && target->shortcut(currentkey)) return;
            for (int32_t i = 0; i < count; ++i) {
                tbasiccontrol* c = controls[i];
                if (c == nullptr || c == target) continue;
                if (c->shortcut(currentkey)) return;
            }
            return;
        }
        // Tab moves the focus unless the focused control types it; with
        // ctrl it moves the focus out of such a control too.
        if (keyof(currentkey) == keycode::tab && (currentkey & keycode::altbit) == 0) {
            const bool typed = target != nullptr && target->visible() && (currentkey & keycode::ctrlbit) == 0 &&
                               target->typestab(currentkey);
            if (!typed) {
                tabfocus((currentkey & keycode::shiftbit) == 0);
                return;
            }
        }
        eventchain(target);
    } else if (style == 'm') {
        if (!held && pressdispatched) endframedrag();
        if (held) {
            tbasiccontrol* target = focuscontrol();
            if (target == nullptr) {
                eventchain(nullptr);
            } else if (frameedgeh != edgenone || frameedgev != edgenone) {
                target->dragframe(inputfor(*target, routedkind),
                                  tframegrab{frameedgeh, frameedgev, focusrectatpress, hostrectatpress});
            } else {
                eventchain(target);
            }
        } else {
            eventchain(controlat(hoverindex));
        }
    } else if (style == 'w') {
        // The wheel scrolls what the pointer is over, whatever has the
        // focus; only a pointer outside the client leaves it to the focus.
        int32_t deepest = notarget;
        int32_t enabled = notarget;
        controlsat(curx, cury, deepest, enabled);
        eventchain(enabled == outsidetarget ? focuscontrol() : controlat(enabled));
    }
}

tbasiccontrol* tbasicsystem::topmodal() const {
    for (int32_t p = stacksize - 1; p >= 0; --p) {
        tbasiccontrol* w = controlat(stack[p]);
        if (w != nullptr && w->visible() && w->layer() == layermodal) return w;
    }
    return nullptr;
}

void tbasicsystem::eventchain(tbasiccontrol* target) {
    // Enter and Escape end the topmost modal window after the key was
    // routed, but only the window that was topmost before: when routing the
    // key already ended it (a focused "dlg:" link), the window below must
    // not end with it.
    const tbasiccontrol* modalbefore = topmodal();
    bool helpkept = false;
    std::string help;
    for (tbasiccontrol* c = target; c != nullptr && c->visible(); c = c->parent()) {
        const bool first = !helpkept;
        if (first) {
            help = c->helptext();
            helpkept = true;
        }
        bool alive = true;
        const bool handled = callhookfor<bool>(*c, alive, false, routeinput, *c, inputfor(*c, routedkind));
        // A control may change its help for the part now under the pointer
        // (a title bar button); read it again if the control is still there.
        if (first && alive) help = c->helptext();
        // A control that freed itself while handling the input is gone, and
        // so is the way up from it: nobody above it is asked.
        if (handled || !alive) break;
    }
    const int32_t key = keyof(currentkey);
    if (key == keycode::enter || key == keycode::escape) {
        tbasiccontrol* w = topmodal();
        if (w != nullptr && w == modalbefore) {
            if (key == keycode::enter && w->closeonenter) {
                w->resultcode = 1;
                w->setvisible(false);
            } else if (key == keycode::escape && w->closeonescape) {
                w->resultcode = 0;
                w->setvisible(false);
            }
        }
    }
    if (helpkept) helpline = help;
}

tinput tbasicsystem::inputfor(const tbasiccontrol& control, tinputkind kind) const {
    const trect& b = control.bounds();
    tinput event;
    event.kind = kind;
    event.key = currentkey;
    event.character = currentchar;
    event.wheel = currentwheel;
    event.button = button;
    event.at = tpoint{curx - b.left, cury - b.top};
    event.pressedat = tpoint{pressposx - b.left, pressposy - b.top};
    event.screen = tpoint{curscrx, curscry};
    event.pressedscreen = tpoint{pressscrx, pressscry};
    event.press = pressnumber;
    event.modifiers = tmodifiers{shift, ctrl, alt};
    event.over = control.pointerover();
    event.doubleclick = isdouble;
    event.dragstarted = dragstart;
    event.draghorizontal = dragh;
    event.dragvertical = dragv;
    event.moved = movestart;
    event.lefttarget = lefttarget;
    return event;
}

// ---- focus, hover and the active window --------------------------------------

void tbasicsystem::setfocus(int32_t index) {
    if (index == focusindex) return;
    tbasiccontrol* old = controlat(focusindex);
    focusindex = index;
    tbasiccontrol* now = controlat(index);
    const tbasiccontrol* window = now != nullptr ? now->windowof() : nullptr;
    activeindex = window != nullptr ? window->slot : -1;
    activeposition = stackposition(activeindex);
    // Either control may free the other while it hears of the change.
    std::optional<tcontrolguard> oldguard;
    std::optional<tcontrolguard> nowguard;
    if (old != nullptr) oldguard.emplace(*old);
    if (now != nullptr) nowguard.emplace(*now);
    if (old != nullptr) callhook(*old, announcefocus, *old);
    if (now != nullptr && nowguard->alive()) callhook(*now, announcefocus, *now);
    // The focus mark moves with the focus.
    if (oldguard && oldguard->alive() && old->tabstop()) old->requestpaint();
    if (nowguard && nowguard->alive() && now->tabstop()) now->requestpaint();
}

bool tbasicsystem::tabfocus(bool forward) {
    tbasiccontrol* focused = focuscontrol();
    tbasiccontrol* window = topmodal();
    if (window == nullptr && focused != nullptr) window = focused->windowof();
    if (window == nullptr) window = controlat(activeindex);
    if (window == nullptr) window = basewindow();
    if (window == nullptr || !window->visible() || !window->enabled()) return false;
    // The window's tree in order, each control marked when it can take the
    // focus now: shown, enabled with all its ancestors, and a tab stop.
    // Other windows owned inside it are not part of it.
    struct tstop {
        tbasiccontrol* control;
        bool eligible;
    };
    std::vector<tstop> order;
    int32_t at = -1;
    auto walk = [&](auto& self, tbasiccontrol* c, bool shown) -> void {
        if (c == focused) at = static_cast<int32_t>(order.size());
        order.push_back(tstop{c, shown && c != window && c->tabstop()});
        for (int32_t i = 0; i < c->childcount(); ++i) {
            tbasiccontrol* ch = c->child(i);
            if (ch == nullptr || ch->layer() > layercontrol) continue;
            self(self, ch, shown && ch->visible() && ch->enabled());
        }
    };
    walk(walk, window, true);
    const auto total = static_cast<int32_t>(order.size());
    if (at < 0) at = forward ? -1 : total;
    for (int32_t step = 1; step <= total; ++step) {
        const int32_t i = ((at + (forward ? step : -step)) % total + total) % total;
        if (!order[static_cast<size_t>(i)].eligible) continue;
        tabbingnow = true;
        setfocus(order[static_cast<size_t>(i)].control->slot);
        tabbingnow = false;
        return true;
    }
    return false;
}

void tbasicsystem::focusto(tbasiccontrol* control) {
    setfocus(control != nullptr && controlat(control->slot) == control ? control->slot : notarget);
}

void tbasicsystem::setactivewindow(int32_t index) {
    int32_t position = stackposition(index);
    if (position < 0) index = -1;
    if (index == activeindex) return;
    activeindex = index;
    activeposition = position;
    invalidate();
}

void tbasicsystem::hoverto(int32_t index) {
    if (index == hoverindex) return;
    tbasiccontrol* old = controlat(hoverindex);
    hoverindex = index;
    // The control the pointer left hears of it once more.
    if (old == nullptr) return;
    bool alive = true;
    callhookfor<bool>(*old, alive, false, routeinput, *old, inputfor(*old, tinputkind::leave));
}

// ---- file drops ------------------------------------------------------------------

void tbasicsystem::dropfiles(const std::vector<std::string>& paths, int32_t x, int32_t y) {
    tbasiccontrol* target = droptarget(x, y);
    if (target == nullptr) return;
    const auto total = static_cast<int32_t>(paths.size());
    for (int32_t i = 0; i < total; ++i) {
        if (destroying || closerequested() || halting()) break;
        // The whole path is taken: Linux paths run far past 255 bytes.
        const std::string& path = paths[i];
        std::string folder;
        std::string name;
        if (folderexists(path)) {
            folder = asfolder(path);
            name = folder;
        } else {
            folder = asfolder(folderof(path));
            name = path;
        }
        bool alive = true;
        const bool more =
            callhookfor<bool>(*target, alive, false, target->ondropfile, *this, *target, folder, total, i, name);
        // A hook that freed its control takes no more files.
        if (!more || !alive) break;
    }
}

// ---- pointer speed and queries -----------------------------------------------

void tbasicsystem::feedspeed(int32_t x, int32_t y) {
    const int64_t now = msclock();
    const int64_t dt = std::clamp<int64_t>(now - speedtime, 1, 3000);
    auto axis = [dt](int32_t from, int32_t to, int32_t& speed, int32_t& direction) {
        const int64_t distance = std::min<int64_t>(std::abs(static_cast<int64_t>(to) - from), 1000);
        const auto sample = static_cast<int32_t>(std::clamp<int64_t>(std::llround(1000.0 / dt * distance), 0, 1000));
        speed = std::clamp((sample + 3 * speed) / 4, 0, 5000);
        direction = to >= from ? 1 : -1;
    };
    axis(speedlastx, x, speedx, speeddirx);
    axis(speedlasty, y, speedy, speeddiry);
    speedlastx = x;
    speedlasty = y;
    speedtime = now;
}

int32_t tbasicsystem::speedpercent(bool vertical) const { return (vertical ? speedy : speedx) * 100 / 5000; }

int32_t tbasicsystem::speeddirection(bool vertical) const { return vertical ? speeddiry : speeddirx; }

int64_t tbasicsystem::heldtime() const { return held ? msclock() - presstime : 0; }

int64_t tbasicsystem::idlems() const { return msclock() - lastinput; }
