#pragma once

#include "fenncore/platform/tplatformdriver.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// A host window that exists only in memory, for tests. Input is scripted
// through the methods below and comes out of pollevent in the order it was
// queued; whatever is presented lands in a frame of pixels that tests can
// read back or save as a PNG file. Nothing ever waits: with an empty queue
// waitevent returns at once, so tests drive time through a settable clock.
class tnulldriver : public tplatformdriver {
public:
    tnulldriver();

    bool createwindow(const std::string& caption, const tplatformrect& bounds) override;
    void destroywindow() override;
    bool haswindow() const override { return windowexists; }
    void setcaption(const std::string& caption) override { windowcaption = caption; }
    void setbounds(const tplatformrect& bounds) override;
    tplatformrect bounds() const override { return windowbounds; }
    tplatformrect clientsize() const override;
    void setwindowstate(tplatformwindowstate state) override { hoststate = state; }
    tplatformwindowstate windowstate() const override { return hoststate; }
    void setstayontop(bool ontop) override { hostontop = ontop; }
    void setvisible(bool visible) override { hostvisible = visible; }
    void raise() override { ++raises; }
    // How often the window was brought to the front.
    int32_t raises = 0;
    bool visible() const override { return hostvisible; }
    void setpointershape(tplatformpointer shape) override { hostshape = shape; }
    void setpointerimage(tplatformpointer shape, const uint8_t* bgra, int32_t width, int32_t height, int32_t hotx,
                         int32_t hoty) override;
    int32_t pointerbasesize() const override { return basesize; }
    // What pointerbasesize answers, as the desktop's setting would.
    int32_t basesize = 24;
    void acceptfiles(bool accept) override { acceptsfiles = accept; }
    void setminimumsize(int32_t width, int32_t height) override {
        minimumwidth = width;
        minimumheight = height;
    }
    // The minimum size last set, as the desktop would keep it.
    int32_t minimumwidth = 0;
    int32_t minimumheight = 0;

    bool pollevent(tplatformevent& event) override;
    bool waitevent(tplatformevent& event, int32_t ms) override;
    void postquit() override;
    bool displaylost() const override { return lost; }

    tplatformrect screenrect() const override { return screen; }
    tplatformrect workarea() const override { return work; }
    double displaydpi() const override { return dpi; }
    // What displaydpi answers; 0 stands for a display of unknown density.
    double dpi = 0;
    void pointerscreen(int32_t& x, int32_t& y) const override;
    void pointerclient(int32_t& x, int32_t& y) const override;
    void capturepointer(bool capture) override { hostcaptured = capture; }

    bool hasclipboardtext() const override { return !clipboard.empty(); }
    std::string clipboardtext() const override { return clipboardfails ? std::string() : clipboard; }
    bool setclipboardtext(const std::string& text) override;
    // Scripted clipboard trouble, as when another program holds the
    // clipboard: while set, reading gives no text and writing fails and
    // leaves the clipboard as it was.
    bool clipboardfails = false;

    void present(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, const tplatformrect& rect) override;
    void flush() override {
        if (!lost) ++flushes;
    }

    void errorbox(const std::string& text, const std::string& title) override;

    // Scripted input, delivered as the desktop driver delivers it. Pointer
    // methods move the pointer to (x, y) in client coordinates first, as a
    // real pointer would be there when it clicks.
    void press(int32_t x, int32_t y, int32_t button, uint32_t modifiers = 0);
    void release(int32_t x, int32_t y, int32_t button, uint32_t modifiers = 0);
    void move(int32_t x, int32_t y, uint32_t modifiers = 0);
    void wheel(int32_t delta, uint32_t modifiers = 0);   // 120 per notch, at the pointer
    // Enter going down is followed by the character 13, as on the desktop.
    void keydown(tplatformkey key, uint32_t modifiers = 0);
    void keyup(tplatformkey key, uint32_t modifiers = 0);
    void key(tplatformkey key, uint32_t modifiers = 0);  // keydown, then keyup
    void character(uint32_t codepoint);
    // One character event for each code point of a UTF-8 text.
    void typetext(const std::string& text);
    // Queues nothing unless the window accepts files, as on the desktop.
    void drop(const std::vector<std::string>& files, int32_t x, int32_t y);
    void close();
    // The host takes the new client size at once; the event tells about it.
    void resize(int32_t width, int32_t height);
    void expose();
    // The display goes away, as when the desktop's compositor or X server
    // ends: the input not yet taken goes with it, the end is asked for as
    // the desktop driver asks for it (platformdisplaylost), and nothing
    // presented from then on reaches the frame.
    void losedisplay();

