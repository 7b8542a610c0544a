/*
 * Splits its area among up to maxcolumns scrolling panels, placed side by side or stacked in one
 * of four directions. column() creates a panel on its first request and records its share of the
 * length. A positive share is a percentage, a negative one is pixels scaled by the font, and zero
 * keeps the panel out of layout. arrange visits the panels in flow order, and the last one visited
 * takes the remainder. In fill mode, panels that do not scroll are sized to their content.
 * timerwork compares a size signature and lays out again when it changes.
 */
#include "fenncore/controls/bars/tbasiccols.h"

#include "fenncore/controls/bars/tbasicscroll.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tguisettings.h"

#include <algorithm>
#include <cmath>

tbasiccols::tbasiccols(tbasiccontrol* owner, bool ready) : tbasiccontrol(owner, false) {
    // Every slot starts at 20 until column() gives it its own size.
    sizes.fill(20);
    nextcheck = msclock();
    standardcolours = true;
    setmargin(0);
    rounding = 3;
    setheight(5);
    if (ready) setready();
}

tbasicscroll* tbasiccols::existingcolumn(int32_t index) const {
    // An empty or dead guard makes the slot count as empty, even though columns still holds the
    // old pointer.
    if (index < 0 || index >= maxcolumns || !guards[index] || !guards[index]->alive()) return nullptr;
    return columns[index];
}

tbasicscroll* tbasiccols::column(int32_t index, int32_t size, bool scrolling) {
    // An out-of-range index is clamped onto the first or last slot rather than refused.
    index = std::clamp(index, 0, maxcolumns - 1);
    // Asking for an existing column returns it unchanged; the new size and scrolling are ignored.
    if (tbasicscroll* c = existingcolumn(index)) return c;
    if (failed()) return nullptr;
    tbasicscroll* made = addscroll("");
    if (made == nullptr) return nullptr;
    made->setmargin(0);
    made->setscrollingoff(!scrolling);
    columns[index] = made;
    guards[index].emplace(*made);
    // Sizes over 100 are capped; negative sizes pass through as pixel sizes.
    sizes[index] = std::min(size, 100);
    // A panel added after fill mode was turned on must be filled too.
    if (filling) setfillcolumns();
    requestlayout();
    requestpaint();
    return made;
}

void tbasiccols::showcolumn(int32_t index, bool value) {
    tbasicscroll* c = existingcolumn(std::clamp(index, 0, maxcolumns - 1));
    if (c == nullptr || c->visible() == value) return;
    c->setvisible(value);
    requestlayout();
    requestpaint();
}

void tbasiccols::setdirection(int32_t value) {
    value = std::clamp(value, lefttoright, bottomtotop);
    if (value == flow) return;
    flow = value;
    requestlayout();
    requestpaint();
}

// Sets fill on every live panel that does not scroll, and reports whether any of them changed.
bool tbasiccols::applyfill() const {
    bool changed = false;
    for (int32_t i = 0; i < maxcolumns; ++i) {
        tbasicscroll* c = existingcolumn(i);
        if (c != nullptr && c->scrollingoff() && !c->fill) {
            c->fill = true;
            changed = true;
        }
    }
    return changed;
}

void tbasiccols::setfillcolumns() {
    // True on the first call, when fill mode turns on.
    const bool changed = !filling || !fill;
    filling = true;
    fill = true;
    // The owner places a filling panel by its height, so it lays out again.
    if (applyfill() || changed) requestparentlayout();
}

int32_t tbasiccols::sizeat(int32_t index) const { return index >= 0 && index < maxcolumns ? sizes[index] : 0; }

int32_t tbasiccols::columnlength(int32_t index, int32_t total) const {
    total = std::max(total, 0);
    const int32_t s = sizeat(index);
    if (total == 0 || s == 0) return 0;
    double length = 0;
    // Example: size 30 on a total of 800 gives 240; size -150 at a font scale of 1.5 gives 225.
    // Either result is then clamped to 1..total.
    if (s > 0) {
        length = std::min(std::max(s, 1), 100) / 100.0 * total;
    } else {
        // Pixel sizes grow with the interface font, so text in the column
        // keeps its room at any font size.
        length = -static_cast<double>(s) * guisettings().fontscale;
    }
    return static_cast<int32_t>(std::clamp<double>(std::lround(length), 1, total));
}

