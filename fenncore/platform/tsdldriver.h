#pragma once

#include "fenncore/platform/tplatformdriver.h"

#include <memory>
#include <string>

// The window driver on the desktop, built on SDL2: one borderless host window
// whose content is a streaming texture that presented rectangles are copied
// into. SDL's video subsystem lives as long as the driver; creating the
// driver does not create the window yet.
class tsdldriver : public tplatformdriver {
public:
    tsdldriver();
    ~tsdldriver() override;

    tsdldriver(const tsdldriver&) = delete;
    tsdldriver& operator=(const tsdldriver&) = delete;

    // Whether SDL's video subsystem came up; when it did not, `lasterror`
    // says why and createwindow fails.
    bool ready() const;
    const std::string& lasterror() const;

    bool createwindow(const std::string& caption, const tplatformrect& bounds) override;
    void destroywindow() override;
    bool haswindow() const override;
    void setcaption(const std::string& caption) override;
    void setbounds(const tplatformrect& bounds) override;
    tplatformrect bounds() const override;
    tplatformrect clientsize() const override;
    void setwindowstate(tplatformwindowstate state) override;
    tplatformwindowstate windowstate() const override;
    void setstayontop(bool ontop) override;
    void setvisible(bool visible) override;
    void raise() override;
    bool visible() const override;
    void setpointershape(tplatformpointer shape) override;
    void setpointerimage(tplatformpointer shape, const uint8_t* bgra, int32_t width, int32_t height, int32_t hotx,
                         int32_t hoty) override;
    // XCURSOR_SIZE, which X11 and Wayland desktops set to the pointer size
    // the user chose; 24, their default, when it is not set.
    int32_t pointerbasesize() const override;
    void acceptfiles(bool accept) override;
    void setminimumsize(int32_t width, int32_t height) override;
    void seticon(const uint8_t* bgra, int32_t width, int32_t height) override;

    bool pollevent(tplatformevent& event) override;
    bool waitevent(tplatformevent& event, int32_t ms) override;
    void postquit() override;
    // Noticed on Wayland when SDL reports a quit and the compositor's
    // connection holds an error, on X11 when Xlib reports the connection
    // broken (Xlib's own answer, ending the process, is replaced).
    bool displaylost() const override;

    tplatformrect screenrect() const override;
    tplatformrect workarea() const override;
    double displaydpi() const override;
    void pointerscreen(int32_t& x, int32_t& y) const override;
    void pointerclient(int32_t& x, int32_t& y) const override;
    void capturepointer(bool capture) override;

    bool hasclipboardtext() const override;
    std::string clipboardtext() const override;
    bool setclipboardtext(const std::string& text) override;

    void present(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, const tplatformrect& rect) override;
    void flush() override;

    void errorbox(const std::string& text, const std::string& title) override;

private:
    // SDL's types stay inside the implementation file.
    struct state;
    std::unique_ptr<state> self;
};
