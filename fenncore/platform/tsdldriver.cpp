#include "fenncore/platform/tsdldriver.h"

#include "fenncore/data/fennassert.h"
#include "fenncore/platform/platformsignals.h"
#include "fenncore/platform/platformutf8.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
#include <wayland-client-core.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace {

constexpr int pointershapes = 9;

uint32_t modifiersof(uint16_t mod) {
    uint32_t result = 0;
    if (mod & KMOD_SHIFT) result |= pmshift;
    if (mod & KMOD_CTRL) result |= pmctrl;
    if (mod & KMOD_ALT) result |= pmalt;
    return result;
}

// Keys go by the symbol the keyboard layout gives them, so that ctrl+A is
// the key labelled A whatever the layout.
int32_t keyof(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return '1' + (sym - SDLK_KP_1);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return pkf1 + (sym - SDLK_F1);
    switch (sym) {
    case SDLK_KP_0: return '0';
    case SDLK_BACKSPACE: return pkbackspace;
    case SDLK_TAB: return pktab;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return pkenter;
    case SDLK_ESCAPE: return pkescape;
    case SDLK_SPACE: return pkspace;
    case SDLK_LEFT: return pkleft;
    case SDLK_RIGHT: return pkright;
    case SDLK_UP: return pkup;
    case SDLK_DOWN: return pkdown;
    case SDLK_HOME: return pkhome;
    case SDLK_END: return pkend;
    case SDLK_PAGEUP: return pkpageup;
    case SDLK_PAGEDOWN: return pkpagedown;
    case SDLK_INSERT: return pkinsert;
    case SDLK_DELETE: return pkdelete;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return pkshift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return pkctrl;
    case SDLK_LALT:
    case SDLK_RALT: return pkalt;
    default: return pkunknown;
    }
}

SDL_SystemCursor cursorof(tplatformpointer shape) {
    switch (shape) {
    case tplatformpointer::hand: return SDL_SYSTEM_CURSOR_HAND;
    case tplatformpointer::ibeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case tplatformpointer::wait: return SDL_SYSTEM_CURSOR_WAIT;
    case tplatformpointer::sizewe: return SDL_SYSTEM_CURSOR_SIZEWE;
    case tplatformpointer::sizens: return SDL_SYSTEM_CURSOR_SIZENS;
    case tplatformpointer::sizenwse: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case tplatformpointer::sizenesw: return SDL_SYSTEM_CURSOR_SIZENESW;
    case tplatformpointer::sizeall: return SDL_SYSTEM_CURSOR_SIZEALL;
    case tplatformpointer::arrow: break;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

// The part of `rect` inside a width x height area; empty when none.
SDL_Rect clip(const tplatformrect& rect, int32_t width, int32_t height) {
    const int64_t left = std::max<int64_t>(rect.left, 0);
    const int64_t top = std::max<int64_t>(rect.top, 0);
    const int64_t right = std::min<int64_t>(int64_t{rect.left} + rect.width, width);
    const int64_t bottom = std::min<int64_t>(int64_t{rect.top} + rect.height, height);
    if (right <= left || bottom <= top) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                    static_cast<int>(bottom - top)};
}

tplatformrect rectof(const SDL_Rect& r) { return {r.x, r.y, r.w, r.h}; }

// Xlib ends the process (exit(1)) when its connection to the X server
// breaks, in the middle of whatever the program was doing: a job would stop
// half way through a file and the window's settings would not be saved.
// Both of its handlers end the process: the error handler, which says what
// broke, and the exit handler that runs after it. The error handler is
// replaced by one that only says so, and the exit handler of the window's
// display by one that records the break; Xlib then lets the call that met
// the break return, the driver sends nothing more to that display and turns
// the record into the program's end at its next poll. The handlers may run
// inside any Xlib call, so they only write to standard error and store a
// flag. Other displays keep Xlib's exit handler, and end the process as
// before.
std::atomic<bool> xconnectionbroken{false};
static_assert(std::atomic<bool>::is_always_lock_free);

#if defined(SDL_VIDEO_DRIVER_X11)
int onxerror(Display* display) {
    std::fprintf(stderr, "X connection to %s broken\n", DisplayString(display));
    return 0;
}

void onxconnectionbroken(Display*, void*) { xconnectionbroken.store(true); }
#endif

} // namespace

