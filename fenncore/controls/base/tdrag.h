#pragma once

#include "fenncore/imaging/trect.h"
#include "fenncore/system/tinput.h"

// The drag of one grabbed part of a control: a scroll bar's thumb, a
// slider's knob, the colour matrix's cross. The owner keeps one `tdrag` per
// part that can be grabbed and hands it every event from its `input()`;
// what the drag means (a position, a value) stays with the owner.
//
//   event                        | active before | inside | active after | step
//   -----------------------------+---------------+--------+--------------+---------
//   left button goes down        | any           | yes    | true         | started
//   left button goes down        | any           | no     | false        | none
//   other button goes down       | any           | any    | false        | none
//   drag, left held              | true          | any    | true         | moved (the point changed) or none
//   release                      | true          | any    | false        | ended
//   anything else                | any           | any    | unchanged    | none
//
// A drag keeps going when the pointer leaves the part or the control: the
// window system routes a held pointer to the control that was pressed.
struct tdrag {
    enum class tstep { none, started, moved, ended };

    bool active = false;
    tpoint grab;   // where the press fell, control-local
    tpoint last;   // where the pointer was at the last step

    tstep track(const tinput& event, const trect& hit);
    // How far the pointer moved from where it grabbed.
    tpoint offset(const tinput& event) const { return tpoint{event.at.x - grab.x, event.at.y - grab.y}; }
    void cancel() { active = false; }
};
