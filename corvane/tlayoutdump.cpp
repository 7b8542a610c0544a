/*
 * Builds a tab-separated text picture of the window's shown controls and their parts in screen
 * pixels, and rewrites a file with it when it changes. describe walks every control slot and keeps
 * those on screen. For each it writes a control line, then, by the control's type, link, list and
 * row, button, cell or text lines tied to it by the slot number. update calls describe at most
 * once per 200 ms and compares the result with the last text saved.
 */
#include "corvane/tlayoutdump.h"

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/controls/bars/tbasichead.h"
#include "fenncore/controls/text/tbasickel.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/bars/tbasicstatus.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tbasicsystem.h"

#include <algorithm>
#include <string_view>

namespace {

// Tabs and line breaks inside a caption would break the line format.
std::string flat(std::string_view text) {
    // Carriage returns are dropped, and an inner line break becomes " | " while a final one is
    // dropped: "a\r\nb\n" gives "a | b". Tabs become spaces.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') continue;
        if (c == '\n') {
            if (i + 1 < text.size()) out += " | ";
        } else {
            out += c == '\t' ? ' ' : c;
        }
    }
    return out;
}

// Only left and top are shifted by x and y; width and height are written as the rectangle gives
// them.
void addrect(std::string& out, int32_t x, int32_t y, const trect& r) {
    out += '\t' + std::to_string(x + r.left) + '\t' + std::to_string(y + r.top) + '\t' + std::to_string(r.width()) +
           '\t' + std::to_string(r.height());
}

// A control counts as on the screen when it and every control it sits in
// are shown and part of it is left after clipping.
bool onscreen(const tbasiccontrol& control) {
    // Any hidden control on the way up the parent chain hides this one, and a control clipped away
    // entirely is left out as well.
    for (const tbasiccontrol* c = &control; c != nullptr; c = c->parent())
        if (!c->visible()) return false;
    return !control.cliprect().isempty();
}

} // namespace

tlayoutdump::tlayoutdump(std::string file) : path(std::move(file)) {}

std::string tlayoutdump::describe(tbasicsystem& system) {
    std::string out;
    tplatformrect window;
    if (system.host() != nullptr) window = system.host()->bounds();
    // Controls report window coordinates; the host's place on the screen
    // turns them into screen pixels.
    const int32_t x = window.left;
    const int32_t y = window.top;
    out += "window";
    addrect(out, x, y, trect{0, 0, window.width - 1, window.height - 1});
    out += '\n';
    // The slot number is the id that later lines use to name their control.
    for (int32_t slot = 0; slot < tbasicsystem::maxcontrols; ++slot) {
        tbasiccontrol* control = system.controlat(slot);
        if (control == nullptr || !onscreen(*control)) continue;
        const std::string id = std::to_string(slot);
        out += "control\t" + id + '\t' + control->classname();
        addrect(out, x, y, control->bounds());
        out += '\t' + flat(control->caption()) + '\n';
        const trect& at = control->bounds();
        if (const auto* bar = dynamic_cast<const tbasictoolbar*>(control)) {
            for (int32_t i = 0; i < bar->linkcount(); ++i) {
                const trect r = bar->linkrect(i);
                if (r.isempty() || !bar->shownat(i)) continue;
                out += "link\t" + id + '\t' + bar->commandat(i) + '\t' + (bar->enabledat(i) ? "1" : "0");
                // Link, row, button and cell rectangles are relative to their control, so the
                // control's left and top are added to the window's screen position.
                addrect(out, x + at.left, y + at.top, r);
                out += '\t' + flat(bar->showncaption(i)) + '\n';
            }
        } else if (const auto* list = dynamic_cast<const tbasicmenu*>(control)) {
            out += "list\t" + id + '\t' + std::to_string(list->cursor()) + '\t' +
                   std::to_string(list->selectionlength()) + '\t' + std::to_string(list->count()) + '\n';
            // Only the page in view plus one partly shown row is listed. With a scroll position of
            // 10, 20 rows per page and 25 entries, rows 10 to 24 are considered. A negative scroll
            // position is raised to 0 below, and rows without a rectangle are skipped.
            const int32_t first = list->scrollposition();
            const int32_t last = std::min(list->count(), first + list->rowsperpage() + 1);
            for (int32_t i = std::max(first, 0); i < last; ++i) {
                const trect r = list->rowrect(i);
                if (r.isempty()) continue;
                tmenuitem item;
                list->item(i, item);
                out += "row\t" + id + '\t' + std::to_string(i);
                addrect(out, x + at.left, y + at.top, r);
                out += '\t' + flat(list->displaycaption(i, item)) + '\n';
            }
        } else if (const auto* head = dynamic_cast<const tbasichead*>(control)) {
            for (int32_t i = 0; i < tbasichead::maxbuttons; ++i) {
                const trect r = head->buttonrect(i);
                if (r.isempty()) continue;
                out += "button\t" + id + '\t' + head->button(i).command;
                addrect(out, x + at.left, y + at.top, r);
                out += '\t' + flat(head->button(i).help) + '\n';
            }
        } else if (const auto* status = dynamic_cast<const tbasicstatus*>(control)) {
            for (int32_t i = 0; i < tbasicstatus::maxcells; ++i) {
                const trect r = status->cellrect(i);
                if (r.isempty()) continue;
                out += "cell\t" + id + '\t' + std::to_string(i);
                addrect(out, x + at.left, y + at.top, r);
                out += '\t' + flat(status->celltext(i)) + '\n';
            }
        } else if (const auto* viewer = dynamic_cast<const tbasickel*>(control)) {
            out += "text\t" + id + '\t' + flat(viewer->document().text("\n")) + '\n';
        }
    }
    return out;
}

void tlayoutdump::update(tbasicsystem& system) {
    const int64_t now = msclock();
    // An empty path turns the dump off. The 200 ms step keeps the checks to at most five a second.
    if (path.empty() || now < nextcheck) return;
    nextcheck = now + 200;
    std::string text = describe(system);
    if (text == written) return;
    // Readers poll the file; savetext replaces it whole, so they never see
    // half of it.
    std::string message;
    // written changes only when the save succeeds, so a failed save is tried again at the next
    // check even if the text stays the same.
    if (savetext(path, text, message)) written = std::move(text);
}