struct tsdldriver::state {
    bool ready = false;
    std::string error;
    uint32_t quitevent = static_cast<uint32_t>(-1);

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The window's content at client size; rectangles are updated in place
    // and the whole texture goes to the screen on flush.
    SDL_Texture* texture = nullptr;
    int texturewidth = 0;
    int textureheight = 0;

    SDL_Cursor* cursors[pointershapes] = {};
    // The framework's own pictures, where a shape has one, and the shape in
    // use, so that a new picture for it shows at once.
    SDL_Cursor* pictures[pointershapes] = {};
    int shape = 0;
    bool acceptfiles = false;
    // The smallest size the window may be resized to, 0 none.
    int minimumwidth = 0;
    int minimumheight = 0;
    // SDL reports each file of a drop on its own; they are gathered here
    // between the begin and the end of the drop.
    bool dropping = false;
    std::vector<std::string> dropfiles;
    // The window's icon, kept so that a window made after seticon gets it.
    std::vector<uint8_t> icon;
    int iconwidth = 0;
    int iconheight = 0;

    // The connection to the display broke; see displaylost. From then on
    // nothing is sent to the display: SDL would wait for answers that never
    // come (hiding a window on X11 waits for the server to say it is
    // hidden). What SDL knows of the window still answers questions, so the
    // program can save where its window was. A break that Xlib reported
    // counts at once, before the next poll turns it into the end.
    bool lost = false;
    bool gone() const { return lost || xconnectionbroken.load(); }
    bool live() const { return ready && !gone(); }
    SDL_Window* livewindow() const { return gone() ? nullptr : window; }

    // One SDL event may give several of ours (a text of several characters,
    // Enter as a key and a character), so translated events wait here.
    std::deque<tplatformevent> pending;

    void destroytexture();
    bool maketexture(int width, int height);
    void translate(const SDL_Event& e);
    void queue(tplatformevent event) { pending.push_back(std::move(event)); }
    void pointerclient(int32_t& x, int32_t& y) const;
    int display() const;
    void applyicon();
    void watchconnection();
    bool connectionbroken() const;
    void losedisplay();
};

void tsdldriver::state::watchconnection() {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr)
        return;
    // A break recorded on an earlier connection is not this one's.
    xconnectionbroken.store(false);
    XSetIOErrorHandler(onxerror);
    XSetIOErrorExitHandler(info.info.x11.display, onxconnectionbroken, nullptr);
#endif
}

bool tsdldriver::state::connectionbroken() const {
    if (xconnectionbroken.load()) return true;
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    // SDL's Wayland driver reports a connection that failed as a quit and
    // then goes on; the display itself keeps the error that broke it.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_WAYLAND &&
        info.info.wl.display != nullptr)
        return wl_display_get_error(info.info.wl.display) != 0;
#endif
    return false;
}

void tsdldriver::state::losedisplay() {
    if (lost) return;
    lost = true;
    std::fprintf(stderr, "The connection to the display is lost: the program ends as at the end of the session\n");
    std::fflush(stderr);
    platformdisplaylost();
}

void tsdldriver::state::applyicon() {
    if (livewindow() == nullptr || icon.empty()) return;
    // SDL copies the pixels into the window's properties, so the surface
    // only lends them for the call.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), iconwidth, iconheight, 32, iconwidth * 4,
                                                              SDL_PIXELFORMAT_BGRA32);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

void tsdldriver::state::destroytexture() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    texture = nullptr;
    texturewidth = 0;
    textureheight = 0;
}

bool tsdldriver::state::maketexture(int width, int height) {
    destroytexture();
    if (renderer == nullptr || width <= 0 || height <= 0) return false;
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture == nullptr) return false;
    texturewidth = width;
    textureheight = height;
    // A new texture holds garbage; whatever the next present does not cover
    // shows black instead.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < height; ++y) std::memset(static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitch, 0, static_cast<size_t>(width) * 4u);
        SDL_UnlockTexture(texture);
    }
    return true;
}