    // Changes the client size without an event, as before the first paint.
    void setclientsize(int32_t width, int32_t height);
    void setscreen(const tplatformrect& screenarea, const tplatformrect& workingarea);
    // Moves the pointer without an event (it left the window, say).
    void setpointer(int32_t x, int32_t y);
    size_t pending() const { return queue.size(); }

    // What the window system did to the host.
    const std::string& caption() const { return windowcaption; }
    bool stayontop() const { return hostontop; }
    bool captured() const { return hostcaptured; }
    bool acceptingfiles() const { return acceptsfiles; }
    tplatformpointer pointershape() const { return hostshape; }
    // The picture a pointer shape was last given; no pixels while the shape
    // is the desktop's own.
    struct tpointerpicture {
        int32_t width = 0;
        int32_t height = 0;
        int32_t hotx = 0;
        int32_t hoty = 0;
        std::vector<uint8_t> bgra;
    };
    const tpointerpicture& pointerpicture(tplatformpointer shape) const;
    int32_t pointerimagecalls() const { return pointerimagecount; }
    int32_t errorboxes() const { return errorcount; }
    const std::string& lasterrortext() const { return errortext; }
    const std::string& lasterrortitle() const { return errortitle; }

    // The frame: what the window shows, one 0x00RRGGBB value per pixel of
    // the client area. Pixels outside it read as 0.
    uint32_t pixel(int32_t x, int32_t y) const;
    const std::vector<uint32_t>& frame() const { return framepixels; }
    int32_t presents() const { return presentcount; }
    int32_t flushcount() const { return flushes; }
    // Every rectangle presented since the last clearpresented, clipped to
    // the frame, in order; empty ones are left out.
    const std::vector<tplatformrect>& presented() const { return rects; }
    void clearpresented();
    // Writes the frame as an 8-bit RGB PNG file.
    bool savepng(const std::string& path, std::string& message) const;
    bool savepng(const std::string& path) const;

private:
    void queueevent(tplatformevent event);
    tplatformevent pointerevent(tplatformeventkind kind, int32_t x, int32_t y, uint32_t modifiers);
    void resizeframe(int32_t width, int32_t height);

    bool windowexists = false;
    bool lost = false;
    std::string windowcaption;
    tplatformrect windowbounds{0, 0, 800, 600};
    tplatformwindowstate hoststate = tplatformwindowstate::normal;
    bool hostontop = false;
    bool hostvisible = false;
    bool acceptsfiles = false;
    bool hostcaptured = false;
    tplatformpointer hostshape = tplatformpointer::arrow;
    std::array<tpointerpicture, 9> pointerpictures;
    int32_t pointerimagecount = 0;

    tplatformrect screen{0, 0, 1920, 1080};
    tplatformrect work{0, 0, 1920, 1040};
    int32_t pointerx = 0;   // client coordinates
    int32_t pointery = 0;

    std::deque<tplatformevent> queue;
    std::string clipboard;

    int32_t errorcount = 0;
    std::string errortext;
    std::string errortitle;

    // Frame of windowbounds.width x windowbounds.height pixels.
    std::vector<uint32_t> framepixels;
    size_t framewidth = 0;
    int32_t presentcount = 0;
    int32_t flushes = 0;
    std::vector<tplatformrect> rects;
};
