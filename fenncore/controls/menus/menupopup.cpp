/*
 * Shows a menu buffer as a modal popup. The caller's buffer is copied and finished. A hidden
 * window is built holding an optional title bar, a tbasicmenu and an optional help bar, and is
 * sized from the list's measures. The window system then runs it until it closes. The list's
 * scroll, cursor and hover come from a memory slot keyed by the options' name, unless the
 * requested command is found. They are written back to that slot only when an item with a nonzero
 * code is chosen.
 */
#include "fenncore/controls/menus/menupopup.h"

#include "fenncore/controls/bars/tbasichead.h"
#include "fenncore/controls/text/tbasichelp.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"

#include <algorithm>

// Only name, style, icon alignment and select command come from the arguments; caption, help and
// the flags keep their tpopupoptions defaults, so this form shows no title bar, allows a help bar,
// keeps the 120-pixel minimum and is not centred.
bool showpopupmenu(tbasicsystem& sys, const tstr8& menu, const std::string& title, tbasicmenu::tstyle style,
                   int32_t iconalign, tbasiccontrol* anchor, const std::string& selectcommand, tmenuchoice& choice) {
    tpopupoptions options;
    options.name = title;
    options.style = style;
    options.iconalign = iconalign;
    options.selectcommand = selectcommand;
    return showpopupmenu(sys, menu, options, anchor, choice);
}

