// Section index:
//   creation and factory
//   items and choice
//   geometry (height, grid)
//   timer work (follow settings, change reports, layout)
//   paint
//   input

#include "fenncore/controls/tbasicsel.h"

#include "fenncore/files/settingsstores.h"
#include "fenncore/imaging/tfont.h"
#include "fenncore/system/keycodes.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>

namespace {

// Implements a single-choice selector: a caption line above a grid of item buttons, one of which
// is chosen. Items sit in a fixed array where an empty caption marks a free slot. An item's grid
// place counts only the captioned slots before it. Setters only bump counters (changecount,
// lookcount). On each timer step timerwork compares them with their seen copies to relayout,
// repaint and call changed, so reports arrive one step later unless immediate is set. With follow
// on, timerwork also re-reads the choice from the settings key when the settings generation moves.
bool validindex(int32_t index) { return index >= 0 && index < tbasicsel::maxitems; }

// Compares ASCII letters without regard to case, and other bytes exactly; strings of different
// length never match.
bool sameignoringcase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

} // namespace

// ---- creation and factory -------------------------------------------------------------

tbasicsel::tbasicsel(tbasiccontrol* owner) : tbasicsel(owner, true) {}

// The height is set from the row count straight away. With ready false, calling setready is left
// to the caller.
tbasicsel::tbasicsel(tbasiccontrol* owner, bool ready) : tbasiccontrol(owner, false) {
    standardcolours = true;
    setmargin(1);
    // Starting from the current generation means timerwork reloads only after a later settings
    // change.
    seengeneration = settingsgeneration();
    if (!failed()) {
        setheight(heightfor(width()));
        if (ready) setready();
    }
}

// Frees the control and returns nullptr when construction failed. The key lookup runs before any
// item is added, so it finds nothing to match; reloadchoice or a later setchoicefromkey repeats it
// once items exist.
tbasicsel* tbasiccontrol::addchoice(const std::string& caption, const std::string& helptext, const std::string& key) {
    auto* made = new tbasicsel(this);
    if (made->failed()) {
        delete made;
        return nullptr;
    }
    made->setcaption(caption);
    made->help = helptext;
    made->setchoicefromkey(key, 0);
    return made;
}

// ---- items and choice -----------------------------------------------------------------

bool tbasicsel::addchoiceitem(const std::string& caption, const std::string& value, const std::string& helptext) {
    // Fills the first slot with an empty caption, so freed slots are reused before later ones, and
    // returns false when every slot is taken. Passing an empty caption leaves the slot free.
    for (titem& item : items) {
        if (!item.caption.empty()) continue;
        item = titem{caption, value, helptext};
        // count is recounted rather than incremented, so it stays right when the array has gaps.
        count = static_cast<int32_t>(
            std::count_if(items.begin(), items.end(), [](const titem& i) { return !i.caption.empty(); }));
        // lookcount makes timerwork repaint; the count change itself is what triggers the
        // relayout.
        ++lookcount;
        return true;
    }
    return false;
}

// Highest captioned slot, or -1 when there is none; with gaps this can be larger than count - 1.
int32_t tbasicsel::lastindex() const {
    for (int32_t i = maxitems - 1; i >= 0; --i) {
        if (!items[static_cast<size_t>(i)].caption.empty()) return i;
    }
    return -1;
}

void tbasicsel::choose(int32_t index) {
    // Clamps into 0..lastindex, so with no items every index becomes 0. Example: with slots 0..3
    // filled, choose(7) picks 3 and choose(-2) picks 0.
    index = std::clamp(index, 0, std::max(lastindex(), 0));
    if (index == chosen) return;
    chosen = index;
    // changed is not called here; timerwork reports the bump on its next step.
    ++changecount;
    requestpaint();
}

void tbasicsel::setchoice(int32_t index) { choose(index); }

void tbasicsel::setchoicefromkey(const std::string& key, int32_t columns) {
    keyname = key;
    setcolumns(columns);
    // Without a key, with an unset setting, or with no matching value, the current choice is kept.
    int32_t index = chosen;
    if (!key.empty() && sysvars()->has(key)) {
        const std::string text = sysvars()->gets(key);
        // The scan stops at the first empty caption, so items after a gap are never matched.
        for (int32_t i = 0; i < maxitems && !items[static_cast<size_t>(i)].caption.empty(); ++i) {
            if (sameignoringcase(items[static_cast<size_t>(i)].value, text)) {
                index = i;
                break;
            }
        }
    }
    choose(index);
}

// Repeats the key lookup with the stored key and column count, as timerwork does when following
// settings.
void tbasicsel::reloadchoice() { setchoicefromkey(keyname, cols); }

void tbasicsel::seticon(int32_t index) {
    if (index == iconindex) return;
    iconindex = index;
    requestpaint();
}

void tbasicsel::setcolumns(int32_t n) {
    // Clamped to 0..100, where 0 means a single row holding every item.
    n = std::clamp(n, 0, 100);
    if (n == cols) return;
    cols = n;
    ++lookcount;
}

