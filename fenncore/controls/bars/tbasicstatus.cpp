// Section index:
//   creation and setters
//   cell geometry
//   timer work and paint
#include "fenncore/controls/bars/tbasicstatus.h"

#include "fenncore/imaging/tfont.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// ---- creation and setters ------------------------------------------------------

tbasicstatus::tbasicstatus(tbasiccontrol* owner) : tbasiccontrol(owner, false) {
    standardcolours = false;
    setheight(heightfor(width()));
    setready();
}

void tbasicstatus::setcelltext(int32_t cell, const std::string& text) {
    if (cell >= 0 && cell < maxcells) cells[cell].text = text;
}

void tbasicstatus::setcellwidth(int32_t cell, int32_t units) {
    if (cell >= 0 && cell < maxcells) cells[cell].width = std::clamp(units, 0, 999999);
}

void tbasicstatus::setcellpercent(int32_t cell, double percent) {
    if (cell < 0 || cell >= maxcells) return;
    // NaN is not at least 0 either.
    percent = percent >= 0 ? std::min(percent, 100.0) : 0.0;
    if (percent == cells[cell].percent) return;
    cells[cell].percent = percent;
    requestpaint();
}

void tbasicstatus::setcellflash(int32_t cell, bool flash) {
    if (cell < 0 || cell >= maxcells || cells[cell].flash == flash) return;
    cells[cell].flash = flash;
    requestpaint();
}

void tbasicstatus::setflashcount(int32_t count) { flashes = std::max(count, 0); }

const std::string& tbasicstatus::celltext(int32_t cell) const {
    static const std::string none;
    return cell >= 0 && cell < maxcells ? cells[cell].text : none;
}

int32_t tbasicstatus::cellwidth(int32_t cell) const { return cell >= 0 && cell < maxcells ? cells[cell].width : 0; }

double tbasicstatus::cellpercent(int32_t cell) const { return cell >= 0 && cell < maxcells ? cells[cell].percent : 0; }

int32_t tbasicstatus::heightfor(int32_t) const { return 2 * borderwidth() + colourset().fontheight + 4; }

// ---- cell geometry -------------------------------------------------------------

int32_t tbasicstatus::lastcell() const {
    for (int32_t i = maxcells - 1; i >= 0; --i) {
        if (cells[i].width >= 1) return i;
    }
    return 0;
}

// Cells run from the frame plus 4 pixels rightwards, each its width in font
// units; cell 0 without a width and the last cell with one take the rest of
// the line, and nothing reaches past the right edge. When the cells do not
// fit (a large zoom or font on a narrow window) the room a cell has beyond
// its text goes first, the cells with the most spare room first (down to a
// common level of spare room), so that "Selected: 12" keeps its number while
// a wide, short-texted cell gives way; when that is not enough, every cell shrinks by the same share of
// what its text needs, so that each keeps a place on the line instead of
// the last ones dropping off it. A cell without text has no spare room.
trect tbasicstatus::cellrect(int32_t cell) const {
    if (cell < 0 || cell >= maxcells) return {};
    const int32_t z = zoom();
    const int32_t bw = borderwidth();
    const int32_t right = width() - 1 - bw;
    const int32_t top = bw;
    const int32_t bottom = height() - 1 - bw;
    const int32_t separator = bw > 0 ? 2 * z : 0;
    const double f = guisettings().fontscale;
    const int32_t last = lastcell();
    const int32_t start = bw + 4;
    const auto natural = [&](int32_t i) -> int64_t {
        return cells[i].width >= 1 ? std::max<int64_t>(std::llround(cells[i].width * z * f), 1) : 0;
    };
    // What each cell's text needs, with the gap it is drawn at.
    const tpaintinfo pi = paintinfo();
    const auto wanted = [&](int32_t i) -> int64_t {
        if (cells[i].text.empty() || pi.font == nullptr) return natural(i);
        return std::min<int64_t>(natural(i), textwidth(*pi.font, cells[i].text) + 4 * z);
    };
    double share = 1.0;
    bool shrinking = false;
    double sparelevel = 0.0;   // while shrinking, the spare room a cell keeps at most
    if (!(cells[0].width <= 0)) {
        // The separators keep their width; the cells share the rest.
        // Every cell keeps at least a pixel, which is set aside first.
        int64_t need = 0;
        int64_t spare = 0;
        int64_t reserved = 0;
        std::vector<int64_t> spares;
        for (int32_t i = 0; i <= last; ++i) {
            if (natural(i) <= 0) continue;
            need += natural(i);
            spares.push_back(natural(i) - wanted(i));
            spare += spares.back();
            reserved += 1 + (i < last ? separator : 0);
        }
        const int64_t room = static_cast<int64_t>(right) - start + 1;
        if (need > room && room > reserved) {
            shrinking = true;
            const int64_t over = need - (room - reserved);
            if (spare >= over) {
                // The level that the cells above it, brought down to it,
                // free exactly the room that is missing.
                std::sort(spares.begin(), spares.end(), std::greater<int64_t>());
                const auto count = static_cast<int64_t>(spares.size());
                int64_t above = 0;
                for (int64_t k = 0; k < count; ++k) {
                    above += spares[static_cast<size_t>(k)];
                    const int64_t next = k + 1 < count ? spares[static_cast<size_t>(k + 1)] : 0;
                    if (above - (k + 1) * next >= over) {
                        sparelevel = static_cast<double>(above - over) / static_cast<double>(k + 1);
                        break;
                    }
                }
            } else {
                share = static_cast<double>(room - reserved) / static_cast<double>(need - spare);
            }
        }
    }
    int32_t x = start;
    for (int32_t i = 0; i <= last && x <= right; ++i) {
        const tcell& c = cells[i];
        int32_t w = 0;
        if ((i == 0 && c.width <= 0) || i == last) {
            w = right - x + 1;
        } else if (c.width >= 1) {
            const double kept =
                static_cast<double>(wanted(i)) + std::min(static_cast<double>(natural(i) - wanted(i)), sparelevel);
            w = static_cast<int32_t>(natural(i));
            if (shrinking) w = std::min(w, static_cast<int32_t>(static_cast<int64_t>(kept * share)) + 1);
        }
        w = std::min(w, right - x + 1);
        if (i == cell) return w > 0 ? trect{x, top, x + w - 1, bottom} : trect{};
        if (w > 0) x += w + separator;
        if (i == 0 && c.width <= 0) break;
    }
    return {};
}

