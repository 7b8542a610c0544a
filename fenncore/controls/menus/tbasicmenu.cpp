// Section index:
//   creation and measures
//   items and styles
//   selection, hover and scrolling
//   geometry
//   input: keys, pointer, scroll bar
//   choosing
//   timer work
//   paint
#include "fenncore/controls/menus/tbasicmenu.h"

#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/imaging/icons.h"
#include "fenncore/imaging/tfont.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/system/keycodes.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tinput.h"
#include "fenncore/system/tlayer.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>
#include <cctype>
#include <cstring>

// Items read from a buffer without a value carry menunovalue, so this keeps them equal to the
// framework's unset value, which paint and callers test against.
static_assert(menunovalue == unsetvalue, "a menu item without value carries the framework's unset value");

namespace {

// Custom lists can be long and come row by row from a callback; only so many
// rows are asked for when the list measures itself.
constexpr int32_t measuredrowsmax = 5000;


// Both bytes go through unsigned char before std::tolower, so bytes above 127 never reach it as
// negative values; the fold is per byte in the current C locale.
bool samecharignoringcase(unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); }

// Unequal lengths fail at once; otherwise every byte is compared with the case fold above.
bool sameignoringcase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), samecharignoringcase);
}

// An empty prefix matches every text, including an empty one.
bool startsignoringcase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), samecharignoringcase);
}

} // namespace

// ---- creation and measures ------------------------------------------------------

tbasicmenu::tbasicmenu(tbasiccontrol* owner) : tbasiccontrol(owner, false) { createmenu(); }

tbasicmenu::tbasicmenu(tbasicsystem* owner) : tbasiccontrol(owner, false) { createmenu(); }

// The empty buffer is begun and finished, so items is always in finished form, with zero items
// until setitems. The blink phase is taken now so the first timer tick does not repaint for
// nothing.
void tbasicmenu::createmenu() {
    standardcolours = true;
    fill = true;
    setmargin(1);
    setheight(20);
    beginmenu(items);
    finishmenu(items);
    seenblink = tbasicsystem::blinkphase();
    setready();
}

// Every measure is reset and rebuilt from the items. Custom lists look at no more than
// measuredrowsmax rows, so a 100000-row list is measured from its first 5000 rows. Headings count
// only toward the heading width in the title set's bold font, and never toward the shortcut
// column.
void tbasicmenu::measure() {
    widestcaption = widestheading = widestshortcut = 0;
    widesticon = tallesticon = widestindent = 0;
    const tvirtualinfo& set = colourset();
    const int32_t n = std::min(itemcount, custom() ? measuredrowsmax : itemcount);
    const tvirtualinfo& title = titleset();
    tmenuitem it;
    for (int32_t i = 0; i < n; ++i) {
        item(i, it);
        int32_t iw = 0;
        int32_t ih = 0;
        iconsize(it.icon, iw, ih);
        widesticon = std::max(widesticon, iw);
        tallesticon = std::max(tallesticon, ih);
        widestindent = std::max(widestindent, it.indent);
        if (it.heading) {
            // Headings are drawn in the Title colour set's bold font.
            widestheading = std::max(widestheading, textwidth(title.boldfont, displaycaption(i, it)));
        } else {
            widestcaption = std::max(widestcaption, textwidth(set.font, displaycaption(i, it)));
            widestshortcut = std::max(widestshortcut, textwidth(set.font, shortcutname(it.shortcut)));
        }
    }
}

// ---- items and styles -------------------------------------------------------------

void tbasicmenu::setitems(const tstr8& menu) {
    // The copy is finished when needed. An unchanged finished buffer on a non-custom list returns
    // early, so reloading the same items keeps hover, selection and scroll.
    tstr8 copy;
    if (menu.len > 0) copy.addmem(menu.memory, menu.len);
    if (!menufinished(copy)) finishmenu(copy);
    if (!custom() && copy.len == items.len && (copy.len == 0 || std::memcmp(copy.memory, items.memory, copy.len) == 0))
        return;
    items.swapcontent(&copy);
    customcount = -1;
    itemschanged();
}

// Negative counts become 0. The style is set directly rather than through setstyle, so picks are
// not cleared here; itemschanged trims them to the new count instead.
void tbasicmenu::setcustomcount(int32_t n) {
    customcount = std::max(n, 0);
    liststyle = tstyle::cursor;
    striped = true;
    keepposition = true;
    items.clear();
    itemschanged();
}

