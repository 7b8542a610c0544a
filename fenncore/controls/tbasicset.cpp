// Section index:
//   creation and factory
//   items and value
//   geometry (height, grid)
//   timer work (follow settings, change reports, layout)
//   paint
//   input

#include "fenncore/controls/tbasicset.h"

#include "fenncore/files/settingsstores.h"
#include "fenncore/imaging/tfont.h"
#include "fenncore/system/keycodes.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>

namespace {

// Implements an option set: a caption line above a grid of toggle buttons, each item one bit of a
// 32-bit value. Items may carry a flag-setting key that supplies their state. With follow on,
// timerwork re-reads those flags when the settings generation moves. Setters only bump changecount
// and lookcount, and timerwork turns them into relayout, repaint and the changed report on the
// next timer step. input handles only the pointer, flipping a clicked item's bit on release.
bool validindex(int32_t index) { return index >= 0 && index < tbasicset::maxitems; }

// Callers check validindex first, since a shift by 32 or by a negative count is undefined.
uint32_t bitof(int32_t index) { return uint32_t{1} << index; }

} // namespace

// ---- creation and factory -------------------------------------------------------------

tbasicset::tbasicset(tbasiccontrol* owner) : tbasicset(owner, true) {}

// The height is sized from the rows straight away, and setready is left to the caller when ready
// is false.
tbasicset::tbasicset(tbasiccontrol* owner, bool ready) : tbasiccontrol(owner, false) {
    standardcolours = true;
    setmargin(1);
    seengeneration = settingsgeneration();
    if (!failed()) {
        setheight(heightfor(width()));
        if (ready) setready();
    }
}

// Frees the control and returns nullptr on failure. Because bits start at 0, setoptions(0) records
// no change here.
tbasicset* tbasiccontrol::addoptions(const std::string& caption, const std::string& helptext) {
    auto* made = new tbasicset(this);
    if (made->failed()) {
        delete made;
        return nullptr;
    }
    made->setcaption(caption);
    made->help = helptext;
    made->setoptions(0);
    return made;
}

// ---- items and value ------------------------------------------------------------------

void tbasicset::setitem(int32_t index, const std::string& caption, const std::string& key, bool state,
                        const std::string& helptext, const std::string& name) {
    // Indexes outside 0..31 are ignored.
    if (!validindex(index)) return;
    titem& item = items[static_cast<size_t>(index)];
    // Only caption or help changes need a repaint, since key and name are not drawn.
    if (item.caption != caption || item.help != helptext) ++lookcount;
    item.caption = caption;
    item.key = key;
    item.help = helptext;
    item.name = name;
    // With a key, the stored flag decides the state, and the passed state is the fallback.
    if (!key.empty()) state = sysvars()->getbdef(key, state);
    // setitemstate records a change only when the bit really flips.
    setitemstate(index, state);
    // Recounted, so a cleared caption drops the item from the grid.
    count = static_cast<int32_t>(std::count_if(items.begin(), items.end(), [](const titem& i) { return !i.caption.empty(); }));
}

bool tbasicset::itemstate(int32_t index) const { return validindex(index) && (bits & bitof(index)) != 0; }

void tbasicset::setitemstate(int32_t index, bool state) {
    if (!validindex(index)) return;
    // Example: with bits 0b0101, turning index 1 on gives 0b0111, and turning index 2 off gives
    // 0b0001.
    setoptions(state ? bits | bitof(index) : bits & ~bitof(index));
}

void tbasicset::setoptions(uint32_t value) {
    // Equal values are ignored, so no change is reported; otherwise the report waits for
    // timerwork.
    if (value == bits) return;
    bits = value;
    ++changecount;
    ++lookcount;
    requestpaint();
}

void tbasicset::setcolumns(int32_t n) {
    // Clamped to 0..100; 0 puts every item on one row.
    n = std::clamp(n, 0, 100);
    if (n == cols) return;
    cols = n;
    ++lookcount;
}

std::string tbasicset::itemcaption(int32_t index) const {
    return validindex(index) ? items[static_cast<size_t>(index)].caption : std::string();
}

std::string tbasicset::itemname(int32_t index) const {
    return validindex(index) ? items[static_cast<size_t>(index)].name : std::string();
}

std::string tbasicset::itemkey(int32_t index) const {
    return validindex(index) ? items[static_cast<size_t>(index)].key : std::string();
}

std::string tbasicset::itemhelp(int32_t index) const {
    return validindex(index) ? items[static_cast<size_t>(index)].help : std::string();
}

// ---- geometry -------------------------------------------------------------------------

int32_t tbasicset::rows() const { return cols == 0 ? 1 : (count + cols - 1) / cols; }

int32_t tbasicset::heightfor(int32_t) const {
    return std::max(2 * std::max(borderwidth(), 1) + (rows() + 1) * settingsrowheight(), minheight * zoom());
}

trect tbasicset::itemrect(int32_t index) const {
    // Slots without a caption get an empty rect, which lets itemat and input skip them.
    if (!validindex(index) || items[static_cast<size_t>(index)].caption.empty()) return trect{};
    // The item's place in the grid counts only the items with a caption.
    int32_t place = 0;
    for (int32_t i = 0; i < index; ++i) {
        if (!items[static_cast<size_t>(i)].caption.empty()) ++place;
    }
    const int32_t z = zoom();
    const int32_t r = settingsrowheight();
    const int32_t bw = borderwidth();
    const trect local = localrect();
    const trect inner{bw, bw, local.right - bw, local.bottom - bw};
    // perrow falls back to count when cols is 0, and to 1 when there are no items.
    const int32_t perrow = std::max(cols == 0 ? count : cols, 1);
    // Here the gaps scale with zoom: there are perrow + 1 gaps of 2z. Example: an inner width of
    // 300, z 1 and 3 per row give (300 - 8) / 3 = 97. The boxes then start at inner.left plus 2,
    // 101 and 200.
    const int32_t w = std::max((inner.width() - (perrow + 1) * 2 * z) / perrow, 1);
    // Rows stack up from the bottom border, which leaves the top row of the control for the
    // caption.
    const int32_t rowtop = inner.bottom + z - rows() * r - 1 + (place / perrow) * r;
    const int32_t x = inner.left + 2 * z + (place % perrow) * (w + 2 * z);
    return trect{x, rowtop + z, x + w - 1, rowtop + r - 1 - 2 * z};
}

