#pragma once

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/menus/tbasicmenu.h"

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
    // Where the list stood when the choice was made.
    int32_t scroll = 0;
    int32_t cursor = 0;
    int32_t selection = 1;
};

// How a popup list shows beyond its items.
struct tpopupoptions {
    // Key of the remembered position (compared in lower case); "" keeps none.
    std::string name;
    // Text of a title bar above the list; "" shows no title bar.
    std::string caption;
    // The list's help text.
    std::string help;
    tbasicmenu::tstyle style = tbasicmenu::tstyle::plain;
    int32_t iconalign = 1;
    // Opens at the item with this command instead of the remembered place.
    std::string selectcommand;
    // The list is at least 120 pixels wide unless this is off.
    bool minimumwidth = true;
    // A help bar under the list while the realtimehelp setting is on.
    bool helpbar = true;
    // Centred in the client area instead of at the pointer or the anchor.
    bool centred = false;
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
// The same with every option; the title above is the memory name there.
bool showpopupmenu(tbasicsystem& sys, const tstr8& menu, const tpopupoptions& options, tbasiccontrol* anchor,
                   tmenuchoice& choice);

