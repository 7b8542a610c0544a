// Section index:
//   error box and current input system
//   creation and destruction
//   registry and ownership
//   stacking
//   window state, placement and keeping on screen
//   modal loop and popup
//   busy count, safe calls and the close prompt
//   system timer pass
//   splash, about panel and system commands
#include "fenncore/system/tbasicsystem.h"

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/files/directive.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/callhook.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/systemsettings.h"
#include "fenncore/system/taskreport.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tlivesystemtable.h"
#include "fenncore/system/tsplashview.h"
#include "fenncore/system/ttaskview.h"
#include "fenncore/system/twindowhooks.h"

#include <algorithm>
#include <cctype>
#include <cmath>

// ---- error box and current input system ------------------------------------

namespace {
tbasicsystem* inputsystem = nullptr;
tbasicsystem* mainsystem = nullptr;
// The system's calls into a control and its splash go through callhook: a
// control that throws is reported and the pass goes on.
using tcontrolstep = void (*)(tbasiccontrol&);
using tsplashstep = void (*)(tsplashview&);
constexpr tcontrolstep timerstepof = [](tbasiccontrol& control) { control.timerstep(); };
constexpr tsplashstep showsplashform = [](tsplashview& panel) { panel.showsplash(); };
constexpr tsplashstep showaboutform = [](tsplashview& panel) { panel.showabout(); };
bool blinkon = false;
int64_t pointerreloads = 0;
}

tbasicsystem* currentinputsystem() { return inputsystem; }

void setcurrentinputsystem(tbasicsystem* system) { inputsystem = system; }

tbasicsystem* mainwindowsystem() { return mainsystem; }

void setmainwindowsystem(tbasicsystem* system) { mainsystem = system; }

void showerrorbox(const std::string& text) {
    tplatformdriver* driver = platformdriver();
    if (driver == nullptr) return;
    livesystems().beginmessagebox();
    // The box is the platform's; one that cannot be shown must still lower
    // the count of open boxes, which would otherwise hold the quit back.
    try {
        driver->errorbox(text, "Error!");
    } catch (...) {
    }
    livesystems().endmessagebox();
}

void tbasicsystem::failbox(const std::string& text) { showerrorbox(text); }

// ---- creation and destruction ----------------------------------------------

tbasicsystem::tbasicsystem(int32_t requiredversion, int32_t height, int32_t width, tplatformdriver* hostwindow) {
    if (requiredversion > frameworkversion) {
        failbox("Internal system version too low");
        halt();
        return;
    }
    livesystems().add(this);
    if (hostwindow == nullptr) {
        failbox("Invalid host");
        halt();
        return;
    }
    hostdriver = hostwindow;
    // The zoom, the fonts and the colour sets follow the settings for the
    // screen this host is on.
    applysettings(hostdriver);
    const tguisettings& settings = guisettings();
    seengeneration = settingsgeneration();

    if (!hostdriver->haswindow()) hostdriver->createwindow(productname, tplatformrect{0, 0, 640, 480});
    hostdriver->setcaption(productname);
    hostdriver->setpointershape(tplatformpointer::arrow);
    const int64_t now = msclock();
    housekeeping = onesecond = blinkdue = now;
    splashdeadline = now + 30000;
    lastinput = now;
    speedtime = now;

    const tplatformrect work = hostdriver->workarea();
    const double scale = (settings.touch ? 120.0 : 100.0) / 100.0 * settings.zoom;
    const int32_t w = std::clamp(static_cast<int32_t>(std::lround(scale * width)), 10, std::max(10, work.width));
    const int32_t h = std::clamp(static_cast<int32_t>(std::lround(scale * height)), 10, std::max(10, work.height));
    hostdriver->setbounds(tplatformrect{work.left + (work.width - w) / 2, work.top + (work.height - h) / 2, w, h});
    const tplatformrect client = hostdriver->clientsize();
    laidoutwidth = client.width;
    laidoutheight = client.height;

    paintbuffer.setsize(1, 1);
    background.setsize(1, 1);
    mask.assign(12, 0);
    seteventdispatcher(dispatch, this);
    inputsystem = this;
    registertimer(this, timerinterval, ttimercallback{systemtimer, this});
    creating = false;
    relayoutlevel = 2;
    repaintlevel = 2;
    hostdriver->acceptfiles(true);
    if (tasksink() == nullptr) settasksink(this);
}

