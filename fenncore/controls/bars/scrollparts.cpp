#include "fenncore/controls/bars/scrollparts.h"

#include "fenncore/controls/bars/tbasichead.h"
#include "fenncore/controls/text/tbasichelp.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/bars/tbasicstatus.h"
#include "fenncore/controls/bars/tbasictoolbar.h"

tbasicscroll::tpartmakers standardpartmakers() {
    tbasicscroll::tpartmakers makers;
    makers.create = [](tbasicscroll& owner, tscrollpart kind) -> tbasiccontrol* {
        switch (kind) {
        case tscrollpart::titlebar: return new tbasichead(&owner);
        case tscrollpart::helpbar: return new tbasichelp(&owner);
        case tscrollpart::toptoolbar:
        case tscrollpart::extrabar: return new tbasictoolbar(&owner);
        case tscrollpart::bottomtoolbar: {
            // A window's bottom bar holds its buttons (OK, Cancel): boxed
            // so that they read as buttons, with the separators between
            // them centred, and a button held down not drawn as hovered.
            auto* bar = new tbasictoolbar(&owner);
            bar->setboxed(true);
            bar->setcentredseparators(true);
            bar->setdownlookshot(false);
            return bar;
        }
        case tscrollpart::statusline: return new tbasicstatus(&owner);
        case tscrollpart::menu: {
            // A list that stays embedded: choosing in it reports to the owner
            // and never closes the window around it.
            auto* list = new tbasicmenu(&owner);
            list->closeonchoose = false;
            return list;
        }
        default: return nullptr;
        }
    };
    makers.addlink = [](tbasictoolbar& links, const std::string& caption, int32_t icon, const std::string& hint,
                        const std::string& command, int32_t code, int32_t seconds) {
        if (seconds > 0)
            links.addtimedlink(caption, icon, seconds, hint, command, code);
        else
            links.addlink(caption, icon, hint, command, code);
    };
    makers.settitle = [](tbasichead& head, int32_t picture, const std::string& caption) {
        if (picture != 0) head.settitlepicture(picture);
        head.setcaption(caption);
    };
    return makers;
}