int32_t tbasicstatus::cellfill(int32_t cell) const {
    const trect r = cellrect(cell);
    if (r.isempty()) return 0;
    return static_cast<int32_t>(std::lround(r.width() * cellpercent(cell) / 100.0));
}

// ---- timer work and paint --------------------------------------------------------

void tbasicstatus::timerwork() {
    if (flashes > 0 && tbasicsystem::blinkphase() != flashphase) {
        flashphase = tbasicsystem::blinkphase();
        requestpaint();
    }
    const int64_t now = msclock();
    if (now < nextsignature) return;
    nextsignature = now + 250;
    bool changed = false;
    if (!freeze) {
        for (tcell& c : cells) {
            std::string sig = std::to_string(c.width) + "|" + c.text;
            if (sig != c.seen) {
                c.seen = std::move(sig);
                changed = true;
            }
        }
    }
    std::string sig = std::to_string(flashes) + (enabled() ? "e" : "-") + std::to_string(borderwidth()) + "|" +
                      std::to_string(colourset().fontheight);
    if (sig != seen) {
        seen = std::move(sig);
        changed = true;
    }
    if (changed) requestpaint();
}

void tbasicstatus::paint() {
    const tpaintinfo pi = paintinfo();
    const tguisettings& settings = guisettings();
    if (settings.enhanced) {
        fillrect(pi.local, shade(pi.background, 10), false, "g50");
    } else {
        fillrect(pi.local, pi.background, false, settings.shading);
    }
    const int32_t z = zoom();
    const bool flashon = flashes > 0 && tbasicsystem::blinkphase();
    for (int32_t i = 0; i < maxcells; ++i) {
        const tcell& c = cells[i];
        const trect r = cellrect(i);
        if (r.isempty() || (c.width <= 0 && c.text.empty() && c.percent <= 0)) continue;
        if (i > 0 && pi.borderwidth > 0) {
            const int32_t gap = 2 * z;
            fillrect(trect{r.left - gap, r.top, r.left - 1, r.bottom}, shade(pi.background, -20));
        }
        if (c.flash && flashon) fillrect(r, pi.colours != nullptr ? pi.colours->highlight : pi.hover);
        if (c.percent > 0) {
            const int32_t fill = cellfill(i);
            const uint32_t bar =
                pi.colours != nullptr ? mixcolour(45, pi.colours->highlight, pi.background) : shade(pi.background, -30);
            if (fill > 0) fillrect(trect{r.left, r.top, r.left + fill - 1, r.bottom}, bar, true, "g50");
            // A lighter streak near the leading edge shows that work goes on.
            const int32_t streak = 6 * z;
            if (fill > 2 * streak) {
                fillrect(trect{r.left + fill - streak, r.top, r.left + fill - 1, r.bottom}, shade(bar, 25), true);
            }
        }
        if (pi.font != nullptr && !c.text.empty()) {
            const uint32_t colour = c.flash && flashon && pi.colours != nullptr ? pi.colours->texthighlight : pi.text;
            drawtext(r, r.left + 2 * z, r.top + (r.height() - pi.textheight) / 2, *pi.font, pi.feather, c.text, colour);
        }
    }
}
