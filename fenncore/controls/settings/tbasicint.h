#pragma once

#include "fenncore/controls/settings/tbasicsetting.h"
#include "fenncore/controls/base/tdrag.h"
#include "fenncore/controls/base/tpress.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// The parts of a number control a press can land on.
enum class tintpart : int32_t { none = -1, less = 0, more = 1, def = 2, less2 = 3, more2 = 4, bar = 5 };

// A number control: a whole number in a range, shown as a caption with the
// value on the upper row, step buttons right-aligned on that row and a
// draggable bar on the lower row. Wheel, arrow, Home/End and page keys
// change the value too; a step button held for two seconds repeats.
//
// Value changes the program makes (setvalue, setlimits) call
// `onvaluechange` at once; `changed` (and so `onchange`) runs on the next
// timer step, never inside a setter.
class tbasicint : public tbasicsetting {
public:
    explicit tbasicint(tbasiccontrol* owner);
    tbasicint(tbasiccontrol* owner, bool ready);

    std::string classname() const override { return "tbasicint"; }
    int32_t heightfor(int32_t width) const override;
    void timerwork() override;
    void paint() override;
    bool input(const tinput& event) override;

    // The range in either order, the settings key (empty: none; else the
    // value becomes the current integer setting), the value and the default;
    // both are clamped into the range.
    void setlimits(int32_t minimum, int32_t maximum, const std::string& key, int32_t value, int32_t defaultvalue);
    void setvalue(int32_t v);
    int32_t value() const;
    // Re-reads the setting when a key is stored.
    void reload();

    int32_t minimum() const { return low; }
    int32_t maximum() const { return high; }
    int32_t defaultvalue() const { return defvalue; }
    const std::string& key() const { return keyname; }

    // The small steps ("more"/"less", arrow keys) and the big steps
    // ("more2"/"less2", page keys).
    void setsteps(int32_t small, int32_t smalldown, int32_t big, int32_t bigdown);
    int32_t smallstep() const { return stepsmall; }
    int32_t smallstepdown() const { return stepsmalldown; }
    int32_t bigstep() const { return stepbig; }
    int32_t bigstepdown() const { return stepbigdown; }
    void setshowbigsteps(bool value);
    void setshowdefault(bool value);
    void setshowvalue(bool value);
    bool showbigsteps() const { return showbig; }
    bool showdefault() const { return showdef; }
    bool showvalue() const { return showval; }
    // Text shown after the value (for example a hint on the best size).
    void setsuffix(const std::string& text);
    const std::string& suffix() const { return suffixtext; }

    // The part the held button went down on, none when no button is held;
    // a drag of the bar shows as tintpart::bar.
    tintpart pressedpart() const { return pressed; }
    // The upper-row text ("Caption 1,000 suffix") and a button's label.
    std::string rowtext() const;
    std::string partlabel(tintpart part) const;
    // Where a part lies in control coordinates for the current size; an
    // empty rectangle for a button that is not shown.
    trect partrect(tintpart part) const;

    // Called with the new value whenever the value changes.
    std::function<void(tbasicint&, int32_t)> onvaluechange;

private:
    struct tlayout {
        std::array<trect, 6> parts;   // indexed by tintpart, bar last
        int32_t texty = 0;
    };
    tlayout layout() const;
    void steppart(tintpart part);
    // The bar follows a drag `moved` pixels from where it was grabbed.
    void dragto(int32_t moved);

    int32_t low = 0;
    int32_t high = 0;
    int32_t current = 0;
    int32_t defvalue = 0;
    std::string keyname;
    int32_t stepsmall = 1;
    int32_t stepsmalldown = -1;
    int32_t stepbig = 10;
    int32_t stepbigdown = -10;
    bool showbig = true;
    bool showdef = true;
    bool showval = true;
    std::string suffixtext;
    tintpart pressed = tintpart::none;
    int32_t valueatpress = 0;
    int64_t pressedtime = 0;         // when the held button went down
    std::array<tpress, 5> buttons;   // less, more, def, less2, more2
    tdrag knob;                      // the whole control: presses off the buttons drag the bar
    int64_t nextrepeat = 0;
};