// Brings every index in line with a new item count, asking the parent for layout only when the
// count changed. Hover is dropped, and the cursor is clamped to 0..count-1, or 0 when empty.
void tbasicmenu::itemschanged() {
    const int32_t before = itemcount;
    itemcount = custom() ? customcount : menucount(items);
    measure();
    if (before != itemcount) requestparentlayout();
    if (hoverindex != -1) {
        hoverindex = -1;
        hoverhelp.clear();
    }
    cursorindex = std::clamp(cursorindex, 0, std::max(itemcount - 1, 0));
    if (!picks.empty()) {
        // Picked items past the new end are gone.
        picks.erase(std::lower_bound(picks.begin(), picks.end(), itemcount), picks.end());
        selectedcount = static_cast<int32_t>(picks.size());
        ++selectiongeneration;
    } else {
        // Without picks, a range list keeps its run length clamped to the count; every other style
        // selects exactly one row.
        selectedcount = liststyle == tstyle::range ? std::clamp(selectedcount, 0, itemcount) : 1;
    }
    // Lists without keepposition go back to the top on every change; others keep their place
    // clamped to the new maximum.
    scrollpos = keepposition ? std::clamp(scrollpos, 0, maxscroll()) : 0;
    requestpaint();
}

// An index out of range yields a default item that is disabled and answers false, so hover -1 or a
// stale index can never be chosen. Custom rows start from a default item for the hook to fill,
// show a placeholder caption without a hook, and always answer true.
bool tbasicmenu::item(int32_t index, tmenuitem& out) const {
    if (index < 0 || index >= itemcount) {
        out = tmenuitem{};
        out.enabled = false;
        return false;
    }
    if (!custom()) return menuitem(items, index, out);
    out = tmenuitem{};
    if (onitem) {
        callhook(*this, onitem, *this, index, out);
    } else {
        out.caption = "??" + std::to_string(index) + "??";
    }
    return true;
}

// numbering holds start indices. For example with starts {2, 6}, index 7 uses start 6 and shows
// "2. caption", while index 1 has no start and keeps its caption. Negative starts are ignored.
std::string tbasicmenu::displaycaption(int32_t index, const tmenuitem& it) const {
    // The nearest start at or before the item counts; a later start
    // restarts the numbering.
    int32_t start = -1;
    for (int32_t s : numbering) {
        if (s >= 0 && s <= index && s > start) start = s;
    }
    if (start < 0) return it.caption;
    return std::to_string(index - start + 1) + ". " + it.caption;
}

// Leaving the range style drops picks and resets the run to one row; entering it keeps the current
// run length.
void tbasicmenu::setstyle(tstyle value) {
    if (value == liststyle) return;
    liststyle = value;
    if (liststyle != tstyle::range) {
        picks.clear();
        selectedcount = 1;
    }
    requestpaint();
}

void tbasicmenu::setplain() {
    setstyle(tstyle::plain);
    // Plain lists also lose their stripes; keepposition is left as it was.
    striped = false;
}

void tbasicmenu::setcursorlist() {
    setstyle(tstyle::cursor);
    striped = true;
    // Unlike setcursorlistplain, this also keeps the scroll position across item changes.
    keepposition = true;
}

void tbasicmenu::setcursorlistplain() {
    setstyle(tstyle::cursor);
    striped = true;
}

void tbasicmenu::setrangelist() {
    setstyle(tstyle::range);
    striped = true;
}

// ---- selection, hover and scrolling ---------------------------------------------

void tbasicmenu::select(int32_t index, int32_t length) {
    const int32_t c = itemcount > 0 ? std::clamp(index, 0, itemcount - 1) : 0;
    const int32_t l = liststyle == tstyle::range ? std::clamp(length, 0, itemcount) : 1;
    if (c == cursorindex && l == selectedcount && picks.empty()) return;
    picks.clear();
    cursorindex = c;
    selectedcount = l;
    ++selectiongeneration;
    requestpaint();
}

// Out-of-range indices do nothing, and non-range lists simply select the row. The first toggle
// turns the current run into explicit picks, so cursor 3 with a run of 2 becomes {3,4}. Toggling 3
// then leaves {4} with cursor 4, and toggling 6 gives {4,6} with cursor 6.
void tbasicmenu::toggle(int32_t index) {
    if (index < 0 || index >= itemcount) return;
    if (liststyle != tstyle::range) {
        select(index, 1);
        return;
    }
    if (picks.empty()) picks = selection();
    const auto at = std::lower_bound(picks.begin(), picks.end(), index);
    // The cursor is the current item: the one added, or after a removal the
    // first item still selected, so that it never stands for a row the
    // selection left.
    if (at != picks.end() && *at == index) {
        picks.erase(at);
        cursorindex = picks.empty() ? index : picks.front();
    } else {
        picks.insert(at, index);
        cursorindex = index;
    }
    selectedcount = static_cast<int32_t>(picks.size());
    ++selectiongeneration;
    requestpaint();
}

// Picks are searched by binary search since they stay sorted; otherwise the run from the cursor
// counts, cut at the item count, and a run of 0 selects nothing.
bool tbasicmenu::isselected(int32_t index) const {
    if (!picks.empty()) return std::binary_search(picks.begin(), picks.end(), index);
    return selectedcount > 0 && index >= cursorindex && index < cursorindex + selectedcount && index < itemcount;
}