tbasicsystem::~tbasicsystem() {
    finishtasks();
    destroying = true;
    // The registry frees the splash panel with everything else.
    splash = nullptr;
    splashguard.reset();
    if (hostdriver != nullptr) {
        hostdriver->acceptfiles(false);
        unregistertimer(this, ttimercallback{systemtimer, this});
        tickhook = nullptr;
        seteventdispatcher(nullptr, nullptr);
        // Windows first, last-owned first, so each frees its own subtree in
        // order; then whatever is left in the registry.
        for (int32_t i = ownedlist.count - 1; i >= 0; --i) {
            const int32_t index = ownedlist.entries[i];
            if (index >= 0 && controlat(index) != nullptr) unregistercontrol(index, true);
        }
        for (int32_t i = maxcontrols - 1; i >= 0; --i) {
            if (controls[i] != nullptr) unregistercontrol(i, true);
        }
    }
    if (inputsystem == this) inputsystem = nullptr;
    livesystems().remove(this);
}

bool tbasicsystem::isready() const { return hostdriver != nullptr && !creating && !destroying; }

int32_t tbasicsystem::clientwidth() const { return hostdriver != nullptr ? hostdriver->clientsize().width : 0; }
int32_t tbasicsystem::clientheight() const { return hostdriver != nullptr ? hostdriver->clientsize().height : 0; }

trect tbasicsystem::visiblearea() const {
    const trect client{0, 0, clientwidth() - 1, clientheight() - 1};
    if (hostdriver == nullptr || client.isempty()) return client;
    const tplatformrect host = hostdriver->bounds();
    const tplatformrect work = hostdriver->workarea();
    if (work.width <= 0 || work.height <= 0) return client;
    const trect onwork{work.left - host.left, work.top - host.top, work.left - host.left + work.width - 1,
                       work.top - host.top + work.height - 1};
    const trect shown = intersectrect(client, onwork);
    return shown.isempty() ? client : shown;
}

int64_t tbasicsystem::livecontrols() { return tbasiccontrol::livecount(); }

// ---- registry and ownership ------------------------------------------------

int32_t tbasicsystem::registercontrol(tbasiccontrol* control) {
    if (control == nullptr) return -1;
    if (control->slot >= 0 && control->slot < maxcontrols && controls[control->slot] == control) return control->slot;
    for (int32_t i = 0; i < maxcontrols; ++i) {
        if (controls[i] == nullptr) {
            controls[i] = control;
            count = std::max(count, i + 1);
            return i;
        }
    }
    return -1;
}

void tbasicsystem::unregistercontrol(int32_t index, bool freeit) {
    if (index < 0 || index >= maxcontrols) return;
    tbasiccontrol* control = controls[index];
    controls[index] = nullptr;
    if (index == count - 1) --count;
    // A slot that is reused must not inherit the focus, hover or activity of
    // the control that left it.
    if (focusindex == index) focusindex = notarget;
    if (hoverindex == index) hoverindex = notarget;
    if (activeindex == index) activeindex = activeposition = -1;
    if (pointerwindow == index) pointerwindow = pointerposition = -1;
    if (dragwindow == index) dragwindow = -1;
    if (freeit && control != nullptr) delete control;
}

tbasiccontrol* tbasicsystem::controlat(int32_t index) const {
    if (index < 0 || index >= maxcontrols || index >= count) return nullptr;
    return controls[index];
}

bool tbasicsystem::isshown(int32_t index) const {
    const tbasiccontrol* control = controlat(index);
    return control != nullptr && control->visible();
}

tbasiccontrol* tbasicsystem::basewindow() const {
    for (int32_t p = 0; p < stacksize; ++p) {
        tbasiccontrol* c = controlat(stack[p]);
        if (c != nullptr && c->layer() == layerbase) return c;
    }
    return nullptr;
}

bool tbasicsystem::addowned(tbasiccontrol* owner, tbasiccontrol* control) {
    if (control == nullptr || control->slot < 0) return false;
    tslotlist& list = owner != nullptr ? owner->children : ownedlist;
    const bool added = list.add(control->slot);
    if (owner != nullptr) ++owner->childchanges;
    ++structurecount;
    if (owner != nullptr) owner->requestlayout();
    return added;
}