bool showpopupmenu(tbasicsystem& sys, const tstr8& menu, const tpopupoptions& options, tbasiccontrol* anchor,
                   tmenuchoice& choice) {
    const tbasicmenu::tstyle style = options.style;
    const std::string& selectcommand = options.selectcommand;
    // Cleared first, so every early false return leaves the caller an empty choice.
    choice = tmenuchoice{};
    tstr8 finished;
    // Working on a copy leaves the caller's buffer untouched; finishmenu converts a building-form
    // copy and leaves a finished one as it is, so either form is accepted.
    if (menu.len > 0) finished.addmem(menu.memory, menu.len);
    finishmenu(finished);
    // An empty, unmarked or fully damaged buffer opens no window at all.
    if (menucount(finished) <= 0) return false;

    const int32_t memoryslot = sys.menumemory.use(options.name);
    const tmenumemory::tstate remembered = sys.menumemory.state(memoryslot);

    // The window stays hidden until the modal run shows it where it belongs.
    auto* window = new tbasiccontrol(&sys);
    if (window->failed()) {
        delete window;
        return false;
    }
    window->setvisible(false);
    window->setlayer(layermodal);
    window->setmargin(0);
    window->resizable = false;
    window->closeondeactivate = true;
    window->framestyle = style == tbasicmenu::tstyle::cursor && anchor != nullptr ? 3 : 2;
    const int32_t frame = window->borderwidth();
    // The minimum covers both borders, so with a 2-pixel frame and minimumwidth on it is 124.
    window->minwidth = (options.minimumwidth ? 120 : 0) + 2 * frame;

    tbasichead* head = nullptr;
    if (!options.caption.empty()) {
        head = new tbasichead(window);
        if (head->failed()) {
            delete window;
            return false;
        }
        head->setcompact(true);
        head->setcaption(options.caption);
        // Only Close does anything on a popup; the other buttons would take
        // the title's room.
        head->setbuttonvisible(tbasichead::menubutton, false);
        head->setbuttonvisible(tbasichead::minimisebutton, false);
        head->setbuttonvisible(tbasichead::togglebutton, false);
    }
    auto* list = new tbasicmenu(window);
    tbasichelp* helpbar = nullptr;
    if (list->failed()) {
        delete window;
        return false;
    }
    list->setmargin(0);
    list->visiblerows = 0;
    list->help = options.help;
    // Styles below 0 become 0 and styles above 2 become 2 before the list sees them.
    list->setstyle(static_cast<tbasicmenu::tstyle>(std::clamp(static_cast<int32_t>(style), 0, 2)));
    list->iconalign = options.iconalign;
    list->setitems(finished);
    // A help bar that fails to build is dropped, and the menu still shows without it rather than
    // failing.
    if (options.helpbar && guisettings().realtimehelp) {
        helpbar = new tbasichelp(window);
        if (helpbar->failed()) {
            delete helpbar;
            helpbar = nullptr;
        }
    }

    // The title bar's height is measured for the list's preferred width, kept at least 1 so an
    // empty measure never asks for a zero-width layout.
    const int32_t headheight = head != nullptr ? head->heightfor(std::max(list->preferredwidth(sys.clientwidth()), 1)) : 0;
    const int32_t width = list->preferredwidth(sys.clientwidth()) + 2 * frame + headheight;
    const int32_t listheight = list->heightfor(width - 2 * frame);
    const int32_t helpheight = helpbar != nullptr ? helpbar->heightfor(width - 2 * frame) : 0;
    // This total is what the modal run is asked for; the list may later get less room than
    // listheight through the clamp below.
    const int32_t height = listheight + helpheight + headheight + 2 * frame;
    // The list takes the size it will have on screen first (no taller than
    // the client lets the window be), so that the selection below is
    // scrolled against the real page.
    const int32_t room = std::max(sys.visiblearea().height() - 2 * frame - helpheight - headheight, 1);
    list->setrect(frame, frame + headheight, width - 2 * frame, std::min(listheight, room));
    // The command search ignores case; when it finds nothing, the remembered scroll and selection
    // are used as if no command had been given.
    const int32_t selected = selectcommand.empty() ? -1 : list->findcommand(selectcommand);
    if (selected >= 0) {
        list->selectandshow(selected);
    } else {
        list->scrollto(remembered.scroll);
        list->select(remembered.cursor, remembered.selection);
    }
    // Hover is restored in both cases, so the highlighted row matches the last time the menu was
    // used.
    list->sethover(remembered.hover);

    // Runs on every layout of the window: the title bar on top, the help bar at the bottom only
    // while it is visible, and the list takes whatever height is left between them.
    window->onarrange = [list, helpbar, head](tbasiccontrol& w) {
        const int32_t f = w.borderwidth();
        const int32_t inner = w.width() - 2 * f;
        const int32_t top = head != nullptr ? head->heightfor(inner) : 0;
        if (head != nullptr) head->setrect(f, f, inner, top);
        const int32_t help = helpbar != nullptr && helpbar->visible() ? helpbar->heightfor(inner) : 0;
        list->setrect(f, f + top, inner, w.height() - 2 * f - help - top);
        if (helpbar != nullptr) helpbar->setrect(f, w.height() - f - help, inner, help);
    };

    // Focus and the active window are taken before the popup changes them; focus is restored after
    // the window is deleted, and the active window is handed to the run to reactivate.
    const int32_t focusbefore = sys.focus();
    tbasiccontrol* reactivate = sys.controlat(sys.activewindow());
    window->setvisible(true);
    window->requestlayout();
    list->takefocus();
    const bool ran = sys.popup(window, anchor, options.centred, height, width, reactivate);

    bool chosen = false;
    // An item with code 0 counts as not chosen: nothing is reported and the remembered position is
    // not updated.
    if (ran && list->resultcode != 0) {
        choice.code = list->resultcode;
        choice.command = list->resultcommand;
        choice.value = list->resultvalue;
        choice.index = list->chosenindex;
        choice.scroll = list->scrollposition();
        choice.cursor = list->cursor();
        choice.selection = list->selectionlength();
        // The stored state includes hover, which the next opening restores through sethover.
        sys.menumemory.store(memoryslot, tmenumemory::tstate{list->scrollposition(), list->cursor(),
                                                             list->selectionlength(), list->hover()});
        chosen = true;
    }
    // The window is deleted whether or not anything was chosen, and the choice was copied out
    // before this.
    delete window;
    sys.setfocus(focusbefore);
    return chosen;
}
