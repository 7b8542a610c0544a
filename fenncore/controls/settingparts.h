#pragma once

#include "fenncore/controls/tbasiccontrol.h"

#include <cstdint>
#include <string>

class tbasicsystem;

// Small pieces the setting controls (number, option set, choice, colour
// swatch) share and that do not need a common base class.

// Remembers where a control is registered before a hook runs, so the caller
// can tell afterwards whether the hook freed it. Touch the control after a
// hook only when `alive()` says so.
class tkeepalive {
public:
    explicit tkeepalive(const tbasiccontrol& control);
    bool alive() const;
    tbasicsystem* system() const { return sys; }

private:
    const tbasiccontrol* control = nullptr;
    tbasicsystem* sys = nullptr;
    int32_t slot = -1;
    int32_t serial = 0;
};

// Runs the control's `oninput` hook, if any, ignoring what it throws.
void runinputhook(tbasiccontrol& control, tbasicsystem& system);

// The child of `owner` that a factory such as addnumber builds, with its
// caption and help; nullptr (and nothing left behind) when it could not be
// registered.
template <class T>
T* makesettingcontrol(tbasiccontrol* owner, const std::string& caption, const std::string& helptext) {
    auto* made = new T(owner);
    if (made->failed()) {
        delete made;
        return nullptr;
    }
    made->setcaption(caption);
    made->help = helptext;
    return made;
}
