// Section index:
//   creation and setters
//   timer work: following the pointer, signature, scrolling
//   paint
#include "fenncore/controls/text/tbasichelp.h"

#include "fenncore/imaging/icons.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>

namespace {

// Characters are counted as UTF-8 code points, so that a scroll step never
// cuts one in half.
int32_t charcount(const std::string& text) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é", stored as two
    // bytes, counts as one character.
    int32_t n = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++n;
    }
    return n;
}

// The text from character `first` (counted from 1) on.
std::string fromchar(const std::string& text, int32_t first) {
    // Only lead bytes advance the count, so the cut always falls on a character start; a `first`
    // below 1 or past the last character gives an empty string.
    int32_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0u) == 0x80u) continue;
        if (++n == first) return text.substr(i);
    }
    return std::string();
}

} // namespace

// ---- creation and setters ------------------------------------------------------

tbasichelp::tbasichelp(tbasiccontrol* owner) : tbasiccontrol(owner, false) {
    standardcolours = false;
    nextscroll = msclock() + 2000;
    setheight(heightfor(width()));
    setready();
    updatevisibility();
}

void tbasichelp::sethelptext(const std::string& text) {
    // An unchanged text returns before the reset below, so repeated calls with the same hint never
    // restart the scrolling.
    const std::string& wanted = text.empty() ? std::string(defaulttext) : text;
    if (wanted == current) return;
    current = wanted;
    ++changecount;
    start = 1;
    nextscroll = msclock() + 2000;
    requestpaint();
}

void tbasichelp::setshowhelp(bool value) {
    show = value;
    updatevisibility();
}

void tbasichelp::updatevisibility() {
    // setvisible and the system refresh run only when visibility actually flips.
    const bool wanted = show && guisettings().realtimehelp;
    if (wanted == visible()) return;
    setvisible(wanted);
    if (system() != nullptr) system()->refreshall();
}

std::string tbasichelp::showntext() const { return fromchar(current, start); }

int32_t tbasichelp::picturesize() const {
    int32_t w = 0;
    int32_t h = 0;
    // No picture, or one whose size is unknown, takes no room at all.
    if (picture == 0 || !iconsize(picture, w, h)) return 0;
    return h * zoom();
}

int32_t tbasichelp::heightfor(int32_t) const {
    // The taller of the font and the zoomed icon, plus the border on both sides.
    return 2 * borderwidth() + std::max(colourset().fontheight, picturesize());
}

// ---- timer work: following the pointer, signature, scrolling -------------------

void tbasichelp::timerwork() {
    tbasicsystem* s = system();
    if (s == nullptr) return;
    // The system keeps the help of the control the last action reached; it
    // belongs here when that control is in this bar's window.
    if (s->helpline != seenline) {
        // The line is remembered even when it is not taken, so each new help line is looked at
        // once.
        seenline = s->helpline;
        const int32_t mine = windowslot();
        const tbasiccontrol* focus = s->focuscontrol();
        if (mine >= 0 && (pointerinwindow() || (focus != nullptr && focus->windowslot() == mine))) {
            sethelptext(seenline);
        }
    }
    const int64_t now = msclock();
    if (now >= nextsignature) {
        // Checked every 250 ms; a repaint follows only when the enabled state, border, font height
        // or text change count differ, and visibility is rechecked here so a change of the
        // realtimehelp setting is caught.
        nextsignature = now + 250;
        std::string sig = std::string(enabled() ? "e" : "-") + std::to_string(borderwidth()) + "|" +
                          std::to_string(colourset().fontheight) + "|" + std::to_string(changecount);
        if (sig != seen) {
            seen = std::move(sig);
            requestpaint();
        }
        updatevisibility();
    }
    if (current.empty() || now < nextscroll || !isdisplayed()) return;
    const int32_t length = charcount(current);
    // With 10 characters the start runs 1, 4, 7, then back to 1 because 7 + 3 reaches 10; a wrap
    // rests 2 s, other steps 350 ms.
    start = start + 3 >= length ? 1 : start + 3;
    nextscroll = now + (start == 1 ? 2000 : 350);
    requestpaint();
}

// ---- paint -------------------------------------------------------------------------

void tbasichelp::paint() {
    const tpaintinfo pi = paintinfo();
    fillrect(pi.local, shade(pi.background, -10), false, "g20");
    const trect inner = pi.inner;
    int32_t x = inner.left + 1;
    const int32_t size = picturesize();
    if (size > 0) {
        // The icon is centred vertically; the text then starts 3 pixels right of it, or 1 pixel in
        // when there is none.
        const int32_t top = inner.top + (inner.height() - size) / 2;
        drawicon(trect{inner.left, top, inner.left + size - 1, top + size - 1}, picture, pi.text, !pi.enabled);
        x = inner.left + size + 3;
    }
    // Without a font only the background and icon are drawn.
    if (pi.font == nullptr) return;
    const int32_t y = inner.top + (inner.height() - pi.textheight) / 2;
    drawtext(inner, x, y, *pi.font, pi.feather, showntext(), pi.text);
}