// ---- stacking ----------------------------------------------------------------

int32_t tbasicsystem::stackentry(int32_t position) const {
    return position >= 0 && position < stacksize ? stack[position] : -1;
}

int32_t tbasicsystem::stackposition(int32_t index) const {
    if (index < 0) return -1;
    for (int32_t p = 0; p < stacksize; ++p) {
        if (stack[p] == index) return p;
    }
    return -1;
}

void tbasicsystem::restack(tbasiccontrol* window, char mode) {
    int16_t next[maxstack];
    int32_t n = 0;
    const int32_t windowslot = window != nullptr && controlat(window->slot) == window ? window->slot : -1;
    const int32_t windowlayer = windowslot >= 0 ? window->layer() : -1;
    bool placed = false;
    auto put = [&](int32_t index) {
        if (n < maxstack) next[n++] = static_cast<int16_t>(index);
    };
    for (int32_t layer = layerbase; layer <= layermodal; ++layer) {
        if (mode == 'b' && windowlayer == layer) {
            put(windowslot);
            placed = true;
        }
        for (int32_t p = 0; p < stacksize; ++p) {
            const int32_t index = stack[p];
            const tbasiccontrol* c = controlat(index);
            if (c == nullptr || c->layer() != layer) continue;
            if (index == windowslot) {
                if (mode == 't' || mode == 'b' || placed) continue;
                placed = true;
            }
            put(index);
        }
        if (windowlayer == layer && (!placed || mode == 't')) {
            put(windowslot);
            placed = true;
        }
    }
    bool same = n == stacksize;
    for (int32_t i = 0; same && i < n; ++i) same = next[i] == stack[i];
    if (same) return;
    std::copy(next, next + n, stack);
    stacksize = n;
    activeposition = stackposition(activeindex);
    if (activeposition < 0) activeindex = -1;
    refreshall();
}

// ---- window state, placement and keeping on screen -------------------------

bool tbasicsystem::ownmaximisemode() const { return guisettings().ownmaximise; }

void tbasicsystem::requeststate(int32_t state) { requestedstate = std::clamp(state, 0, 2); }

int32_t tbasicsystem::windowstate() const {
    if (requestedstate >= 0) return requestedstate;
    if (ismaximised()) return 2;
    if (hostdriver != nullptr && hostdriver->windowstate() == tplatformwindowstate::minimised) return 1;
    return appliedstate;
}

bool tbasicsystem::ismaximised() const {
    if (!isready()) return false;
    if (ownmaximisemode()) return ownmaximised;
    return hostdriver->windowstate() == tplatformwindowstate::maximised;
}

bool tbasicsystem::isnormal() const {
    if (!isready()) return false;
    if (ownmaximisemode()) return !ownmaximised;
    return hostdriver->windowstate() == tplatformwindowstate::normal;
}

void tbasicsystem::togglemaximise(bool wanted) {
    if (!isready() || wanted == ismaximised()) return;
    requeststate(wanted ? 2 : 0);
}

void tbasicsystem::applystate() {
    const int32_t state = std::clamp(requestedstate, 0, 2);
    requestedstate = -1;
    appliedstate = state;
    const tplatformrect b = hostdriver->bounds();
    const trect bounds{b.left, b.top, b.left + b.width - 1, b.top + b.height - 1};
    bool changed = false;
    if (state == 2) {
        if (ownmaximisemode()) {
            if (!ownmaximised) {
                hostdriver->setwindowstate(tplatformwindowstate::normal);
                restorebounds = bounds;
                ownmaximised = true;
                keepmaximised();
                changed = true;
            }
        } else if (hostdriver->windowstate() != tplatformwindowstate::maximised) {
            restorebounds = bounds;
            ownmaximised = true;
            hostdriver->setwindowstate(tplatformwindowstate::maximised);
            changed = true;
        }
    } else if (state == 0) {
        if (ownmaximisemode()) {
            if (ownmaximised) {
                hostdriver->setwindowstate(tplatformwindowstate::normal);
                ownmaximised = false;
                hostdriver->setbounds(tplatformrect{restorebounds.left, restorebounds.top, restorebounds.width(),
                                                    restorebounds.height()});
                changed = true;
            }
        } else if (hostdriver->windowstate() != tplatformwindowstate::normal) {
            ownmaximised = false;
            hostdriver->setwindowstate(tplatformwindowstate::normal);
            changed = true;
        }
    }
    if (changed) settingsdirty = true;
}

