// Section index:
//   creation and items
//   geometry (height, grid)
//   timer work (layout after count or column changes)
//   paint
//   input

#include "fenncore/controls/settings/tbasicgrid.h"
#include "fenncore/imaging/tfont.h"

#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tinput.h"

#include <algorithm>

// ---- creation and items ---------------------------------------------------------------

tbasicgrid::tbasicgrid(tbasiccontrol* owner) : tbasicsetting(owner) {}

const std::string& tbasicgrid::captionof(int32_t index) const {
    // An index out of range gets a reference to a static empty string, so callers treat invalid
    // and captionless slots alike; itemrect relies on this.
    static const std::string none;
    return validindex(index) ? cells[static_cast<size_t>(index)].caption : none;
}

std::string tbasicgrid::itemhelp(int32_t index) const {
    return validindex(index) ? cells[static_cast<size_t>(index)].help : std::string();
}

void tbasicgrid::setcell(int32_t index, const std::string& caption, const std::string& helptext) {
    // The index is used unchecked and must be 0..maxitems-1.
    tcell& cell = cells[static_cast<size_t>(index)];
    // A change to either the caption or the help marks the look. Only a caption change bumps
    // captionchanges, which keys the widest-caption cache.
    if (cell.caption != caption || cell.help != helptext) notelook();
    if (cell.caption != caption) ++captionchanges;
    cell.caption = caption;
    cell.help = helptext;
    // count is recounted over all slots each time, so setting an empty caption removes the item.
    count = static_cast<int32_t>(
        std::count_if(cells.begin(), cells.end(), [](const tcell& c) { return !c.caption.empty(); }));
}

int32_t tbasicgrid::freeslot() const {
    // Returns the lowest captionless slot, so freed slots are reused before later ones.
    for (int32_t i = 0; i < maxitems; ++i) {
        if (cells[static_cast<size_t>(i)].caption.empty()) return i;
    }
    return -1;
}

void tbasicgrid::setcolumns(int32_t n) {
    // n is clamped to 0..100; 0 makes fittedcolumns start from every item.
    n = std::clamp(n, 0, 100);
    if (n == cols) return;
    cols = n;
    notelook();
}

// ---- geometry -------------------------------------------------------------------------

namespace {

// The width of a button of a row of `perrow` within `innerwidth`.
int32_t buttonwidth(int32_t innerwidth, int32_t perrow, int32_t z) {
    // A row has perrow + 1 gaps of 2z, at both ends and between buttons; the rest is shared
    // equally, with at least 1 per button. For example, inner 200, perrow 3 and z 1 give (200 - 8)
    // / 3 = 64.
    return std::max((innerwidth - (perrow + 1) * 2 * z) / perrow, 1);
}

} // namespace

int32_t tbasicgrid::fittedcolumns(int32_t width) const {
    const int32_t wanted = std::max(cols == 0 ? count : cols, 1);
    if (wanted <= 1 || width <= 0) return wanted;
    const int32_t need = widestcaption() + 2 * zoom();
    const int32_t inner = width - 2 * borderwidth();
    int32_t n = wanted;
    while (n > 1 && buttonwidth(inner, n, zoom()) < need) --n;
    return n;
}

int32_t tbasicgrid::widestcaption() const {
    // Measured again only when the captions or the font changed: the grid
    // asks on every item's rectangle.
    const tfont& font = settingfont();
    // The cache key joins the font name, size and style with captionchanges, so a change in any of
    // them triggers a remeasure.
    std::string key = font.name + "|" + std::to_string(font.size) + "|" + std::to_string(font.style) + "|" +
                      std::to_string(captionchanges);
    if (key == widestfor) return widest;
    widestfor = std::move(key);
    widest = 0;
    for (const tcell& cell : cells) {
        // Captions are measured with the spaces paintgrid draws around them.
        if (!cell.caption.empty()) widest = std::max(widest, textwidth(font, " " + cell.caption + " "));
    }
    return widest;
}

int32_t tbasicgrid::rowsfor(int32_t width) const {
    const int32_t perrow = fittedcolumns(width);
    // The count is rounded up: 5 items at 2 per row take 3 rows. With no items, a grid with
    // columns 0 still keeps one row, and one with columns set keeps none.
    return count <= 0 ? (cols == 0 ? 1 : 0) : (count + perrow - 1) / perrow;
}

