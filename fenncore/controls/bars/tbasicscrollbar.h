#pragma once

#include "fenncore/controls/base/scrollgeometry.h"
#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/controls/base/tdrag.h"
#include "fenncore/controls/base/tpress.h"

#include <cstdint>
#include <functional>
#include <string>

// A scroll bar: a value between a minimum and a maximum, shown as a thumb in
// a track between two arrow buttons. It moves by wheel, keys, arrow clicks
// (repeating while held), thumb drags and flicks. The scroll container owns
// one; the text viewer and others use it on their own.
class tbasicscrollbar : public tbasiccontrol {
public:
    explicit tbasicscrollbar(tbasiccontrol* owner, bool ready = true);
    explicit tbasicscrollbar(tbasicsystem* owner, bool ready = true);

    std::string classname() const override { return "tbasicscrollbar"; }
    int32_t heightfor(int32_t width) const override;
    int32_t preferredwidth(int32_t available) const override;
    bool minimalmode() const override;
    void timerwork() override;
    void paint() override;
    bool input(const tinput& event) override;

    // The maximum is raised to the minimum and the position clamped into the
    // range; a change is stored, marked recent and reported to `onposition`.
    void setrange(int32_t position, int32_t minimum, int32_t maximum);
    void setposition(int32_t position);
    // Moves by n after `onstep` had its say about n.
    void step(int32_t n);
    int32_t position() const { return pos; }
    int32_t minimum() const { return low; }
    int32_t maximum() const { return high; }
    // Enabled and with somewhere to move: only then do arrows, drags and the
    // hover colour act.
    bool active() const { return enabled() && low < high; }

    // Across the bar: the frame on both sides plus the "scrollsize" setting.
    int32_t thickness() const;
    // Where arrows, track and thumb lie now, in control coordinates; every
    // hit test and the paint read it.
    tscrollgeometry geometry() const;
    // The parts a point can hit; the numbers stay as they were, so a part
    // still reads as a number.
    enum tpart : int32_t { nopart = -1, startpart = 0, endpart = 1, thumbpart = 2 };
    tpart partat(int32_t x, int32_t y) const;
    tpart pressedpart() const { return pressed; }

    bool vertical = true;
    int32_t wheelstep = 1;
    int32_t arrowstep = 1;
    int32_t pagestep = 10;
    int32_t flickunit = 10;        // 0 switches flicks off
    bool takeskeys = true;         // wheel and keys act on the bar itself

    std::function<void(tbasicscrollbar&)> onposition;
    // May change an arrow step before it is applied.
    std::function<void(tbasicscrollbar&, int32_t& amount)> onstep;

private:
    void init();
    std::string signature() const;
    // Steps the held arrow when its time came; false when a hook freed the bar.
    bool repeat(int64_t now);

    int32_t pos = 0;
    int32_t low = 0;
    int32_t high = 0;
    tpart pressed = nopart;        // the part the press fell on
    bool pressedhere = false;
    tpress startarrow;
    tpress endarrow;
    tdrag thumb;
    int32_t positionatpress = 0;
    int64_t recentuntil = 0;
    int64_t repeatstart = 0;
    int64_t nextrepeat = 0;
    int64_t nextcheck = 0;
    std::string lastsignature;
};