// Returns a copy of the picks, or the indices of the run cut at the item count.
std::vector<int32_t> tbasicmenu::selection() const {
    if (!picks.empty()) return picks;
    std::vector<int32_t> out;
    const int32_t last = std::min(cursorindex + selectedcount, itemcount);
    for (int32_t i = cursorindex; i < last; ++i) out.push_back(i);
    return out;
}

// Scrolls only as far as needed. A cursor above the page becomes the top row, and one below it
// becomes the bottom row: with 10 rows per page, scroll 0 and cursor 15, the list scrolls to 6.
void tbasicmenu::selectandshow(int32_t index) {
    select(index, 1);
    const int32_t rpp = rowsperpage();
    if (cursorindex < scrollpos) scrollto(cursorindex);
    else if (cursorindex >= scrollpos + rpp) scrollto(cursorindex - rpp + 1);
}

void tbasicmenu::scrollto(int32_t position) {
    // Any request is clamped to 0..maxscroll, and an unchanged position skips the repaint.
    position = std::clamp(position, 0, maxscroll());
    if (position == scrollpos) return;
    scrollpos = position;
    requestpaint();
}

void tbasicmenu::sethover(int32_t index) {
    // On an empty list both bounds are -1, so any index becomes -1, meaning no hover.
    index = std::clamp(index, -1, itemcount - 1);
    if (index == hoverindex) return;
    hoverindex = index;
    hoverchanged();
}

// The hint follows the hovered row and is empty when nothing is hovered.
void tbasicmenu::hoverchanged() {
    tmenuitem it;
    item(hoverindex, it);
    hoverhelp = hoverindex >= 0 ? it.hint : "";
    requestpaint();
}

// Brings the hovered row onto the page the same way selectandshow does for the cursor.
void tbasicmenu::showhover() {
    if (hoverindex < 0) return;
    const int32_t rpp = rowsperpage();
    if (hoverindex < scrollpos) scrollto(hoverindex);
    else if (hoverindex >= scrollpos + rpp) scrollto(hoverindex - rpp + 1);
}

// Returns the first item whose command matches ignoring case, or -1; an empty command matches the
// first item whose command is empty.
int32_t tbasicmenu::findcommand(const std::string& command) const {
    tmenuitem it;
    for (int32_t i = 0; i < itemcount; ++i) {
        if (item(i, it) && sameignoringcase(it.command, command)) return i;
    }
    return -1;
}

// Compares the caption as shown, numbering included, so "2. Open" matches a numbered row where
// "Open" does not.
int32_t tbasicmenu::findcaption(const std::string& text) const {
    tmenuitem it;
    for (int32_t i = 0; i < itemcount; ++i) {
        if (item(i, it) && sameignoringcase(displaycaption(i, it), text)) return i;
    }
    return -1;
}

// The search starts just after the cursor and wraps, so the cursor's own row is tried last. With 5
// items and cursor 3 the order is 4, 0, 1, 2, 3, and pressing the same letter again steps through
// the matching rows.
int32_t tbasicmenu::findprefix(const std::string& text) const {
    if (itemcount <= 0) return -1;
    tmenuitem it;
    for (int32_t n = 0; n < itemcount; ++n) {
        const int32_t i = (cursorindex + 1 + n) % itemcount;
        if (item(i, it) && startsignoringcase(displaycaption(i, it), text)) return i;
    }
    return -1;
}

// The stored command under settingsname picks the row; an unknown or empty value falls back to the
// first item.
void tbasicmenu::loadselection() {
    if (settingsname.empty()) return;
    const int32_t index = findcommand(sysvars()->gets(settingsname));
    selectandshow(index >= 0 ? index : 0);
}

int32_t tbasicmenu::range1() const { return cursorindex; }

// A run of 0 still counts as one row, so cursor 4 gives range2 4, and a run of 3 gives 6.
int32_t tbasicmenu::range2() const { return cursorindex + std::max(selectedcount, 1) - 1; }

// ---- geometry -----------------------------------------------------------------------

bool tbasicmenu::setbounds(trect rect) {
    // A taller list shows more rows per page, which lowers maxscroll, so the position is pulled
    // back right after the resize.
    const bool changed = tbasiccontrol::setbounds(rect);
    if (scrollpos > maxscroll()) scrollpos = maxscroll();
    return changed;
}

// The tallest of 20 units, the tallest icon and both font heights, plus one unit of padding above
// and below. At zoom 1, a 16-pixel font and 16-pixel icons give 22, and touch mode raises it to at
// least 26 units.
int32_t tbasicmenu::rowheight() const {
    const int32_t z = zoom();
    const tvirtualinfo& set = colourset();
    int32_t h = std::max({20 * z, tallesticon * z, set.fontheight, set.boldheight}) + 2 * z;
    if (guisettings().touch) h = std::max(h, 26 * z);
    return h;
}

