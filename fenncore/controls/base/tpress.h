#pragma once

#include "fenncore/imaging/trect.h"

class tbasiccontrol;
struct tinput;

// The press and hover state of one clickable part of a control: a tool link,
// a title-bar button, a menu row, a scroll-bar arrow. A control keeps one
// `tpress` per hit rectangle and calls `update` for each from its `input()`;
// paint only reads `hovered` and `held`.
//
// How one input event changes the state ("inside": the pointer is over the
// hit rectangle and over the owner's visible part):
//
//   event                           | held before | inside | held after | hovered after | click
//   --------------------------------+-------------+--------+------------+---------------+------
//   owner disabled or not displayed | any         | any    | false      | false         | no
//   left button goes down           | any         | yes    | true       | true          | no
//   left button goes down           | any         | no     | false      | false         | no
//   other button goes down          | any         | any    | false      | inside        | no
//   move, left button held          | true        | any    | true       | inside        | no
//   move, left button held          | false       | any    | false      | false         | no
//   button released                 | true        | yes    | false      | true          | YES
//   button released                 | true        | no     | false      | false         | no
//   move, no button held            | false       | any    | false      | inside        | no
//   key event                       | any         | any    | unchanged  | unchanged     | no
//
// A press elsewhere that is released over the rectangle is no click, because
// only the part that saw the press is held. The window system routes the
// release to the control that was pressed and tells the control the pointer
// left once more, so a part leaving hover is always noticed.
struct tpress {
    bool hovered = false;
    bool held = false;

    // Call from the owner's input() for each hit rectangle (control-local
    // coordinates). True once, on a release over the rectangle that was
    // pressed. Requests the owner's repaint itself when hovered/held change.
    bool update(tbasiccontrol& owner, const tinput& event, const trect& hit);
    // Enter or Space while the owner has the focus: a click too.
    static bool keyclick(const tbasiccontrol& owner, const tinput& event);
    // Clears hovered/held (pointer left the control, control hidden);
    // requests a repaint when that changes anything.
    void reset(tbasiccontrol& owner);
};
