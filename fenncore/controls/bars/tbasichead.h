#pragma once

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/controls/base/tpress.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/system/tinput.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The title bar of a window: its title, a picture at the left and a row of
// buttons at the right (program menu, minimise, maximise, close), each a
// part of this one control with its own press state. Dragging the bar moves
// its window (for the base window, the host); a double click on the base
// window's bar toggles it between maximised and normal.
class tbasichead : public tbasiccontrol {
public:
    static constexpr int32_t maxbuttons = 9;
    // Slots of the four standard buttons.
    static constexpr int32_t menubutton = 0;
    static constexpr int32_t minimisebutton = 1;
    static constexpr int32_t togglebutton = 2;
    static constexpr int32_t closebutton = 3;
    // The toggle button's two pictures; the icon set draws them with its
    // maximise and restore icons.
    static constexpr int32_t maximisepicture = 205;
    static constexpr int32_t restorepicture = 204;

    struct tbutton {
        int32_t picture = 0;   // built-in picture number, 0 = free slot
        std::string command;
        std::string help;
        bool enabled = true;
        bool visible = true;
        int32_t width = 0;     // size in units, from the picture
        int32_t height = 0;
        tpress press;
    };

    explicit tbasichead(tbasiccontrol* owner);
    std::string classname() const override { return "tbasichead"; }

    // Which buttons work. The numbers stay fixed, as a style is still read
    // and compared as a number; a value outside them is clamped to the
    // nearest.
    enum tbuttonstyle : int32_t { nobuttonworks = 0, closeworks = 1, allbuttonswork = 2 };
    void setbuttonstyle(tbuttonstyle style);
    tbuttonstyle buttonstyle() const { return style; }
    void setcompact(bool value);
    bool compact() const { return compactbar; }
    // The width the bar needs to show its whole title, picture and shown
    // buttons at its present height.
    int32_t neededwidth() const;
    // Shows or hides a button slot; a hidden button takes no room, so a
    // dialog's bar can keep only the buttons that do something there.
    void setbuttonvisible(int32_t slot, bool value);
    void settitlepicture(int32_t number);
    int32_t titlepicture() const { return picturenumber; }
    void setextratitle(const std::string& text);
    const std::string& extratitle() const { return extra; }
    // Runs a button command; "sync" only brings the buttons up to date.
    void headcommand(const std::string& command);
    // Cycles the title picture through up to 10 pictures, each shown for
    // its own delay in ms, for `duration` ms; then the first one stays. An
    // empty list stops an animation.
    void setanimation(const std::vector<int32_t>& pictures, const std::vector<int32_t>& delays, int64_t duration);
    bool animating() const { return animationend > 0; }

    const tbutton& button(int32_t slot) const { return buttons[slot]; }
    // Where a button sits (control coordinates); empty for a free, hidden
    // or unsized slot. Paint and the hit test use the same rectangles.
    trect buttonrect(int32_t slot) const;
    int32_t pressedbutton() const { return pressed; }
    int32_t hoverbutton() const { return hovered; }
    // The title as shown: the caption (the product name when empty) and
    // the extra title.
    std::string titletext() const;
    // The chosen-command hook for the program menu's commands the bar does
    // not run itself ("options", "about", "defaults", ...); answers handled.
    std::function<bool(tbasichead&, const std::string& command)> onprogramcommand;

    int32_t heightfor(int32_t width) const override;
    void timerwork() override;
    void paint() override;
    bool input(const tinput& event) override;
    void buildmenu(const std::string& name, tstr8& menu, std::string& title, int32_t& iconalign) override;
    bool menuchosen(const std::string& name, int32_t value, const std::string& command, int32_t code) override;

private:
    trect hitrect(const trect& button) const;
    bool onbasewindow() const;
    bool runsbutton(const std::string& command) const;
    void dragwindow(const tinput& event);
    void setbutton(int32_t slot, int32_t picture, const std::string& command, const std::string& help);
    std::string signature() const;

    tbuttonstyle style = closeworks;
    bool compactbar = false;
    int32_t picturenumber = iconicon32;
    std::string extra;
    tbutton buttons[maxbuttons];
    int32_t pressed = -1;
    int32_t hovered = -1;
    // The bounds of the moved window at the press (the host's for the base
    // window are kept by the system).
    trect pressbounds;
    bool dragging = false;
    std::string seen;
    int64_t nextsignature = 0;
    static constexpr int32_t maxanimation = 10;
    int32_t animationpictures[maxanimation] = {};
    int32_t animationdelays[maxanimation] = {};
    int32_t animationcount = 0;
    int32_t animationcurrent = 0;
    int64_t animationnext = 0;
    int64_t animationend = 0;
};