void tbasicsystem::keepmaximised() {
    if (!ownmaximisemode() || !ownmaximised || hostdriver == nullptr) return;
    const tplatformrect work = hostdriver->workarea();
    const tplatformrect b = hostdriver->bounds();
    if (b.left != work.left || b.top != work.top || b.width != work.width || b.height != work.height) {
        hostdriver->setbounds(work);
    }
}

void tbasicsystem::setposition(int32_t left, int32_t top, int32_t height, int32_t width) {
    if (hostdriver == nullptr) return;
    int32_t minw = 32;
    int32_t minh = 32;
    if (const tbasiccontrol* base = basewindow()) {
        minw = std::max({minw, 2 * base->borderwidth(), base->minwidth});
        minh = std::max({minh, 2 * base->borderwidth(), base->minheight});
    }
    const tplatformrect screen = hostdriver->screenrect();
    width = std::min(std::max(width, minw), std::max(screen.width, minw));
    height = std::min(std::max(height, minh), std::max(screen.height, minh));
    hostdriver->setbounds(tplatformrect{left, top, width, height});
}

void tbasicsystem::setminimumsize(int32_t width, int32_t height) {
    tbasiccontrol* base = basewindow();
    if (hostdriver == nullptr || base == nullptr) return;
    const tplatformrect work = hostdriver->workarea();
    if (work.width > 0) width = std::min(width, work.width);
    if (work.height > 0) height = std::min(height, work.height);
    width = std::max(width, 0);
    height = std::max(height, 0);
    base->minwidth = width;
    base->minheight = height;
    hostdriver->setminimumsize(width, height);
    const tplatformrect b = hostdriver->bounds();
    if (isnormal() && (b.width < width || b.height < height)) setposition(b.left, b.top, b.height, b.width);
}

