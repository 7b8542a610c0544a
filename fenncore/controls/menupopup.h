#pragma once

#include "fenncore/controls/menubuffer.h"
#include "fenncore/controls/tbasicmenu.h"

#include <cstdint>
#include <string>

class tbasiccontrol;
class tbasicsystem;
class tstr8;

// What a popup menu hands back: the chosen item's code, command and value,
// and its index in the list.
struct tmenuchoice {
    int32_t code = 0;
    std::string command;
    int32_t value = menunovalue;
    int32_t index = -1;
};

// Shows a menu buffer as a popup menu: a tbasicmenu in a small modal window
// of the window system, next to the pointer (or below `anchor` when that is
// shown), placed inside the client area, and runs it until an item is chosen
// or the menu is closed (Escape, a click elsewhere). A menu with a title
// opens where the same title was left the last time something was chosen in
// it; `selectcommand`, when not empty, opens it at the item with that
// command instead.
//
// True only when an item whose code is not 0 was chosen; `choice` holds it
// then and is empty (code 0, no command, no value) otherwise.
bool showpopupmenu(tbasicsystem& sys, const tstr8& menu, const std::string& title, tbasicmenu::tstyle style,
                   int32_t iconalign, tbasiccontrol* anchor, const std::string& selectcommand, tmenuchoice& choice);