// At least 1, so page and scroll arithmetic still works in a list shorter than one row.
int32_t tbasicmenu::rowsperpage() const { return std::max((height() - 2 * borderwidth()) / rowheight(), 1); }

// For example 30 items with 10 rows per page allow positions 0..20.
int32_t tbasicmenu::maxscroll() const { return std::max(itemcount - rowsperpage(), 0); }

// 22 units wide, raised to 26 units in touch mode.
int32_t tbasicmenu::barwidth() const {
    const int32_t z = zoom();
    const int32_t thickness = 2 * z + 20 * z;
    return guisettings().touch ? std::max(thickness, 26 * z) : thickness;
}

trect tbasicmenu::barrect() const {
    // When every item fits, there is no bar and the rows span the full inner width.
    if (maxscroll() <= 0) return trect{};
    const int32_t bw = borderwidth();
    const int32_t right = width() - 1 - bw;
    return trect{right - barwidth() + 1, bw, right, height() - 1 - bw};
}

tscrollgeometry tbasicmenu::bar() const {
    const int32_t z = zoom();
    // Outside touch mode the thumb minimum is a fixed 24 pixels that does not scale with zoom.
    const int32_t minthumb = guisettings().touch ? 26 * z : 24;
    return scrollgeometry(itemcount, rowsperpage(), scrollpos, barrect(), true, barwidth() - 2 * z, minthumb);
}

// The width is ignored. An empty list still asks for one row, and visiblerows caps the rows only
// when it is positive and below the count.
int32_t tbasicmenu::heightfor(int32_t) const {
    int32_t rows = std::max(itemcount, 1);
    if (visiblerows > 0 && visiblerows < rows) rows = visiblerows;
    return rows * rowheight() + 2 * borderwidth();
}

// At zoom 1 with 16-pixel icons and no indent, the caption starts at border + 5 + 16 + 5 = border
// + 26; without icons it starts at border + 5.
int32_t tbasicmenu::captionleft() const {
    const int32_t z = zoom();
    const int32_t iconcolumn = z * widesticon;
    return borderwidth() + (iconcolumn >= 1 ? 5 * z : 0) + z * (iconcolumn + 5 + widestindent);
}

// Headings and items share the caption column that paint uses, so the
// widest caption of either kind decides; the scroll bar's room is kept
// for a list that ends up taller than the client.
int32_t tbasicmenu::preferredwidth(int32_t) const {
    // For example, at zoom 1 with a 100-pixel caption and a 40-pixel shortcut, the item text is
    // 150 pixels wide.
    const int32_t z = zoom();
    const int32_t items = widestcaption + (widestshortcut >= 1 ? 10 * z : 0) + widestshortcut;
    const int32_t text = std::max(items, widestheading);
    return captionleft() + text + std::max(5 * z, rightpadding) + barwidth() + borderwidth();
}

void tbasicmenu::arrange() {
    // A layout may change the rows per page, so the scroll position is brought back within range
    // before the children are arranged.
    if (scrollpos > maxscroll()) scrollpos = maxscroll();
    tbasiccontrol::arrange();
}

// Returns -1 off the border, on the scroll bar, in the leftover strip below the last whole row,
// and past the last item; otherwise the row's index under the current scroll.
int32_t tbasicmenu::itemat(int32_t x, int32_t y) const {
    const int32_t bw = borderwidth();
    const trect b = barrect();
    const int32_t right = b.isempty() ? width() - 1 - bw : b.left - 1;
    if (x < bw || x > right || y < bw || y > height() - 1 - bw) return -1;
    const int32_t row = (y - bw) / rowheight();
    if (row >= rowsperpage()) return -1;
    const int32_t index = scrollpos + row;
    return index < itemcount ? index : -1;
}

// Rows that are off the page, or past the last item, get an empty rectangle.
trect tbasicmenu::rowrect(int32_t index) const {
    if (index < scrollpos || index >= scrollpos + rowsperpage() || index >= itemcount) return trect{};
    const int32_t bw = borderwidth();
    const int32_t rowh = rowheight();
    const trect b = barrect();
    const int32_t top = bw + (index - scrollpos) * rowh;
    return trect{bw, top, b.isempty() ? width() - 1 - bw : b.left - 1, top + rowh - 1};
}

// ---- input: keys, pointer, scroll bar -----------------------------------------------

bool tbasicmenu::shortcut(int32_t code) {
    // A list with the focus keeps every shortcut from the controls behind it,
    // except Alt+F4: closing the window is the window's, wherever the focus is.
    if (keyof(code) == keycode::f1 + 3 && (code & keycode::altbit) != 0) return false;
    return isfocus();
}