void tbasicsystem::positioncommand(const std::string& command) {
    if (!isnormal()) return;
    std::string c = command;
    std::transform(c.begin(), c.end(), c.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    const tplatformrect work = hostdriver->workarea();
    const int32_t w = work.width;
    const int32_t h = work.height;
    if (c == "position.t") {
        hostdriver->setbounds(tplatformrect{work.left, work.top, w, h / 2});
    } else if (c == "position.b") {
        hostdriver->setbounds(tplatformrect{work.left, work.top + h - h / 2, w, h / 2});
    } else if (c == "position.l") {
        hostdriver->setbounds(tplatformrect{work.left, work.top, w / 2, h});
    } else if (c == "position.r") {
        hostdriver->setbounds(tplatformrect{work.left + w - w / 2, work.top, w / 2, h});
    } else if (c == "position.lt") {
        sysvars()->setb("lockposition", !sysvars()->getbdef("lockposition", false));
        applysettings(hostdriver);
        return;
    } else {
        return;
    }
    refreshall();
}

void tbasicsystem::centrewindow(tbasiccontrol* window) {
    if (window == nullptr) return;
    const int32_t cw = clientwidth();
    const int32_t ch = clientheight();
    const int32_t w = std::min(window->width(), cw);
    const int32_t h = std::min(window->height(), ch);
    const int32_t left = (cw - w) / 2;
    const int32_t top = (ch - h) / 2;
    window->setbounds(trect{left, top, left + w - 1, top + h - 1});
}

void tbasicsystem::keeponscreen() {
    if (!isready()) return;
    const tguisettings& settings = guisettings();
    if (settings.safearea && !ismaximised()) {
        const tbasiccontrol* base = basewindow();
        const int32_t f = base != nullptr ? base->borderwidth() : 0;
        const int32_t g = f + (base != nullptr ? base->titlebarheight() : 0);
        const tplatformrect work = hostdriver->workarea();
        tplatformrect b = hostdriver->bounds();
        const tplatformrect old = b;
        b.left = std::clamp(b.left, work.left + g - b.width, work.left + work.width - g);
        b.top = std::max(b.top, work.top - f);
        b.top = std::min(b.top, work.top + work.height - g);
        if (b.left != old.left || b.top != old.top) hostdriver->setbounds(b);
    }
    const int32_t cw = clientwidth();
    const int32_t ch = clientheight();
    for (int32_t p = 0; p < stacksize; ++p) {
        tbasiccontrol* window = controlat(stack[p]);
        if (window == nullptr || window->layer() < layerwindow || !window->visible()) continue;
        const int32_t f = window->borderwidth();
        const int32_t e = f + 48;
        trect r = window->bounds();
        const int32_t w = r.width();
        const int32_t h = r.height();
        int32_t left = std::clamp(r.left, e - w, cw - e);
        // A title bar is the grip that moves a window back, so a titled
        // window may rise only its frame above the client; one without keeps
        // f + 48 pixels of itself visible below the top instead.
        int32_t top = std::clamp(r.top, e - h, ch - e);
        if (window->titlebarheight() > 0) top = std::max(top, -f);
        if (left != r.left || top != r.top) {
            window->setbounds(trect{left, top, left + w - 1, top + h - 1});
            window->requestlayout();
            invalidate();
        }
    }
}

// ---- modal loop and popup ----------------------------------------------------

bool tbasicsystem::runmodal(tbasiccontrol* window, tbasiccontrol* reactivate, bool show, int64_t timeout) {
    if (window == nullptr || hostdriver == nullptr || !hostdriver->visible()) return false;
    ++modal;
    beginbusy();
    bool result = false;
    // The loop's last line: whatever fails inside it ends the modal loop, and
    // the busy count, the modal depth and the active window are restored.
    try {
        inputsystem = this;
        dropheldpress();
        const int64_t deadline = timeout > 0 ? msclock() + timeout : 0;
        if (show) window->setvisible(true);
        setactivewindow(window->slot);
        const int32_t windowslot = window->slot;
        int64_t nextpoll = 0;
        for (;;) {
            schedulerpass();
            const bool softclose = guisettings().softclose || window->closeondeactivate;
            if (destroying || closerequested() || halting() || inputsystem != this) break;
            if (controlat(windowslot) != window || !window->visible() || !isready()) break;
            if (softclose && activeindex != windowslot) break;
            const int64_t now = msclock();
            if (deadline > 0 && now >= deadline) break;
            if (now >= nextpoll) {
                timerpass();
                nextpoll = msclock() + std::max<int64_t>((boosted() ? 1 : timerinterval) - 20, 1);
            }
            // Idles when nothing is waiting, so the loop does not spin.
            if (!pumpmessages()) loopidle();
        }
        result = controlat(windowslot) == window && window->resultcode > 0;
    } catch (...) {
        result = false;
    }
    if (controlat(window->slot) == window) window->setvisible(false);
    setactivewindow(reactivate != nullptr ? reactivate->slot : -1);
    endbusy();
    if (modal > 0) --modal;
    return result;
}

bool tbasicsystem::fitwindow(tbasiccontrol& window, trect r, int32_t alternativetop) {
    // Inside the part of the client the screen shows: a popup past the
    // screen's edge could not be read or reached. It moves in from the
    // right and bottom edges, or flips to the alternative top.
    const trect area = visiblearea();
    const int32_t w = std::clamp(r.width(), 16, std::max(16, area.width()));
    const int32_t h = std::clamp(r.height(), 16, std::max(16, area.height()));
    int32_t left = std::max(r.left, area.left);
    if (left + w - 1 > area.right) left = std::max(area.left, area.right - w + 1);
    int32_t top = std::max(r.top, area.top);
    if (top + h - 1 > area.bottom) {
        const int32_t alt = std::max(area.top, alternativetop);
        top = alt + h - 1 <= area.bottom ? alt : std::max(area.top, area.bottom - h + 1);
    }
    const bool changed = window.setbounds(trect{left, top, left + w - 1, top + h - 1});
    if (changed) window.requestlayout();
    return changed;
}

bool tbasicsystem::popup(tbasiccontrol* window, tbasiccontrol* anchor, bool centred, int32_t height, int32_t width,
                         tbasiccontrol* reactivate) {
    if (window == nullptr) return false;
    window->closeonescape = true;
    window->closeonenter = false;
    const int32_t bw = window->borderwidth();
    width = std::max(width, 2 * bw + window->minwidth);
    height = std::max(height, 2 * bw + window->minheight);
    trect r{curx, cury, curx + width - 1, cury + height - 1};
    int32_t alternativetop = cury - height;
    // A popup that a control, a link or a button opened hangs below it, or
    // stands on it when there is no room below; at the pointer it would
    // cover the caption that was just clicked. When neither side holds it
    // whole, the side with more room takes it shortened (its list scrolls),
    // unless that side is too cramped to be of use.
    const trect area = visiblearea();
    const auto below = [&](const trect& a) {
        width = std::max(width, a.width());
        const int32_t roombelow = area.bottom - a.bottom;
        const int32_t roomabove = a.top - area.top;
        int32_t top = a.bottom + 1;
        if (height > roombelow) {
            if (height <= roomabove) {
                top = a.top - height;
            } else if (std::max(roombelow, roomabove) >= std::min(height, 100 * guisettings().zoom)) {
                height = std::max(roombelow, roomabove);
                top = roombelow >= roomabove ? a.bottom + 1 : area.top;
            }
        }
        r = trect{a.left, top, a.left + width - 1, top + height - 1};
        alternativetop = a.top - height;
    };
    if (centred) {
        const int32_t left = area.left + (area.width() - width) / 2;
        const int32_t top = area.top + (area.height() - height) / 2;
        r = trect{left, top, left + width - 1, top + height - 1};
    } else if (anchor != nullptr && anchor->isdisplayed()) {
        below(anchor->bounds());
    } else if (!partanchor.rect.isempty() && partanchor.depth == modal) {
        below(partanchor.rect);
    }
    fitwindow(*window, r, alternativetop);
    return runmodal(window, reactivate, true, 0);
}

// ---- busy count, safe calls and the close prompt ---------------------------

void tbasicsystem::callsafely(tbasiccontrol* control, tsafecall callback, void* data) {
    if (callback == nullptr) return;
    beginbusy();
    callhook("a safe call", callback, control, data);
    endbusy();
}

void tbasicsystem::closeprompt() {
    if (closerequested() || closepromptopen) return;
    closepromptopen = true;
    bool confirmed = true;
    // While a task shows its progress the question is whether to stop it:
    // closing would otherwise wait, unseen, for the whole task to end. The
    // task stops as its Cancel link stops it (the file in hand rolled back),
    // and the quit follows once it has ended.
    const bool working = taskrunning();
    const std::function<bool(tbasicsystem&)>& query = working ? stopquery : closequery;
    // No question set means nothing to ask; a question that fails keeps
    // the program open.
    if ((working || confirmclose) && query) {
        confirmed = callhookfor(working ? "the stop question" : "the close question", false, query, *this);
    }
    if (confirmed) {
        if (working) taskstate.cancelled = true;
        requestclose();
    } else {
        closepromptopen = false;
    }
}

// ---- system timer pass -------------------------------------------------------

void tbasicsystem::systemtimer(void* data) {
    auto* self = static_cast<tbasicsystem*>(data);
    // A nested loop inside this pass runs the pass itself; the registered
    // callback stays out until the outer pass returns.
    if (self->passrunning) return;
    self->passrunning = true;
    // The pass guards itself; this keeps the running mark from sticking,
    // which would stop every later pass.
    try {
        self->timerpass();
    } catch (...) {
    }
    self->passrunning = false;
}

bool tbasicsystem::blinkphase() { return blinkon; }

int64_t tbasicsystem::pointergeneration() { return pointerreloads; }

void tbasicsystem::pointersreloaded() { ++pointerreloads; }

void tbasicsystem::timerpass() {
    if (timerstopped || !isready()) return;
    if (closerequested() && busy <= 0) {
        timerstopped = true;
        return;
    }
    try {
        const int64_t now = msclock();
        if (now >= blinkdue) {
            blinkdue = now + 700;
            blinkon = !blinkon;
        }
        if (requestedstate >= 0) applystate();
        if ((settingsdirty || applymarked()) && !applyingsettings()) {
            settingsdirty = false;
            takeapplymark();
            applysettings(hostdriver);
            refreshall();
        }
        if (now >= housekeeping) {
            housekeeping = now + 250;
            feedspeed(curx, cury);
            keepmaximised();
            const bool visiblenow = hostdriver->visible();
            if (visiblenow && !hostvisible) invalidate();
            if (seenpointers != pointerreloads) {
                seenpointers = pointerreloads;
                hostdriver->setpointershape(tplatformpointer::arrow);
            }
            if (movinguntil != 0 && now >= movinguntil) movinguntil = 0;
            splashstep(now);
        }
        const tplatformrect client = hostdriver->clientsize();
        if (client.width != laidoutwidth || client.height != laidoutheight || seengeneration != settingsgeneration()) {
            // New settings change frames, fonts and sizes everywhere, so every
            // control arranges its children again, not only those that ask.
            if (seengeneration != settingsgeneration()) {
                for (int32_t i = 0; i < count; ++i) {
                    if (controls[i] != nullptr) controls[i]->wantslayout = true;
                }
            }
            seengeneration = settingsgeneration();
            refreshall();
        }
        if (queuecount > 0) runactions();
        for (int32_t i = 0; i < count; ++i) {
            if (tbasiccontrol* c = controls[i]) callhook(*c, timerstepof, *c);
        }
        settimerinterval(this, boosted() ? 1 : timerinterval, ttimercallback{systemtimer, this});
        if (repaintlevel > 0) paintcycle(true);
        if (msclock() >= onesecond) {
            onesecond = msclock() + 1000;
            keeponscreen();
        }
        if (tickhook && !hookrunning && !creating) {
            hookrunning = true;
            {
                // The program's tick runs beside a task, not as part of it:
                // what it saves (its settings, a layout file) must not report
                // into the task's lines, hear the task's Cancel, or take input
                // halfway through, which would open a dialog inside the hook
                // and stop the tick until the dialog ends.
                const tunreported quiet;
                callhook("the tick hook", tickhook, *this);
            }
            hookrunning = false;
        }
    } catch (...) {
        // The pass ends here and runs again on its next turn.
    }
}

// ---- splash, about panel and system commands -------------------------------------

tsplashview* tbasicsystem::splashpanel() const {
    return splash != nullptr && splashguard != nullptr && splashguard->alive() ? splash : nullptr;
}

tsplashview* tbasicsystem::makesplash() {
    const auto& make = windowhooks().splashpanel;
    if (splashpanel() != nullptr || !isready() || !make) return nullptr;
    tsplashview* made = make(*this);
    if (made == nullptr) return nullptr;
    splash = made;
    splashguard = std::make_unique<tcontrolguard>(made->panelcontrol());
    return made;
}

// A panel that failed to show is freed by the next housekeeping step, so
// neither form lets the failure go further.
void tbasicsystem::showsplash() {
    if (tsplashview* made = makesplash()) callhook(made->panelcontrol(), showsplashform, *made);
}

void tbasicsystem::showabout() {
    if (tsplashview* made = makesplash()) callhook(made->panelcontrol(), showaboutform, *made);
}

void tbasicsystem::freesplash() {
    tsplashview* panel = splashpanel();
    splash = nullptr;
    splashguard.reset();
    if (panel == nullptr) return;
    delete &panel->panelcontrol();
    invalidate();
}

void tbasicsystem::splashstep(int64_t now) {
    if (programstarted && splashdeadline > now && hostdriver->visible()) {
        splashdeadline = 0;
        // Only the program's own window greets the user.
        if (mainwindowsystem() == this && sysvars()->getbdef("splash", true)) showsplash();
    }
    if (tsplashview* panel = splashpanel(); panel != nullptr && panel->finished()) freesplash();
}

bool tbasicsystem::systemcommand(const std::string& command) {
    std::string key = command;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (key == "sys:splash") {
        showsplash();
        return true;
    }
    if (key == "sys:about") {
        showabout();
        return true;
    }
    if (key == "sys:help") {
        directive("showhelp", productname, true);
        return true;
    }
    if (callhookfor("the system command hook", false, onsystemcommand, *this, key)) return true;
    // The options window and restoring the defaults are the framework's own
    // unless the program shows something else for them.
    if (key == "sys:options") {
        if (const auto options = windowhooks().options) options(*this);
        return true;
    }
    if (key == "sys:defaults") {
        restoredefaults();
        return true;
    }
    return false;
}