void tsdldriver::state::pointerclient(int32_t& x, int32_t& y) const {
    int sx = 0;
    int sy = 0;
    SDL_GetGlobalMouseState(&sx, &sy);
    int wx = 0;
    int wy = 0;
    if (window != nullptr) SDL_GetWindowPosition(window, &wx, &wy);
    x = sx - wx;
    y = sy - wy;
}

int tsdldriver::state::display() const {
    const int index = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
    return index < 0 ? 0 : index;
}

void tsdldriver::state::translate(const SDL_Event& e) {
    tplatformevent event;
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Left, middle and right are SDL's buttons 1, 2 and 3 as well; the
        // side buttons have no meaning here.
        if (e.button.button < 1 || e.button.button > 3) return;
        event.kind = e.type == SDL_MOUSEBUTTONDOWN ? tplatformeventkind::pointerdown : tplatformeventkind::pointerup;
        event.button = e.button.button;
        event.x = e.button.x;
        event.y = e.button.y;
        event.modifiers = modifiersof(static_cast<uint16_t>(SDL_GetModState()));
        queue(std::move(event));
        return;
    case SDL_MOUSEMOTION:
        event.kind = tplatformeventkind::pointermove;
        event.x = e.motion.x;
        event.y = e.motion.y;
        event.modifiers = modifiersof(static_cast<uint16_t>(SDL_GetModState()));
        queue(std::move(event));
        return;
    case SDL_MOUSEWHEEL: {
        // 120 units per notch; precise wheels and touchpads give fractions
        // of a notch, which the window system rounds as it likes.
        float notches = e.wheel.preciseY;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        const long delta = std::lround(notches * 120.0f);
        if (delta == 0) return;
        event.kind = tplatformeventkind::wheel;
        event.wheel = static_cast<int32_t>(std::clamp<long>(delta, -1200000, 1200000));
        SDL_GetMouseState(&event.x, &event.y);
        event.modifiers = modifiersof(static_cast<uint16_t>(SDL_GetModState()));
        queue(std::move(event));
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        event.kind = e.type == SDL_KEYDOWN ? tplatformeventkind::keydown : tplatformeventkind::keyup;
        event.key = keyof(e.key.keysym.sym);
        event.modifiers = modifiersof(e.key.keysym.mod);
        const bool enterdown = e.type == SDL_KEYDOWN && event.key == pkenter;
        const uint32_t modifiers = event.modifiers;
        queue(std::move(event));
        // SDL gives no text for Enter, but the window system wants to see
        // it as a character too, after the key, as typed keys arrive.
        if (enterdown) {
            tplatformevent enter;
            enter.kind = tplatformeventkind::character;
            enter.character = 13;
            enter.modifiers = modifiers;
            queue(std::move(enter));
        }
        return;
    }
    case SDL_TEXTINPUT: {
        const uint16_t mod = static_cast<uint16_t>(SDL_GetModState());
        // With alt held a letter is a shortcut, never typed text, as on the
        // desktops the program comes from; alt with ctrl is AltGr there and
        // does type.
        if ((mod & KMOD_ALT) != 0 && (mod & KMOD_CTRL) == 0) return;
        const std::string text(e.text.text, strnlen(e.text.text, sizeof e.text.text));
        const uint32_t modifiers = modifiersof(mod);
        for (size_t pos = 0; pos < text.size();) {
            tplatformevent typed;
            typed.kind = tplatformeventkind::character;
            typed.character = platformutf8next(text, pos);
            typed.modifiers = modifiers;
            queue(std::move(typed));
        }
        return;
    }
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // SIZE_CHANGED comes for every change, RESIZED only for some, so
            // it alone is reported.
            event.kind = tplatformeventkind::resize;
            event.width = e.window.data1;
            event.height = e.window.data2;
            queue(std::move(event));
            return;
        case SDL_WINDOWEVENT_EXPOSED:
            event.kind = tplatformeventkind::expose;
            queue(std::move(event));
            return;
        case SDL_WINDOWEVENT_CLOSE:
            event.kind = tplatformeventkind::close;
            queue(std::move(event));
            return;
        default:
            return;
        }
    case SDL_QUIT:
        // SDL's Wayland driver sends its quit when the connection to the
        // compositor fails; a close question then would wait for an answer
        // that nobody can give.
        if (connectionbroken()) {
            losedisplay();
            return;
        }
        // The session is ending or the process was asked to quit: the
        // program answers that as it answers its close button.
        event.kind = tplatformeventkind::close;
        queue(std::move(event));
        return;
    case SDL_DROPBEGIN:
        dropping = true;
        dropfiles.clear();
        return;
    case SDL_DROPFILE:
        if (e.drop.file != nullptr) {
            if (acceptfiles) dropfiles.emplace_back(e.drop.file);
            SDL_free(e.drop.file);
        }
        // Without a begin (older video back ends) every file is a drop.
        if (dropping) return;
        [[fallthrough]];
    case SDL_DROPCOMPLETE:
        dropping = false;
        if (dropfiles.empty()) return;
        event.kind = tplatformeventkind::drop;
        event.files = std::move(dropfiles);
        dropfiles.clear();
        pointerclient(event.x, event.y);
        queue(std::move(event));
        return;
    case SDL_DROPTEXT:
        SDL_free(e.drop.file);
        return;
    default:
        if (e.type == quitevent) {
            event.kind = tplatformeventkind::quit;
            queue(std::move(event));
        }
        return;
    }
}

