#pragma once

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/controls/base/tpress.h"

#include <cstdint>
#include <functional>
#include <string>

struct tinput;
struct tpoint;

// A colour swatch. In shade mode its upper half shows the colour and its
// lower half a strip of shades built around the strip colour: black to the
// colour, the colour to white, white to its inverse, the inverse to black.
// Pressing on the strip and dragging picks shades from it; dragging off the
// swatch picks any colour on the screen. A click opens the colour chooser
// (with chooser on click) or the swatch menu, which copies the colour in
// three text forms, pastes one back and inverts it; the menu's shortcuts
// work while the focus is in the swatch's window.
//
// Every change of the colour or of the strip colour, whoever made it, calls
// `oncolourchange`; owners that push colours in guard against their own
// echo.
class tbasiccolor : public tbasiccontrol {
public:
    explicit tbasiccolor(tbasiccontrol* owner, bool ready = true);

    std::string classname() const override { return "tbasiccolor"; }
    int32_t heightfor(int32_t width) const override;
    int32_t preferredwidth(int32_t available) const override;
    void paint() override;
    bool input(const tinput& event) override;
    bool shortcut(int32_t code) override;

    uint32_t colour() const { return value; }
    // Also moves the strip to the colour, except while a strip pick is held
    // (so the strip stays put under the pointer).
    void setcolour(uint32_t colour);
    uint32_t stripcolour() const { return strip; }
    bool shademode() const { return shaded; }
    void setshademode(bool on);
    bool chooseronclick() const { return chooser; }
    void setchooseronclick(bool on) { chooser = on; }
    // A press that began on the strip is held.
    bool acquiring() const { return acquire; }
    // A left press on the swatch is held: what changes the colour now is
    // part of that gesture.
    bool held() const { return press.held; }
    // The strip's rectangle in control coordinates; empty without shade
    // mode.
    trect striprect() const;

    std::function<void(tbasiccolor&, uint32_t)> oncolourchange;

    // The swatch menu as a popup list below the swatch.
    void showcolourmenu();
    // "copyhex", "copyrgb", "copynum", "paste", "invert" and "copypix" (which
    // does nothing); false for other commands.
    bool runcommand(const std::string& command);

private:
    // Stores colour and strip (the strip only when not acquiring); true when
    // the swatch still exists after the hook.
    bool change(uint32_t colour, uint32_t stripvalue);
    // Takes the colour on the screen under a control-local point.
    bool takescreencolour(const tpoint& at);
    bool clicked(int32_t button, const tpoint& at);

    uint32_t value = 0xFFFFFFu;
    uint32_t strip = 0xFFFFFFu;
    bool shaded = true;
    bool chooser = true;
    bool acquire = false;
    tpress press;
};
