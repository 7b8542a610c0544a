#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The window-system services of the platform, behind one small interface so
// that the real driver (a window on the desktop) and the null driver (an
// in-memory host for tests, driven by scripted input) can stand behind it.
// The framework draws everything itself into a 32-bit off-screen bitmap and
// asks the driver only for a host window, its events, and copies of
// rectangles of that bitmap onto the window.

struct tplatformrect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Keys as the platform reports them, before the framework turns them into
// its own key codes. Letters and digits are their upper-case ASCII codes;
// other keys use the named values below.
enum tplatformkey : int32_t {
    pkunknown = 0,
    pkbackspace = 8,
    pktab = 9,
    pkenter = 13,
    pkescape = 27,
    pkspace = 32,
    // '0'..'9' = 48..57, 'A'..'Z' = 65..90
    pkleft = 1000,
    pkright,
    pkup,
    pkdown,
    pkhome,
    pkend,
    pkpageup,
    pkpagedown,
    pkinsert,
    pkdelete,
    pkshift,
    pkctrl,
    pkalt,
    pkf1 = 1100,  // pkf1 + n - 1 for Fn, n = 1..12
};

// Modifier bits carried by pointer and key events.
enum : uint32_t { pmshift = 1, pmctrl = 2, pmalt = 4 };

enum class tplatformeventkind {
    none,
    pointerdown,   // button 1 left, 2 middle, 3 right; x, y in client coordinates
    pointerup,
    pointermove,
    wheel,         // wheel: delta in platform units, 120 per notch
    keydown,       // key
    keyup,
    character,     // character: a Unicode code point typed
    resize,        // width, height: the new client size
    expose,        // the window needs its content shown again
    close,         // the user asked to close the window
    drop,          // files: dropped paths; x, y where they were dropped
    quit,          // the message loop must end
};

struct tplatformevent {
    tplatformeventkind kind = tplatformeventkind::none;
    int32_t x = 0;
    int32_t y = 0;
    int32_t button = 0;
    int32_t wheel = 0;
    int32_t key = pkunknown;
    uint32_t character = 0;
    uint32_t modifiers = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<std::string> files;
};

enum class tplatformwindowstate { normal, minimised, maximised };

// Pointer shapes the framework asks for.
enum class tplatformpointer { arrow, hand, ibeam, wait, sizewe, sizens, sizenwse, sizenesw, sizeall };

class tplatformdriver {
public:
    virtual ~tplatformdriver() = default;

    // The host window: created hidden, borderless.
    virtual bool createwindow(const std::string& caption, const tplatformrect& bounds) = 0;
    virtual void destroywindow() = 0;
    virtual bool haswindow() const = 0;
    virtual void setcaption(const std::string& caption) = 0;
    virtual void setbounds(const tplatformrect& bounds) = 0;   // screen coordinates
    virtual tplatformrect bounds() const = 0;
    virtual tplatformrect clientsize() const = 0;              // left = top = 0
    virtual void setwindowstate(tplatformwindowstate state) = 0;
    virtual tplatformwindowstate windowstate() const = 0;
    virtual void setstayontop(bool ontop) = 0;
    virtual void setvisible(bool visible) = 0;
    virtual bool visible() const = 0;
    // Brings the window to the front with the keyboard, restored when it
    // was minimised: the user started the program again and expects to see
    // it. Desktops may only flash it in the task bar instead.
    virtual void raise() {}
    virtual void setpointershape(tplatformpointer shape) = 0;
    // The picture a pointer shape shows from now on, in place of the
    // desktop's own: width x height pixels of 4 bytes (blue, green, red,
    // alpha, not premultiplied), rows top to bottom, with the pointer's point
    // at hotx, hoty. No pixels (nullptr or a size of 0) gives the shape back
    // to the desktop. The shape in use changes at once. Drivers without a
    // desktop pointer ignore it.
    virtual void setpointerimage(tplatformpointer shape, const uint8_t* bgra, int32_t width, int32_t height,
                                 int32_t hotx, int32_t hoty) {
        (void)shape;
        (void)bgra;
        (void)width;
        (void)height;
        (void)hotx;
        (void)hoty;
    }
    void clearpointerimage(tplatformpointer shape) { setpointerimage(shape, nullptr, 0, 0, 0, 0); }
    // The size in pixels the desktop draws its pointers at, as the user set
    // it; read again whenever asked, since the user may change it while the
    // program runs.
    virtual int32_t pointerbasesize() const { return 24; }
    virtual void acceptfiles(bool accept) = 0;
    // The smallest size the desktop may give the window when the user
    // resizes it; kept for a window created later.
    virtual void setminimumsize(int32_t width, int32_t height) {
        (void)width;
        (void)height;
    }
    // The picture the desktop shows for the window in its task bar and
    // switcher: width x height pixels of 4 bytes (blue, green, red, alpha),
    // rows top to bottom. Kept for a window created later. Drivers without a
    // desktop ignore it.
    virtual void seticon(const uint8_t* bgra, int32_t width, int32_t height) {
        (void)bgra;
        (void)width;
        (void)height;
    }

    // Events. pollevent never blocks; waitevent blocks up to `ms` for one.
    virtual bool pollevent(tplatformevent& event) = 0;
    virtual bool waitevent(tplatformevent& event, int32_t ms) = 0;
    virtual void postquit() = 0;
    // Whether the connection to the display broke (its X server or Wayland
    // compositor ended). Nobody can see the window or answer a question any
    // more, so the driver that notices asks the program to end as at the
    // end of a session (platformdisplaylost) and shows nothing from then on.
    virtual bool displaylost() const { return false; }

    // Screen and pointer.
    virtual tplatformrect screenrect() const = 0;
    virtual tplatformrect workarea() const = 0;
    // Dots per inch of the display the window is on, as the platform
    // reports them; 0 when it does not know. The automatic zoom follows it.
    virtual double displaydpi() const { return 0; }
    virtual void pointerscreen(int32_t& x, int32_t& y) const = 0;
    virtual void pointerclient(int32_t& x, int32_t& y) const = 0;
    virtual void capturepointer(bool capture) = 0;

    // Clipboard text (UTF-8).
    virtual bool hasclipboardtext() const = 0;
    virtual std::string clipboardtext() const = 0;
    virtual bool setclipboardtext(const std::string& text) = 0;

    // Copies `rect` of a 32-bit BGRA pixel block (0x00RRGGBB per pixel as
    // uint32_t, `stride` pixels per row) onto the same place of the window.
    virtual void present(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, const tplatformrect& rect) = 0;
    // Makes what was presented visible (one flip per paint).
    virtual void flush() = 0;

    // A modal error box (fatal start-up texts).
    virtual void errorbox(const std::string& text, const std::string& title) = 0;
};

// The driver in use; none until the program or a test installs one.
void setplatformdriver(tplatformdriver* driver);
tplatformdriver* platformdriver();