tsdldriver::tsdldriver() : self(std::make_unique<state>()) {
    // The program handles its own signals; SDL would turn them into quit
    // events behind its back.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Closing the window is the program's decision (it may ask first), so SDL
    // must not add a quit of its own after the close event.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that activates the window is a click like any other, as users
    // of the program expect from their desktop.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A file tool has no reason to keep the screen saver away or to switch
    // off the desktop compositor.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The single thread runs timers and input between frames; waiting for
    // the vertical retrace on every flush would stall it.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // The software renderer draws into the window's surface; left alone,
    // SDL would put that surface on an OpenGL texture, loading a whole GL
    // stack (an emulated one on virtual displays) just to copy pixels that
    // the display's own shared-memory images copy as well.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        self->error = SDL_GetError();
        return;
    }
    // Without a display SDL falls back to drawing into memory, and the
    // program would run on with a window nobody can see. That is only wanted
    // when asked for by name.
    const char* chosen = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && (SDL_strcmp(chosen, "offscreen") == 0 || SDL_strcmp(chosen, "dummy") == 0) &&
        (asked == nullptr || SDL_strcasecmp(asked, chosen) != 0)) {
        self->error = "No display available";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        return;
    }
    self->ready = true;
    self->quitevent = SDL_RegisterEvents(1);
}