// The caption row above the grid.
int32_t tbasicgrid::heightfor(int32_t width) const { return heightforrows(rowsfor(width) + 1); }

trect tbasicgrid::itemrect(int32_t index) const {
    // Returns an empty rectangle for an invalid or captionless slot.
    if (captionof(index).empty()) return trect{};
    // The item's place in the grid counts only the items with a caption.
    int32_t place = 0;
    // The place counts captioned slots before `index`, so gaps among the slots leave no holes in
    // the grid.
    for (int32_t i = 0; i < index; ++i) {
        if (!cells[static_cast<size_t>(i)].caption.empty()) ++place;
    }
    const int32_t z = zoom();
    const int32_t r = settingsrowheight();
    const int32_t bw = borderwidth();
    const trect local = localrect();
    const trect inner{bw, bw, local.right - bw, local.bottom - bw};
    const int32_t perrow = fittedcolumns(width());
    const int32_t w = buttonwidth(inner.width(), perrow, z);
    // The grid is anchored to the bottom of the inner rectangle, and rows go downward from there.
    // For example, with inner bottom 99, z 1, r 24 and 2 rows, the row tops are 51 and 75.
    const int32_t rowtop = inner.bottom + z - rows() * r - 1 + (place / perrow) * r;
    const int32_t x = inner.left + 2 * z + (place % perrow) * (w + 2 * z);
    return trect{x, rowtop + z, x + w - 1, rowtop + r - 1 - 2 * z};
}

int32_t tbasicgrid::itemat(int32_t x, int32_t y) const {
    // Returns the first slot whose rectangle contains the point, or -1.
    for (int32_t i = 0; i < maxitems; ++i) {
        if (itemrect(i).contains(x, y)) return i;
    }
    return -1;
}

// ---- timer work -----------------------------------------------------------------------

void tbasicgrid::gridreports() {
    // Width is compared too, because fittedcolumns and so the row count depend on it.
    if (count != seencount || cols != seencols || width() != seenwidth) {
        seencount = count;
        seencols = cols;
        seenwidth = width();
        lookhandled();
        // The height follows the rows, so the container has to flow again.
        if (heightfor(width()) != height()) requestparentlayout();
        requestupdate(true, true, width());
    }
    // The reports run on every step, whether or not the layout was redone.
    reportchanges();
}

// ---- paint ----------------------------------------------------------------------------

void tbasicgrid::paintgrid(const tsettingpaint& look) {
    for (int32_t i = 0; i < maxitems; ++i) {
        const tcell& cell = cells[static_cast<size_t>(i)];
        if (cell.caption.empty()) continue;
        // An item shows marked only while the press that went down on it is still over it.
        const bool marked = pressed == i && presses[static_cast<size_t>(i)].hovered;
        paintpart(look, itemrect(i), itemon(i), " " + cell.caption + " ", marked);
    }
}

// ---- input ----------------------------------------------------------------------------

int32_t tbasicgrid::gridpointer(const tinput& event) {
    if (system() == nullptr) return -1;
    int32_t clicked = -1;
    for (int32_t i = 0; i < maxitems; ++i) {
        tpress& press = presses[static_cast<size_t>(i)];
        const trect box = itemrect(i);
        // A slot with no rectangle has its press reset, so a press on a slot that lost its caption
        // does not linger.
        if (box.isempty()) {
            press.reset(*this);
        } else if (press.update(*this, event, box)) {
            clicked = i;
        }
    }
    // A press records the last held slot, repaints and never reports a click.
    if (event.kind == tinputkind::press) {
        pressed = -1;
        for (int32_t i = 0; i < maxitems; ++i) {
            if (presses[static_cast<size_t>(i)].held) pressed = i;
        }
        requestpaint();
        return -1;
    }
    // While the button stays down, neither clicks nor hover help change.
    if (event.leftheld()) return -1;
    if (pressed >= 0) {
        pressed = -1;
        requestpaint();
    }
    // The hover help follows the item under the pointer and clears when the pointer is not over
    // the control. It is assigned only when it differs.
    const int32_t under = event.over ? itemat(event.at.x, event.at.y) : -1;
    const std::string tip = under >= 0 ? itemhelp(under) : std::string();
    if (tip != hoverhelp) hoverhelp = tip;
    return clicked;
}