bool tbasicsel::choiceitem(int32_t index, std::string& caption, std::string& value) const {
    // Outputs are cleared first, so a false return always leaves them empty.
    caption.clear();
    value.clear();
    if (!validindex(index) || items[static_cast<size_t>(index)].caption.empty()) return false;
    caption = items[static_cast<size_t>(index)].caption;
    value = items[static_cast<size_t>(index)].value;
    return true;
}

std::string tbasicsel::itemhelp(int32_t index) const {
    return validindex(index) ? items[static_cast<size_t>(index)].help : std::string();
}

// ---- geometry -------------------------------------------------------------------------

int32_t tbasicsel::rows() const { return cols == 0 ? 1 : (count + cols - 1) / cols; }

int32_t tbasicsel::heightfor(int32_t) const {
    // One row for the caption plus the grid rows, inside a border of at least one pixel on each
    // side, and never below minheight scaled by zoom. Example: border 1, row height 20, and 5
    // items in 2 columns give 3 rows, so the height is 2 + 4 * 20 = 82. The width argument is
    // unused.
    return std::max(2 * std::max(borderwidth(), 1) + (rows() + 1) * settingsrowheight(), minheight * zoom());
}

trect tbasicsel::itemrect(int32_t index) const {
    if (!validindex(index) || items[static_cast<size_t>(index)].caption.empty()) return trect{};
    // place is the rank among captioned slots, so gaps in the array leave no hole in the grid.
    int32_t place = 0;
    for (int32_t i = 0; i < index; ++i) {
        if (!items[static_cast<size_t>(i)].caption.empty()) ++place;
    }
    const int32_t z = zoom();
    const int32_t r = settingsrowheight();
    const int32_t bw = borderwidth();
    const trect local = localrect();
    const trect inner{bw, bw, local.right - bw, local.bottom - bw};
    // With no column count all items share one row; the max with 1 avoids dividing by zero when
    // count is 0.
    const int32_t perrow = std::max(cols == 0 ? count : cols, 1);
    // Splits the inner width into perrow boxes with 2-pixel gaps. Example: an inner width of 300
    // and 3 per row give (300 - 6 - 2) / 3 = 97.
    const int32_t w = std::max((inner.width() - 2 * perrow - 2) / perrow, 1);
    // The grid is anchored to the bottom edge, rows() row heights above inner.bottom, which leaves
    // the top row for the caption.
    const int32_t rowtop = inner.bottom + z - rows() * r - 1 + (place / perrow) * r;
    const int32_t x = inner.left + 2 + (place % perrow) * (w + 2);
    // Within its row, the box is inset by z at the top and by 2z at the bottom.
    return trect{x, rowtop + z, x + w - 1, rowtop + r - 1 - 2 * z};
}

// Returns the lowest index whose box contains the point, or -1.
int32_t tbasicsel::itemat(int32_t x, int32_t y) const {
    for (int32_t i = 0; i < maxitems; ++i) {
        if (itemrect(i).contains(x, y)) return i;
    }
    return -1;
}

// ---- timer work -----------------------------------------------------------------------

void tbasicsel::timerwork() {
    tbasicsystem* s = system();
    if (s == nullptr) return;
    // The reload waits while settings are being applied and while an item is held, so a press in
    // progress is not overridden.
    if (follow && seengeneration != settingsgeneration() && !applyingsettings() && pressed < 0) {
        seengeneration = settingsgeneration();
        reloadchoice();
    }
    // Count or column changes reset all three seen copies, seenlook included, so the look change
    // that came with them is not painted a second time.
    if (count != seencount || cols != seencols) {
        seencount = count;
        seencols = cols;
        seenlook = lookcount;
        // The height follows the rows, so the container has to flow again.
        if (heightfor(width()) != height()) requestparentlayout();
        requestupdate(true, true, width());
    } else if (lookcount != seenlook) {
        // Only the look moved, which needs just a repaint.
        seenlook = lookcount;
        requestpaint();
    }
    // Reporting here keeps changed and the owner's hooks out of the setters.
    if (changecount != seenchanges) {
        seenchanges = changecount;
        changed();
    }
}

// ---- paint ----------------------------------------------------------------------------