tsdldriver::~tsdldriver() {
    destroywindow();
    // SDL keeps a second connection to the X server, and closing it after
    // the server went away meets Xlib's exit handler, which ends the process
    // with status 1. A lost display is only left behind, with the cursors
    // made on it: the process that lost it is ending, and its end frees
    // what the connections hold.
    if (self->gone()) return;
    for (SDL_Cursor*& cursor : self->cursors) {
        if (cursor != nullptr) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    for (SDL_Cursor*& cursor : self->pictures) {
        if (cursor != nullptr) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    if (self->ready) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The subsystems are counted; SDL itself goes once nobody else
        // holds one.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
}

bool tsdldriver::ready() const { return self->ready; }

const std::string& tsdldriver::lasterror() const { return self->error; }

bool tsdldriver::createwindow(const std::string& caption, const tplatformrect& bounds) {
    if (!self->live()) return false;
    destroywindow();
    const int width = std::max(bounds.width, 1);
    const int height = std::max(bounds.height, 1);
    self->window = SDL_CreateWindow(caption.c_str(), bounds.left, bounds.top, width, height,
                                    SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (self->window == nullptr) {
        self->error = SDL_GetError();
        return false;
    }
    // Every pixel is drawn by the framework on the processor, so the
    // software renderer costs one copy per flush and works on any display,
    // virtual ones included; an accelerated one is the fallback only.
    self->renderer = SDL_CreateRenderer(self->window, -1, SDL_RENDERER_SOFTWARE);
    if (self->renderer == nullptr) self->renderer = SDL_CreateRenderer(self->window, -1, 0);
    if (self->renderer == nullptr) {
        self->error = SDL_GetError();
        destroywindow();
        return false;
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(self->window, &w, &h);
    self->maketexture(w, h);
    self->applyicon();
    self->watchconnection();
    if (self->minimumwidth > 0 && self->minimumheight > 0) {
        SDL_SetWindowMinimumSize(self->window, self->minimumwidth, self->minimumheight);
    }
    SDL_StartTextInput();
    return true;
}

void tsdldriver::destroywindow() {
    if (self->gone()) {
        // Left behind with the display, see the destructor.
        self->texture = nullptr;
        self->renderer = nullptr;
        self->window = nullptr;
        self->dropping = false;
        self->dropfiles.clear();
        return;
    }
    self->destroytexture();
    if (self->renderer != nullptr) SDL_DestroyRenderer(self->renderer);
    self->renderer = nullptr;
    if (self->window != nullptr) SDL_DestroyWindow(self->window);
    self->window = nullptr;
    self->dropping = false;
    self->dropfiles.clear();
}

bool tsdldriver::haswindow() const { return self->window != nullptr; }

void tsdldriver::setcaption(const std::string& caption) {
    if (SDL_Window* window = self->livewindow()) SDL_SetWindowTitle(window, caption.c_str());
}

void tsdldriver::setbounds(const tplatformrect& bounds) {
    if (self->livewindow() == nullptr) return;
    SDL_SetWindowPosition(self->window, bounds.left, bounds.top);
    SDL_SetWindowSize(self->window, std::max(bounds.width, 1), std::max(bounds.height, 1));
}

tplatformrect tsdldriver::bounds() const {
    tplatformrect result;
    if (self->window == nullptr) return result;
    SDL_GetWindowPosition(self->window, &result.left, &result.top);
    SDL_GetWindowSize(self->window, &result.width, &result.height);
    return result;
}

tplatformrect tsdldriver::clientsize() const {
    // The window has no frame, so the client area is the whole window.
    tplatformrect result;
    if (self->window != nullptr) SDL_GetWindowSize(self->window, &result.width, &result.height);
    return result;
}

void tsdldriver::setwindowstate(tplatformwindowstate state) {
    if (self->livewindow() == nullptr) return;
    switch (state) {
    case tplatformwindowstate::normal: SDL_RestoreWindow(self->window); break;
    case tplatformwindowstate::minimised: SDL_MinimizeWindow(self->window); break;
    case tplatformwindowstate::maximised: SDL_MaximizeWindow(self->window); break;
    }
}

tplatformwindowstate tsdldriver::windowstate() const {
    if (self->window == nullptr) return tplatformwindowstate::normal;
    const uint32_t flags = SDL_GetWindowFlags(self->window);
    if (flags & SDL_WINDOW_MINIMIZED) return tplatformwindowstate::minimised;
    if (flags & SDL_WINDOW_MAXIMIZED) return tplatformwindowstate::maximised;
    return tplatformwindowstate::normal;
}

void tsdldriver::setstayontop(bool ontop) {
    if (SDL_Window* window = self->livewindow()) SDL_SetWindowAlwaysOnTop(window, ontop ? SDL_TRUE : SDL_FALSE);
}

void tsdldriver::raise() {
    if (self->livewindow() == nullptr) return;
    if ((SDL_GetWindowFlags(self->window) & SDL_WINDOW_MINIMIZED) != 0) SDL_RestoreWindow(self->window);
    SDL_RaiseWindow(self->window);
}

void tsdldriver::setvisible(bool visible) {
    if (self->livewindow() == nullptr) return;
    if (visible) {
        SDL_ShowWindow(self->window);
        // A window that appears takes the keyboard, as the program's window
        // does when it opens.
        SDL_RaiseWindow(self->window);
    } else {
        SDL_HideWindow(self->window);
    }
}

bool tsdldriver::visible() const {
    return self->window != nullptr && (SDL_GetWindowFlags(self->window) & SDL_WINDOW_SHOWN) != 0;
}

void tsdldriver::setpointershape(tplatformpointer shape) {
    if (!self->live()) return;
    const int index = static_cast<int>(shape);
    FENN_ASSERT(index >= 0 && index < pointershapes);
    self->shape = index;
    if (self->pictures[index] != nullptr) {
        SDL_SetCursor(self->pictures[index]);
        return;
    }
    SDL_Cursor*& cursor = self->cursors[index];
    if (cursor == nullptr) cursor = SDL_CreateSystemCursor(cursorof(shape));
    if (cursor != nullptr) SDL_SetCursor(cursor);
}

void tsdldriver::setpointerimage(tplatformpointer shape, const uint8_t* bgra, int32_t width, int32_t height,
                                 int32_t hotx, int32_t hoty) {
    if (!self->live()) return;
    const int index = static_cast<int>(shape);
    FENN_ASSERT(index >= 0 && index < pointershapes);
    SDL_Cursor* made = nullptr;
    if (bgra != nullptr && width > 0 && height > 0 && width <= 1024 && height <= 1024) {
        // SDL copies the pixels into the cursor, so the surface only lends
        // them for the call.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(bgra), width, height, 32,
                                                                  width * 4, SDL_PIXELFORMAT_BGRA32);
        if (surface != nullptr) {
            made = SDL_CreateColorCursor(surface, std::clamp(hotx, 0, width - 1), std::clamp(hoty, 0, height - 1));
            SDL_FreeSurface(surface);
        }
    }
    SDL_Cursor* old = self->pictures[index];
    self->pictures[index] = made;
    // The old cursor may be the one on screen; the shape takes its new one
    // before the old one goes.
    if (index == self->shape) setpointershape(shape);
    if (old != nullptr) SDL_FreeCursor(old);
}

int32_t tsdldriver::pointerbasesize() const {
    const char* text = std::getenv("XCURSOR_SIZE");
    if (text == nullptr) return 24;
    char* end = nullptr;
    const long size = std::strtol(text, &end, 10);
    if (end == text || size < 8 || size > 512) return 24;
    return static_cast<int32_t>(size);
}

void tsdldriver::acceptfiles(bool accept) {
    self->acceptfiles = accept;
    if (!accept) self->dropfiles.clear();
}

void tsdldriver::setminimumsize(int32_t width, int32_t height) {
    self->minimumwidth = std::max(width, 1);
    self->minimumheight = std::max(height, 1);
    if (SDL_Window* window = self->livewindow())
        SDL_SetWindowMinimumSize(window, self->minimumwidth, self->minimumheight);
}

void tsdldriver::seticon(const uint8_t* bgra, int32_t width, int32_t height) {
    if (bgra == nullptr || width <= 0 || height <= 0 || width > 1024 || height > 1024) return;
    self->icon.assign(bgra, bgra + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    self->iconwidth = width;
    self->iconheight = height;
    self->applyicon();
}

bool tsdldriver::pollevent(tplatformevent& event) {
    if (xconnectionbroken.load()) self->losedisplay();
    if (self->ready) {
        SDL_Event e;
        while (self->pending.empty() && SDL_PollEvent(&e) != 0) self->translate(e);
    }
    if (self->pending.empty()) return false;
    event = std::move(self->pending.front());
    self->pending.pop_front();
    return true;
}

bool tsdldriver::waitevent(tplatformevent& event, int32_t ms) {
    if (pollevent(event)) return true;
    if (!self->ready || ms <= 0) return false;
    const uint64_t deadline = SDL_GetTicks64() + static_cast<uint64_t>(ms);
    // Some SDL events mean nothing here; waiting goes on for the rest of the
    // time after them.
    for (;;) {
        const uint64_t now = SDL_GetTicks64();
        if (now >= deadline) return false;
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(deadline - now)) == 0) return false;
        self->translate(e);
        if (pollevent(event)) return true;
    }
}

bool tsdldriver::displaylost() const { return self->lost; }

void tsdldriver::postquit() {
    if (!self->ready || self->quitevent == static_cast<uint32_t>(-1)) {
        // Without a registered event the quit still has to reach the loop.
        tplatformevent event;
        event.kind = tplatformeventkind::quit;
        self->queue(std::move(event));
        return;
    }
    SDL_Event e;
    SDL_zero(e);
    e.type = self->quitevent;
    if (SDL_PushEvent(&e) <= 0) {
        tplatformevent event;
        event.kind = tplatformeventkind::quit;
        self->queue(std::move(event));
    }
}

tplatformrect tsdldriver::screenrect() const {
    SDL_Rect r{0, 0, 0, 0};
    if (!self->ready || SDL_GetDisplayBounds(self->display(), &r) != 0) return {};
    return rectof(r);
}

tplatformrect tsdldriver::workarea() const {
    SDL_Rect r{0, 0, 0, 0};
    if (!self->ready || SDL_GetDisplayUsableBounds(self->display(), &r) != 0) return screenrect();
    return rectof(r);
}

double tsdldriver::displaydpi() const {
    float diagonal = 0;
    // The diagonal density stands for the display as a whole.
    if (!self->ready || SDL_GetDisplayDPI(self->display(), &diagonal, nullptr, nullptr) != 0) return 0;
    return diagonal > 0 ? diagonal : 0;
}

void tsdldriver::pointerscreen(int32_t& x, int32_t& y) const {
    x = 0;
    y = 0;
    if (self->live()) SDL_GetGlobalMouseState(&x, &y);
}

void tsdldriver::pointerclient(int32_t& x, int32_t& y) const {
    x = 0;
    y = 0;
    if (self->live()) self->pointerclient(x, y);
}

void tsdldriver::capturepointer(bool capture) {
    if (self->live()) SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

bool tsdldriver::hasclipboardtext() const { return self->live() && SDL_HasClipboardText() == SDL_TRUE; }

std::string tsdldriver::clipboardtext() const {
    if (!self->live()) return {};
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return {};
    std::string result(text);
    SDL_free(text);
    return result;
}

bool tsdldriver::setclipboardtext(const std::string& text) {
    return self->live() && SDL_SetClipboardText(text.c_str()) == 0;
}

void tsdldriver::present(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, const tplatformrect& rect) {
    FENN_ASSERT(width >= 0 && height >= 0 && stride >= width);
    FENN_ASSERT(pixels != nullptr || width == 0 || height == 0);
    if (self->renderer == nullptr || !self->live()) return;
    int clientwidth = 0;
    int clientheight = 0;
    SDL_GetWindowSize(self->window, &clientwidth, &clientheight);
    tplatformrect wanted = rect;
    if (self->texture == nullptr || self->texturewidth != clientwidth || self->textureheight != clientheight) {
        if (!self->maketexture(clientwidth, clientheight)) return;
        // A fresh texture knows nothing of earlier frames, so it takes all
        // of the bitmap rather than the one rectangle.
        wanted = {0, 0, width, height};
    }
    const SDL_Rect part = clip(wanted, std::min(width, self->texturewidth), std::min(height, self->textureheight));
    if (part.w == 0) return;
    const uint32_t* first = pixels + static_cast<size_t>(part.y) * static_cast<size_t>(stride) + static_cast<size_t>(part.x);
    SDL_UpdateTexture(self->texture, &part, first, stride * 4);
}

void tsdldriver::flush() {
    if (self->renderer == nullptr || self->texture == nullptr || !self->live()) return;
    // The back buffer of a renderer holds nothing defined after a present,
    // so every flush draws the whole texture; beyond it (a window that grew
    // and was not painted yet) stays black.
    SDL_SetRenderDrawColor(self->renderer, 0, 0, 0, 255);
    SDL_RenderClear(self->renderer);
    const SDL_Rect whole{0, 0, self->texturewidth, self->textureheight};
    SDL_RenderCopy(self->renderer, self->texture, nullptr, &whole);
    SDL_RenderPresent(self->renderer);
}

void tsdldriver::errorbox(const std::string& text, const std::string& title) {
    // Standard error keeps the text where no desktop can show a box.
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    if (self->gone()) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), self->window);
}
