#pragma once

#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/system/tinput.h"

#include <functional>

// A list of the navigator (its file list and its favourites): a custom list
// that keeps the event it is handling while its choice hooks run. A choice
// means different things by how it came (Enter opens, an arrow key only
// moves, a double click opens, a click with Shift or Ctrl selects), and the
// list's choice hook carries no event; the navigator reads it here instead
// of asking the window system what is going on.
class tnavlist : public tbasicmenu {
public:
    explicit tnavlist(tbasiccontrol* owner);

    bool input(const tinput& event) override;
    // The event being handled. Outside input (a choice made by code) an
    // event that is neither a key nor a click.
    const tinput& handling() const { return current; }

    // A right click let go over the list while it may show its menu.
    std::function<void(tnavlist&)> onmenuclick;

private:
    tinput current;
};
