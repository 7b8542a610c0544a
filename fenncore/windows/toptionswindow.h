#pragma once

#include <cstdint>
#include <string>

class tbasiccontrol;
class tbasicint;
class tbasicmenu;
class tbasicscroll;
class tbasicset;
class tbasicsystem;
class tbasictoolbar;

// The options window: the look-and-feel settings of the system store on
// five pages ("color", "frame", "font", "settings" and, unless the program
// was installed through a store, "misc"). Every control carries the key of
// the setting it edits and reports each change to `optionchanged`, which
// stores it and marks the settings for application, so the whole program
// follows while the window is still open. Only one exists at a time; it
// opens on the page that was open when it last closed, with the scheme list
// where it was left.

// Opens the options window over `sys` and runs it until it is closed; a
// request while one is open is ignored. On closing the settings are applied
// once more and the system settings file is saved.
void showoptions(tbasicsystem& sys);

// Stores the setting an options window control changed (a list, tick box,
// number, option set or choice control) or runs the command of one of its
// toolbars.
void optionchanged(tbasiccontrol& control);

// The parts of the open options window that the colour scheme actions and
// the timer hook reach for; every field is nullptr while no window is open.
struct toptionsparts {
    tbasicscroll* window = nullptr;
    tbasicmenu* schemelist = nullptr;
    tbasicmenu* framelist = nullptr;
    tbasiccontrol* schemeeditor = nullptr;
    tbasictoolbar* schemebar = nullptr;
    tbasicset* options = nullptr;
    tbasicint* framesizes[2] = {nullptr, nullptr};
};
const toptionsparts& optionsparts();
bool optionsopen();

// What the window remembers between two openings: the page it was closed
// on and the scheme list's scroll position.
std::string optionspage();
int32_t optionsschemescroll();
void rememberoptions(const std::string& page, int32_t schemescroll);

// The suffix of both frame-size sliders: "  (Best viewed at N+)" while the
// current frame style recommends N and the scaled frame size is below it,
// else empty.
std::string framesizehint();
