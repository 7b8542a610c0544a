#pragma once

#include "fenncore/system/tbasicprg1.h"

#include <cstdint>
#include <memory>
#include <string>

class tbasiccontrol;
class tbasicscroll;
class tplatformdriver;

// The base of a program object with a window: it sizes the window, creates
// the window system on the host and builds the root container (the base
// window with its title bar) that the program fills.
class tbasicprg2 : public tbasicprg1 {
public:
    // `minimumversion` is checked by the window system; the size asked for
    // is capped at 95 % of the work area.
    tbasicprg2(int32_t minimumversion, int32_t height, int32_t width, tplatformdriver* host);
    ~tbasicprg2() override;

    // Shows or hides the built-in help as the saved help setting says.
    void start() override;
    tbasicsystem* system() const override { return windowsystem.get(); }
    // The root container: a paged base window; none when the window system
    // could not be made.
    tbasicscroll* rootcontainer() const { return root; }
    // Hands `tick` to the window system as its per-tick hook.
    void linktick();
    virtual void tick() {}

    // The window size asked of the window system: each side of the request
    // capped at 95 % of the work area (at least 1).
    static void cappedsize(int32_t workwidth, int32_t workheight, int32_t& width, int32_t& height);

protected:
    std::unique_ptr<tbasicsystem> windowsystem;
    tbasicscroll* root = nullptr;   // owned by the window system
};

// The registered program object with a window, or none.
tbasicprg2* currentwindowprogram();

// Work panels: the page "plus~" + n (n clamped to 0..6) of the root
// container shows the controls tagged with it.
constexpr int32_t panelcount = 7;
std::string panelpage(int32_t number);
// Puts the control on a panel; nothing for no control.
void tagpanel(tbasiccontrol* control, int32_t number);
// The panel the current program's root container shows: the number after
// "plus~" in its page name (any case), clamped to 0..6; 0 otherwise.
int32_t currentpanel();
