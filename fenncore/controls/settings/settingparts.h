#pragma once

#include <string>

class tbasiccontrol;

// The factory the setting controls (number, option set, choice, colour
// swatch) share: it needs no common base class.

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