void tbasicsel::paint() {
    const tpaintinfo pi = barpaintinfo();
    const int32_t z = zoom();
    // The shade effect passed to fillrect flips sign with the round-shading setting.
    const std::string effect = guisettings().shaderound ? "g50" : "g-50";
    const tvirtualinfo& set = colourset();
    const tfont& font = bold ? set.boldfont : set.font;
    const int32_t r = settingsrowheight();
    // Rounded corners would leave the control's corners unpainted, so on the base layer they are
    // first filled with the parent's background.
    if (pi.rounded && parent() != nullptr && layer() == 0) fillrect(pi.local, parent()->paintinfo().background);
    fillrect(pi.local, pi.background, pi.rounded, effect, pi.barbackground);
    int32_t textx = pi.inner.left + 5;
    // A nonzero iconindex draws a square icon, one row high less 2z, before the caption and shifts
    // the caption right by its size plus 4z.
    if (iconindex != 0) {
        const int32_t size = std::max(r - 2 * z, 1);
        const int32_t iy = pi.inner.top + (r - size) / 2;
        drawicon(trect{textx, iy, textx + size - 1, iy + size - 1}, iconindex, pi.text, !pi.enabled);
        textx += size + 4 * z;
    }
    drawtext(pi.inner, textx, pi.inner.top + (r - pi.lineheight) / 2, font, pi.feather, caption(), pi.text);
    for (int32_t i = 0; i < maxitems; ++i) {
        const titem& item = items[static_cast<size_t>(i)];
        if (item.caption.empty()) continue;
        const trect box = itemrect(i);
        const bool on = i == chosen;
        // The chosen item is drawn inverted: filled with the text colour and labelled in the
        // background colour.
        if (on) {
            fillrect(box, pi.text, pi.rounded, effect, pi.accent);
        } else {
            fillrect(box, pi.background, pi.rounded, effect, pi.barbackground);
            outline(box, shade(pi.background, -20), pi.rounded);
        }
        // A held item gets an accent outline only while the pointer is still over it.
        if (pressed == i && presses[static_cast<size_t>(i)].hovered) outline(box, pi.accent, pi.rounded);
        // The label is padded with spaces, then centred horizontally in the box.
        const std::string label = " " + item.caption + " ";
        const int32_t tx = box.left + (box.width() - textwidth(font, label)) / 2;
        drawtext(box, tx, box.top + (box.height() - pi.lineheight) / 2, font, pi.feather, label,
                 on ? pi.background : pi.text);
    }
    if (pi.borderwidth > 0) band(pi.local, pi.border, pi.rounded, pi.borderwidth, shade(pi.background, -20));
}

// ---- input ----------------------------------------------------------------------------

bool tbasicsel::input() {
    tbasicsystem* s = system();
    if (s == nullptr) return false;
    // Slot and serial are kept so that alive can tell whether a callback removed this control from
    // its slot.
    const int32_t keepslot = slot;
    const int32_t keepserial = serial;
    auto alive = [&] { return s->controlat(keepslot) == this && serial == keepserial; };
    bool claimed = false;
    const int32_t code = s->keycodenow();
    const int32_t wheel = s->wheelnow();
    if (wheel != 0) {
        if (enabled()) {
            claimed = true;
            // The wheel moves against its sign, so a positive step picks a lower index, and choose
            // clamps the result. The wheel is claimed only while the control is enabled.
            choose(chosen - wheel);
        }
    } else if (code != keycode::none) {
        // Navigation keys are claimed even while disabled but change the choice only when enabled.
        // Page keys move one item like the arrows, and end goes to the last captioned slot.
        int32_t target = chosen;
        switch (keyof(code)) {
        case keycode::left:
        case keycode::up:
        case keycode::pageup: target = chosen - 1; claimed = true; break;
        case keycode::right:
        case keycode::down:
        case keycode::pagedown: target = chosen + 1; claimed = true; break;
        case keycode::home: target = 0; claimed = true; break;
        case keycode::end: target = lastindex(); claimed = true; break;
        default: break;
        }
        if (claimed && enabled()) choose(target);
    } else {
        int32_t clicked = -1;
        for (int32_t i = 0; i < maxitems; ++i) {
            tpress& press = presses[static_cast<size_t>(i)];
            const trect box = itemrect(i);
            // Slots without a box have their press state reset, so a stale hold cannot fire.
            if (box.isempty()) {
                press.reset(*this);
            } else if (press.update(*this, box)) {
                clicked = i;
            }
        }
        if (s->pressing()) {
            // While a button is down, pressed becomes the highest held index, and the control
            // repaints on every input step to track hover.
            pressed = -1;
            for (int32_t i = 0; i < maxitems; ++i) {
                if (presses[static_cast<size_t>(i)].held) pressed = i;
            }
            requestpaint();
        } else if (!s->leftheld()) {
            // After release the held marker is cleared, and the hover help follows the item under
            // the pointer.
            if (pressed >= 0) {
                pressed = -1;
                requestpaint();
            }
            const trect at = pointerat();
            const int32_t under = pointerover() ? itemat(at.left, at.top) : -1;
            const std::string tip = under >= 0 ? itemhelp(under) : std::string();
            if (tip != hoverhelp) hoverhelp = tip;
            if (clicked >= 0) {
                // repicked records whether the click hit the item already chosen, in which case
                // choose changes nothing.
                repicked = clicked == chosen;
                choose(clicked);
                // Immediate reporting reports a repick too: the owner may
                // act on a second pick of the same item.
                if (immediate) {
                    // Syncing seenchanges first stops timerwork from reporting the same change
                    // again.
                    seenchanges = changecount;
                    changed();
                    // changed or onpick may remove this control. In that case it returns at once,
                    // which also skips oninput.
                    if (!alive()) return claimed;
                }
                if (onpick) {
                    // Exceptions from the hooks are swallowed, so input handling carries on.
                    try {
                        onpick(*this);
                    } catch (...) {
                    }
                    if (!alive()) return claimed;
                }
            }
        }
    }
    if (oninput) {
        try {
            oninput(*s);
        } catch (...) {
        }
    }
    return claimed;
}