// The guard is taken before any handler, because a choice can run hooks. A wheel step scrolls by
// rows, with positive wheel values moving up, and adds 70 per step to the flick. The hint and the
// system help line are refreshed once after dispatch, and only when hover moved. Every event
// counts as consumed.
bool tbasicmenu::input(const tinput& event) {
    tbasicsystem* s = system();
    if (s == nullptr) return true;
    const int32_t before = hoverindex;
    const tcontrolguard guard(*this);
    if (event.kind == tinputkind::wheel) {
        scrollto(scrollpos - event.wheel);
        touch();
        addflick(70 * event.wheel);
    } else if (event.iskey()) {
        touch();
        keyinput(event.key);
    } else {
        pointerinput(event);
    }
    // A hook run by a choice may have freed this list.
    if (!guard.alive()) return true;
    if (hoverindex != before) {
        hoverchanged();
        s->helpline = helptext();
    }
    callhook(*this, oninput, *s, event);
    return true;
}

// With wrap, Down on the last of 5 rows goes to 0. In a plain list with no hover, Down starts at
// row 0 and Up at row 4, while other styles step from the cursor.
void tbasicmenu::movehover(int32_t delta, bool wrap) {
    if (itemcount <= 0) return;
    // With nothing under the pointer a cursor list moves on from its cursor,
    // so the first Down goes to the row after the highlighted one.
    const int32_t from = hoverindex >= 0 ? hoverindex : (liststyle != tstyle::plain ? cursorindex : -1);
    int32_t h = from < 0 ? (delta > 0 ? 0 : itemcount - 1) : from + delta;
    if (wrap) {
        if (h >= itemcount) h = 0;
        if (h < 0) h = itemcount - 1;
    }
    hoverindex = std::clamp(h, 0, itemcount - 1);
}

// An empty list ignores every key. Space and Enter choose the hovered row, and only Space also
// selects it. Page keys first jump to the page's edge row and scroll a page only when the hover is
// already there. Shift moves hover without moving the selection, and non-plain lists choose on
// every move so their owner follows the cursor.
void tbasicmenu::keyinput(int32_t code) {
    const int32_t k = keyof(code);
    const bool shift = (code & keycode::shiftbit) != 0;
    const bool modified = (code & (keycode::ctrlbit | keycode::altbit)) != 0;
    if (itemcount <= 0) return;
    if (k == ' ' || k == keycode::enter) {
        choose(k == ' ', false);
        return;
    }
    const int32_t rpp = rowsperpage();
    const int32_t lastvisible = std::min(scrollpos + rpp - 1, itemcount - 1);
    bool moved = true;
    switch (k) {
    case keycode::down:
    case keycode::right:
    case keycode::tab: movehover(1, true); break;
    case keycode::up:
    case keycode::left: movehover(-1, true); break;
    case keycode::home: hoverindex = 0; break;
    case keycode::end: hoverindex = itemcount - 1; break;
    case keycode::pageup:
        if (hoverindex != scrollpos) {
            hoverindex = scrollpos;
        } else {
            scrollto(scrollpos - rpp);
            hoverindex = scrollpos;
        }
        break;
    case keycode::pagedown:
        if (hoverindex != lastvisible) {
            hoverindex = lastvisible;
        } else {
            scrollto(scrollpos + rpp);
            hoverindex = std::min(scrollpos + rpp - 1, itemcount - 1);
        }
        break;
    default:
        moved = false;
        // A printable key without Ctrl or Alt jumps to the next row whose shown caption starts
        // with it, selects it and chooses it, in non-plain lists only.
        if (liststyle != tstyle::plain && k >= 33 && k <= 255 && !modified) {
            const int32_t found = findprefix(std::string(1, static_cast<char>(k)));
            if (found >= 0) {
                hoverindex = found;
                select(found, 1);
                showhover();
                choose(false, false);
            }
        }
        return;
    }
    if (!moved) return;
    showhover();
    if (!shift) select(hoverindex, 1);
    if (liststyle != tstyle::plain) choose(false, false);
}

// Without a bar both arrow trackers are reset, so no arrow stays held. A press on the bar records
// which part was hit, together with the thumb top and scroll it started from, and schedules the
// first arrow repeat.
void tbasicmenu::barinput(const tinput& event) {
    const tscrollgeometry g = bar();
    if (!g.needed) {
        startarrow.reset(*this);
        endarrow.reset(*this);
        return;
    }
    const tpoint at = event.at;
    if (event.kind == tinputkind::press && barpart == tbarpart::none && event.over && barrect().contains(at.x, at.y)) {
        if (g.startarrow.contains(at.x, at.y)) barpart = tbarpart::startarrow;
        else if (g.endarrow.contains(at.x, at.y)) barpart = tbarpart::endarrow;
        else if (g.thumb.contains(at.x, at.y)) barpart = tbarpart::thumb;
        else barpart = tbarpart::track;
        pressthumb = g.thumb.top;
        pressscroll = scrollpos;
        nextarrowstep = msclock() + arrowrepeatdelay;
        arrowrepeated = false;
    }
    // A click steps one row; an arrow held long enough has stepped already.
    const bool repeated = arrowrepeated;
    if (startarrow.update(*this, event, g.startarrow) && !repeated) scrollto(scrollpos - 1);
    if (endarrow.update(*this, event, g.endarrow) && !repeated) scrollto(scrollpos + 1);
    if (thumbdrag.track(event, g.thumb) == tdrag::tstep::moved) {
        // The thumb follows the pointer from where it was pressed, and the thumb position is
        // mapped back to a scroll position.
        scrollto(scrollpositionfor(g, pressthumb + thumbdrag.offset(event).y, true));
        boost();
    }
}