bool tbasiccols::takespart(int32_t index) const {
    const tbasicscroll* c = existingcolumn(index);
    // A size of 0 keeps an existing, visible panel out of layout.
    return c != nullptr && c->visible() && sizes[index] != 0;
}

bool tbasiccols::wantsfill() const {
    if (!fill) return false;
    for (int32_t i = 0; i < maxcolumns; ++i) {
        const tbasicscroll* c = existingcolumn(i);
        if (c != nullptr && c->visible() && c->scrollingoff() && c->fill) return true;
    }
    return false;
}

int32_t tbasiccols::heightfor(int32_t width) const {
    // Panels whose scrolling was turned off after setfillcolumns are caught here.
    if (filling) applyfill();
    int32_t result = 0;
    if (wantsfill()) {
        for (int32_t i = 0; i < maxcolumns; ++i) {
            const tbasicscroll* c = existingcolumn(i);
            if (c != nullptr && c->visible() && c->scrollingoff() && c->fill) {
                result = std::max(result, c->heightfor(width));
            }
        }
    }
    return std::max(result, minheight);
}

void tbasiccols::arrange() {
    const int32_t bw = borderwidth();
    const trect b = bounds();
    const trect inner{b.left + bw, b.top + bw, b.right - bw, b.bottom - bw};
    const int32_t w = std::max(inner.width(), 0);
    const int32_t h = std::max(inner.height(), 0);
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t i = 0; i < maxcolumns; ++i) {
        if (!takespart(i)) continue;
        if (first < 0) first = i;
        last = i;
    }
    const bool rows = flow == toptobottom || flow == bottomtotop;
    const bool reversed = flow == righttoleft || flow == bottomtotop;
    // Visiting in reverse, the lowest index comes last and takes the rest.
    const int32_t rest = reversed ? first : last;
    int32_t at = rows ? inner.top : inner.left;
    for (int32_t n = 0; n < maxcolumns; ++n) {
        const int32_t i = reversed ? maxcolumns - 1 - n : n;
        tbasicscroll* c = existingcolumn(i);
        if (c == nullptr) continue;
        if (!takespart(i)) {
            // A visible column of size 0 is not laid out and shows nothing.
            if (c->visible()) c->setbounds(trect{inner.left, inner.top, inner.left - 1, inner.top - 1});
            continue;
        }
        const int32_t total = rows ? h : w;
        // The panel that takes the rest gets the whole length, and the intersection below trims it
        // to what remains of inner.
        const int32_t length = i == rest ? total : columnlength(i, total);
        trect r = rows ? trect{inner.left, at, inner.right, at + length} : trect{at, inner.top, at + length, inner.bottom};
        at += length + (rows ? verticalgap : horizontalgap);
        r = intersectrect(r, inner);
        c->setbounds(r);
    }
    tbasiccontrol::arrange();
}

// Holds the flow and each taking part panel's lengths along both axes. Pixel sizes follow the font
// scale, so a font change alters the signature even when the control keeps its size.
std::string tbasiccols::signature() const {
    const int32_t bw = borderwidth();
    const int32_t w = std::max(width() - 2 * bw, 0);
    const int32_t h = std::max(height() - 2 * bw, 0);
    std::string sig = std::to_string(flow) + "|";
    for (int32_t i = 0; i < maxcolumns; ++i) {
        if (!takespart(i)) continue;
        sig += std::to_string(i) + "_" + std::to_string(columnlength(i, w)) + "_" + std::to_string(columnlength(i, h)) + "|";
    }
    return sig;
}

void tbasiccols::timerwork() {
    const int64_t now = msclock();
    if (now < nextcheck) return;
    // The signature is compared at most every 250 ms.
    nextcheck = now + 250;
    std::string sig = signature();
    if (sig == lastsignature) return;
    lastsignature = std::move(sig);
    requestlayout();
    requestpaint();
}