int32_t tbasicset::itemat(int32_t x, int32_t y) const {
    for (int32_t i = 0; i < maxitems; ++i) {
        if (itemrect(i).contains(x, y)) return i;
    }
    return -1;
}

// ---- timer work -----------------------------------------------------------------------

void tbasicset::timerwork() {
    tbasicsystem* s = system();
    if (s == nullptr) return;
    // Held items block the reload, so a press in progress is not overridden.
    if (follow && seengeneration != settingsgeneration() && !applyingsettings() && pressed < 0) {
        seengeneration = settingsgeneration();
        for (int32_t i = 0; i < maxitems; ++i) {
            // Taken as a copy, because setitem overwrites this very item from its arguments.
            const titem item = items[static_cast<size_t>(i)];
            if (!item.key.empty() && !item.caption.empty()) {
                // The current state is passed as the fallback, so an item whose flag is unset
                // keeps its state.
                setitem(i, item.caption, item.key, itemstate(i), item.help, item.name);
            }
        }
    }
    // Count or column changes alter the height and need a relayout; look-only changes just
    // repaint.
    if (count != seencount || cols != seencols) {
        seencount = count;
        seencols = cols;
        seenlook = lookcount;
        // The height follows the rows, so the container has to flow again.
        if (heightfor(width()) != height()) requestparentlayout();
        requestupdate(true, true, width());
    } else if (lookcount != seenlook) {
        seenlook = lookcount;
        requestpaint();
    }
    // The value change is reported here, one timer step after the setter ran.
    if (changecount != seenchanges) {
        seenchanges = changecount;
        changed();
    }
}

// ---- paint ----------------------------------------------------------------------------

void tbasicset::paint() {
    const tpaintinfo pi = barpaintinfo();
    const int32_t z = zoom();
    const std::string effect = guisettings().shaderound ? "g50" : "g-50";
    const tvirtualinfo& set = colourset();
    const tfont& font = bold ? set.boldfont : set.font;
    const int32_t r = settingsrowheight();
    if (pi.rounded && parent() != nullptr && layer() == 0) fillrect(pi.local, parent()->paintinfo().background);
    fillrect(pi.local, pi.background, pi.rounded, effect, pi.barbackground);
    // The caption has no icon here, and its left offset scales with zoom.
    drawtext(pi.inner, pi.inner.left + 5 * z, pi.inner.top + (r - pi.lineheight) / 2, font, pi.feather, caption(), pi.text);
    for (int32_t i = 0; i < maxitems; ++i) {
        const titem& item = items[static_cast<size_t>(i)];
        if (item.caption.empty()) continue;
        const trect box = itemrect(i);
        const bool on = itemstate(i);
        // Set items are drawn inverted: a text-colour fill with a background-colour label.
        if (on) {
            fillrect(box, pi.text, pi.rounded, effect, pi.accent);
        } else {
            fillrect(box, pi.background, pi.rounded, effect, pi.barbackground);
            outline(box, shade(pi.background, -20), pi.rounded);
        }
        // A held item gets an accent outline only while the pointer is still over it.
        if (pressed == i && presses[static_cast<size_t>(i)].hovered) outline(box, pi.accent, pi.rounded);
        const std::string label = " " + item.caption + " ";
        const int32_t tx = box.left + (box.width() - textwidth(font, label)) / 2;
        drawtext(box, tx, box.top + (box.height() - pi.lineheight) / 2, font, pi.feather, label,
                 on ? pi.background : pi.text);
    }
    if (pi.borderwidth > 0) band(pi.local, pi.border, pi.rounded, pi.borderwidth, shade(pi.background, -20));
}

// ---- input ----------------------------------------------------------------------------

bool tbasicset::input() {
    tbasicsystem* s = system();
    if (s == nullptr) return false;
    // Key and wheel steps are left alone; pointer handling runs only when neither is present.
    if (s->keycodenow() == keycode::none && s->wheelnow() == 0) {
        int32_t clicked = -1;
        for (int32_t i = 0; i < maxitems; ++i) {
            tpress& press = presses[static_cast<size_t>(i)];
            const trect box = itemrect(i);
            if (box.isempty()) {
                press.reset(*this);
            } else if (press.update(*this, box)) {
                clicked = i;
            }
        }
        if (s->pressing()) {
            pressed = -1;
            for (int32_t i = 0; i < maxitems; ++i) {
                if (presses[static_cast<size_t>(i)].held) pressed = i;
            }
            requestpaint();
        } else if (!s->leftheld()) {
            if (pressed >= 0) {
                pressed = -1;
                requestpaint();
            }
            // A completed click flips that item's bit, and the report follows on the timer step.
            if (clicked >= 0) setitemstate(clicked, !itemstate(clicked));
            const trect at = pointerat();
            const int32_t under = pointerover() ? itemat(at.left, at.top) : -1;
            const std::string tip = under >= 0 ? itemhelp(under) : std::string();
            if (tip != hoverhelp) hoverhelp = tip;
        }
    }
    if (oninput) {
        try {
            oninput(*s);
        } catch (...) {
        }
    }
    // Always returns false, so this control never claims input.
    return false;
}