// A press off the bar sets hover to the row under it and records scroll and hover, so a click can
// be replayed on release. A left press in a plain list also selects that row.
void tbasicmenu::pointerinput(const tinput& event) {
    const tpoint at = event.at;
    const bool over = event.over;
    const trect b = barrect();
    const bool onbar = over && !b.isempty() && b.contains(at.x, at.y);
    const int32_t under = over && !onbar ? itemat(at.x, at.y) : -1;
    barhot = onbar;

    if (event.kind == tinputkind::press) {
        barpart = tbarpart::none;
        pressinlist = false;
        if (!onbar) hoverindex = under;
        pressscroll = scrollpos;
        presshover = hoverindex;
        if (over && !onbar) {
            pressinlist = true;
            if (event.button == 1 && liststyle == tstyle::plain && hoverindex >= 0) select(hoverindex, 1);
        }
    }
    barinput(event);
    const int32_t bw = borderwidth();
    const trect listarea{bw, bw, b.isempty() ? width() - 1 - bw : b.left - 1, height() - 1 - bw};
    const bool clicked = rows.update(*this, event, listarea);
    if (event.kind == tinputkind::drag && event.button == 1) {
        // Dragging the list moves it with the pointer, a row per row height.
        if (pressinlist && event.dragstarted && event.dragvertical) {
            // Rows move with the pointer by whole row heights from the press: with 22-pixel rows,
            // dragging up 50 pixels gives -50/22 = -2, so the list scrolls down 2 rows.
            scrollto(pressscroll - (at.y - event.pressedat.y) / rowheight());
            boost();
        }
        return;
    }
    // The release clears the press state first. A track click without a drag pages toward the
    // press point. A drag of the thumb or of the list ends in a flick. A plain click restores the
    // press-time scroll and chooses the row under the release, or else the one pressed.
    if (event.kind == tinputkind::release && event.button != 0) {
        const tbarpart part = barpart;
        const bool inlist = pressinlist;
        barpart = tbarpart::none;
        pressinlist = false;
        if (event.button != 1) return;
        if (part == tbarpart::track && !event.dragstarted) {
            const tscrollgeometry g = bar();
            scrollto(scrollpos + (event.pressedat.y < g.thumb.top ? -rowsperpage() : rowsperpage()));
        } else if (part == tbarpart::thumb && event.dragstarted) {
            startflick(3000, true, true);
        } else if (inlist && event.dragstarted) {
            startflick(3000, true, false);
        } else if (inlist && clicked) {
            scrollto(pressscroll);
            hoverindex = under >= 0 ? under : presshover;
            choose(false, event.doubleclick);
        }
        return;
    }
    // While the right button is held the row under the press keeps its
    // highlight for the menu it opens.
    const bool rightheld = event.button == 3 && (event.kind == tinputkind::press || event.kind == tinputkind::drag);
    // Otherwise hover simply follows the pointer and is -1 off the rows.
    if (!rightheld) hoverindex = under;
}

// ---- choosing -----------------------------------------------------------------------

bool tbasicmenu::choose(bool space, bool twice) {
    tmenuitem it;
    const int32_t index = hoverindex;
    if (!item(index, it) || !it.enabled || it.heading) return true;
    // A range list's owner sets its selection (a Ctrl+click may empty it).
    if (liststyle == tstyle::plain || space || (selectedcount <= 0 && liststyle != tstyle::range)) select(index, 1);
    resultcode = it.code;
    resultcommand = it.command;
    resultvalue = it.value;
    chosenindex = index;
    tbasicsystem* s = system();
    s->beginbusy();
    bool stillhere = callhook(*this, onchoose, *this);
    if (twice && stillhere) stillhere = callhook(*this, ondoublechoose, *this);
    if (stillhere && closeonchoose) {
        tbasiccontrol* w = windowof();
        if (w != nullptr && w != this && w->layer() >= layerwindow) {
            w->resultcode = 1;
            w->setvisible(false);
        }
    }
    s->endbusy();
    return stillhere;
}

// ---- timer work -------------------------------------------------------------------

