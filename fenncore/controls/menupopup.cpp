/*
 * Shows a menu buffer in a hidden modal window that holds a tbasicmenu and, when real-time help is
 * on, a help bar. The window is sized to the list's preferred width, the list is restored to the
 * position remembered for the title, and the window goes to sys.popup. After the run a chosen item
 * is copied into `choice`, the list's scroll, cursor, selection and hover are stored under the
 * title, the window is freed and the focus is put back.
 */
#include "fenncore/controls/menupopup.h"

#include "fenncore/controls/tbasichelp.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"

#include <algorithm>

bool showpopupmenu(tbasicsystem& sys, const tstr8& menu, const std::string& title, tbasicmenu::tstyle style,
                   int32_t iconalign, tbasiccontrol* anchor, const std::string& selectcommand, tmenuchoice& choice) {
    // Cleared first, so every false return leaves an empty choice.
    choice = tmenuchoice{};
    tstr8 finished;
    // finishmenu rewrites the buffer in place, so it works on a copy and the caller's buffer is
    // left as it was; a buffer without items shows nothing.
    if (menu.len > 0) finished.addmem(menu.memory, menu.len);
    finishmenu(finished);
    if (menucount(finished) <= 0) return false;

    const int32_t memoryslot = sys.menumemory.use(title);
    const tmenumemory::tstate remembered = sys.menumemory.state(memoryslot);

    // The window stays hidden until the modal run shows it where it belongs.
    auto* window = new tbasiccontrol(&sys);
    if (window->failed()) {
        delete window;
        return false;
    }
    window->setvisible(false);
    window->setlayer(4);
    window->setmargin(0);
    window->resizable = false;
    window->closeondeactivate = true;
    window->framestyle = style == tbasicmenu::tstyle::cursor && anchor != nullptr ? 3 : 2;
    const int32_t frame = window->borderwidth();
    window->minwidth = 120 + 2 * frame;

    auto* list = new tbasicmenu(window);
    tbasichelp* helpbar = nullptr;
    if (list->failed()) {
        delete window;
        return false;
    }
    list->setmargin(0);
    list->visiblerows = 0;
    list->setstyle(static_cast<tbasicmenu::tstyle>(std::clamp(static_cast<int32_t>(style), 0, 2)));
    list->iconalign = iconalign;
    list->setitems(finished);
    if (guisettings().realtimehelp) {
        helpbar = new tbasichelp(window);
        if (helpbar->failed()) {
            delete helpbar;
            helpbar = nullptr;
        }
    }

    const int32_t width = list->preferredwidth(sys.clientwidth()) + 2 * frame;
    const int32_t listheight = list->heightfor(width - 2 * frame);
    const int32_t helpheight = helpbar != nullptr ? helpbar->heightfor(width - 2 * frame) : 0;
    const int32_t height = listheight + helpheight + 2 * frame;
    // The list takes the size it will have on screen first (no taller than
    // the client lets the window be), so that the selection below is
    // scrolled against the real page.
    const int32_t room = std::max(sys.clientheight() - 2 * frame - helpheight, 1);
    list->setrect(frame, frame, width - 2 * frame, std::min(listheight, room));
    // A select command that matches an item wins over the remembered state; an empty or unmatched
    // one restores the scroll, cursor and selection of the last choice under this title.
    const int32_t selected = selectcommand.empty() ? -1 : list->findcommand(selectcommand);
    if (selected >= 0) {
        list->selectandshow(selected);
    } else {
        list->scrollto(remembered.scroll);
        list->select(remembered.cursor, remembered.selection);
    }
    list->sethover(remembered.hover);

    // The help bar sits at the bottom at the height its text needs and the list takes the rest; a
    // hidden help bar takes no room.
    window->onarrange = [list, helpbar](tbasiccontrol& w) {
        const int32_t f = w.borderwidth();
        const int32_t inner = w.width() - 2 * f;
        const int32_t help = helpbar != nullptr && helpbar->visible() ? helpbar->heightfor(inner) : 0;
        list->setrect(f, f, inner, w.height() - 2 * f - help);
        if (helpbar != nullptr) helpbar->setrect(f, w.height() - f - help, inner, help);
    };

    const int32_t focusbefore = sys.focus();
    tbasiccontrol* reactivate = sys.controlat(sys.activewindow());
    window->setvisible(true);
    window->requestlayout();
    list->takefocus();
    const bool ran = sys.popup(window, anchor, false, height, width, reactivate);

    bool chosen = false;
    // A close without a choice, or an item with code 0, stores nothing, so the remembered state
    // moves on only with real choices.
    if (ran && list->resultcode != 0) {
        choice.code = list->resultcode;
        choice.command = list->resultcommand;
        choice.value = list->resultvalue;
        choice.index = list->chosenindex;
        sys.menumemory.store(memoryslot, tmenumemory::tstate{list->scrollposition(), list->cursor(),
                                                             list->selectionlength(), list->hover()});
        chosen = true;
    }
    delete window;
    // The focus goes back to the control that had it before the popup.
    sys.setfocus(focusbefore);
    return chosen;
}
