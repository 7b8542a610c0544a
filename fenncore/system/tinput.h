#pragma once

#include "fenncore/system/keycodes.h"

#include <cstdint>

// What happened, as a control hears of it.
enum class tinputkind : int32_t {
    key,       // a key code (named keys, ctrl and alt letters, shift changes)
    typed,     // a character typed; `key` holds its code as well
    wheel,     // the wheel turned over the control (or the focus)
    press,     // a button went down on the control
    drag,      // the pointer moved with a button held (routed to the pressed control)
    release,   // the held button went up (routed to the pressed control)
    hover,     // the pointer moved with no button held
    leave,     // the pointer left the control it hovered
};

struct tpoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const tpoint&) const = default;
};

struct tmodifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// One routed action. The window system builds one for each control it asks
// along the event chain; points are local to that control. Pointer fields
// are meaningful for press, drag, release, hover and leave; `key` for key
// and typed; `wheel` for wheel.
struct tinput {
    tinputkind kind = tinputkind::hover;
    int32_t key = keycode::none;   // the key code with its modifier bits
    int32_t character = 0;         // typed: the code point
    int32_t wheel = 0;             // notches, positive away from the user
    int32_t button = 0;            // 1 left, 2 middle, 3 right; 0 none held
    tpoint at;                     // the pointer
    tpoint pressedat;              // where the last press fell
    tpoint screen;                 // the pointer on the screen
    tpoint pressedscreen;          // where the last press fell on the screen
    int64_t press = 0;             // which press this belongs to; counts up from 1
    tmodifiers modifiers;
    bool over = false;             // the pointer is over the control's visible part
    bool doubleclick = false;      // the press came soon after the one before
    bool dragstarted = false;      // the pointer went further than a click allows
    bool draghorizontal = false;
    bool dragvertical = false;
    bool moved = false;            // the pointer moved at all since the press
    bool lefttarget = false;       // a held pointer left the pressed control

    bool iskey() const { return kind == tinputkind::key || kind == tinputkind::typed; }
    bool ispointer() const { return !iskey() && kind != tinputkind::wheel; }
    // The key without its modifier bits.
    int32_t keyonly() const { return keyof(key); }
    // A key with neither ctrl nor alt held.
    bool plainkey() const { return iskey() && !modifiers.ctrl && !modifiers.alt; }
    bool leftpress() const { return kind == tinputkind::press && button == 1; }
    bool leftheld() const { return (kind == tinputkind::press || kind == tinputkind::drag) && button == 1; }
};