bool tbasicmenu::flashingshown() const {
    const int32_t last = std::min(scrollpos + rowsperpage(), itemcount);
    tmenuitem it;
    for (int32_t i = scrollpos; i < last; ++i) {
        if (item(i, it) && it.flashing) return true;
    }
    return false;
}

// Steps only while the arrow pressed first is still held and the press lasts. The first step comes
// after arrowrepeatdelay, later ones at an interval that depends on how long the press has lasted.
// arrowrepeated keeps the release from adding a click's step.
void tbasicmenu::repeatarrow() {
    const bool start = barpart == tbarpart::startarrow && startarrow.held;
    const bool end = barpart == tbarpart::endarrow && endarrow.held;
    if (!(start || end) || !pressheld()) return;
    const int64_t now = msclock();
    if (now < nextarrowstep) return;
    scrollto(scrollpos + (start ? -1 : 1));
    arrowrepeated = true;
    nextarrowstep = now + arrowrepeatinterval(pressheldfor());
    boost();
}

void tbasicmenu::timerwork() {
    if (system() == nullptr) return;
    // Rows reloaded under a gesture would move under the pointer.
    if (!settingsname.empty() && seengeneration != settingsgeneration() && !applyingsettings() && !pointerbusy()) {
        seengeneration = settingsgeneration();
        loadselection();
    }
    if (seenblink != tbasicsystem::blinkphase()) {
        seenblink = tbasicsystem::blinkphase();
        if (flashingshown()) requestpaint();
    }
    repeatarrow();
    if (flickspeed != 0) {
        // The flick runs in pixels so that slow flicks still creep; the
        // list shows whole rows.
        const int32_t rowh = rowheight();
        // The flick is tracked in pixels, with a step of 30% of a row and at least 1 pixel.
        const int32_t unit = std::max(1, rowh * 3 / 10);
        int32_t direction = 0;
        int32_t next = 0;
        if (flickstep(scrollpos * rowh + flickremainder, unit, direction, next)) {
            // This is floor division for negative pixels: with 22-pixel rows, -5 gives row -1 and
            // a remainder of 17, and 50 gives row 2 and a remainder of 6.
            int32_t position = next / rowh;
            if (next < 0 && next % rowh != 0) --position;
            flickremainder = next - position * rowh;
            scrollto(position);
            // When the clamp in scrollto moved the row, for instance -1 becoming 0, the leftover
            // pixels are dropped so the flick does not creep past the end.
            if (scrollpos != position) flickremainder = 0;
        }
        stopflickat(scrollpos, direction, maxscroll(), 0);
        if (flickspeed != 0) boost();
    }
}

// ---- paint -------------------------------------------------------------------------

void tbasicmenu::paint() {
    tbasiccontrol::paint();
    const tpaintinfo pi = paintinfo();
    if (pi.colours == nullptr || pi.font == nullptr) return;
    const tvirtualinfo& set = *pi.colours;
    const tvirtualinfo& title = titleset();
    const int32_t z = zoom();
    const int32_t rowh = rowheight();
    const int32_t rpp = rowsperpage();
    const trect b = barrect();
    const int32_t bw = pi.borderwidth;
    const int32_t listright = b.isempty() ? pi.width - 1 - bw : b.left - 1;
    const bool enhanced = guisettings().enhanced;
    const std::string effect = enhanced ? guisettings().shading : std::string();
    const int32_t iconcolumn = z * widesticon;
    const int32_t columnleft = bw + (iconcolumn >= 1 ? 5 * z : 0);
    const int32_t captionx = captionleft();
    const bool blink = tbasicsystem::blinkphase();

    int32_t stripe = 0;
    tmenuitem it;
    for (int32_t r = 0; r < rpp; ++r) {
        const int32_t i = scrollpos + r;
        if (i >= itemcount) break;
        item(i, it);
        const int32_t top = bw + r * rowh;
        const trect row{bw, top, listright, top + rowh - 1};
        const tfont* font = pi.font;
        int32_t fontheight = set.fontheight;
        uint32_t ink = pi.text;
        uint32_t rowback = pi.background;
        if (it.heading) {
            rowback = title.background;
            fillrect(row, title.background);
            outline(row, title.border);
            font = &title.boldfont;
            fontheight = title.boldheight;
            ink = title.text;
            stripe = 0;
        } else {
            const bool inselection = isselected(i);
            const bool highlighted =
                it.enabled && (liststyle == tstyle::plain ? i == hoverindex : inselection);
            if (highlighted) {
                const tstatecolours sc = statecolours(pi, true, false, false, false);
                fillrect(row, sc.background, false, effect);
                ink = sc.text;
                rowback = sc.background;
            } else if ((striped && stripe % 2 == 1) || (liststyle == tstyle::cursor && i == hoverindex)) {
                rowback = shade(pi.background, 10);
                fillrect(row, rowback);
            }
            if (!it.enabled) {
                outline(row, set.disable);
                ink = set.textdisable;
            }
            if (it.flashing && blink) outline(row, pi.hover);
            ++stripe;
        }
        int32_t iw = 0;
        int32_t ih = 0;
        if (it.icon != 0 && iconsize(it.icon, iw, ih)) {
            const int32_t w = z * iw;
            const int32_t h = z * ih;
            // Icons are placed within the icon column shifted by the item's indent: iconalign 0
            // puts them at the left, 2 at the right, and any other value centres them.
            const int32_t left = columnleft + z * it.indent;
            int32_t x = left + (iconcolumn - w) / 2;
            if (iconalign == 0) x = left;
            if (iconalign == 2) x = left + iconcolumn - w;
            const int32_t y = top + (rowh - h) / 2;
            // A set value tints the icon with its low 24 bits; otherwise the icon takes the row's
            // ink.
            const uint32_t tint = it.value != menunovalue ? static_cast<uint32_t>(it.value) & 0xFFFFFFu : ink;
            drawicon(trect{x, y, x + w - 1, y + h - 1}, it.icon, tint, !it.enabled);
        }
        const int32_t texty = top + (rowh - fontheight) / 2;
        int32_t textright = listright - rightpadding;
        // Picked items are no run: they show no ends.
        if (liststyle == tstyle::range && showrangemarks && selectedcount > 0 && picks.empty() &&
            (i == range1() || i == range2())) {
            const int32_t mark = 20 * z;
            const int32_t y = top + (rowh - mark) / 2;
            drawicon(trect{textright - mark + 1, y, textright, y + mark - 1}, i == range1() ? iconup : icondown, ink);
            // The text's right edge moves left past the mark and a 5-unit gap, so the shortcut and
            // caption stay clear of it.
            textright -= mark + 5 * z;
        }
        const std::string keyname = it.heading ? "" : shortcutname(it.shortcut);
        if (!keyname.empty()) {
            const int32_t w = textwidth(*font, keyname);
            // The shortcut is right-aligned at the current text edge, and the caption is then
            // clipped 10 units before it.
            drawtext(row, textright - w + 1, texty, *font, pi.feather, keyname, ink);
            textright -= w + 10 * z;
        }
        // A tab splits a caption into a label and its value, as in the status
        // window's "File<tab>name" lines; the value starts at a common stop.
        const trect textclip{row.left, row.top, std::max(textright, row.left), row.bottom};
        const std::string caption = displaycaption(i, it);
        const size_t tab = caption.find('\t');
        if (tab == std::string::npos) {
            drawtext(textclip, captionx, texty, *font, pi.feather, caption, ink);
        } else {
            const std::string labeltext = caption.substr(0, tab);
            // The value column starts at 90 units, or 10 units past the label when the label is
            // wider: a 120-pixel label at zoom 1 puts the value 130 pixels after the caption's
            // start.
            const int32_t stop = std::max(90 * z, textwidth(*font, labeltext) + 10 * z);
            const std::string valuetext = caption.substr(tab + 1);
            if (it.style >= 1 && !it.heading) {
                // Label and value: the value stands out, in bold and in a
                // colour kept readable on the row whatever the scheme.
                drawtext(textclip, captionx, texty, *font, pi.feather, labeltext, ink);
                drawtext(textclip, captionx + stop, texty, set.boldfont, pi.feather, valuetext,
                         contrasting(ink, rowback));
            } else {
                drawtext(textclip, captionx, texty, *font, pi.feather, labeltext, ink);
                drawtext(textclip, captionx + stop, texty, *font, pi.feather, valuetext, ink);
            }
        }
        // The separator is drawn along the bottom pixel row of the item it follows.
        if (it.separator) hline(row.left, row.right, row.bottom, pi.border);
    }

    // The bar is drawn last, over the rows' right edge: a shaded track, arrows coloured by hover
    // and press, and a thumb that lights up while the pointer is over the bar.
    if (!b.isempty()) {
        const tscrollgeometry g = bar();
        fillrect(b, pi.background);
        fillandoutline(g.track, shade(pi.background, -10), pi.border);
        const uint32_t arrowink = pi.text;
        if (!g.startarrow.isempty()) {
            const tstatecolours sc = statecolours(pi, startarrow.hovered, startarrow.held, false, false);
            fillrect(g.startarrow, sc.background);
            drawicon(g.startarrow, iconup, startarrow.hovered ? sc.text : arrowink);
        }
        if (!g.endarrow.isempty()) {
            const tstatecolours sc = statecolours(pi, endarrow.hovered, endarrow.held, false, false);
            fillrect(g.endarrow, sc.background);
            drawicon(g.endarrow, icondown, endarrow.hovered ? sc.text : arrowink);
        }
        if (!g.thumb.isempty()) {
            fillandoutline(g.thumb, barhot ? pi.hover : shade(pi.background, -30), pi.border, true);
        }
    }
}
