/*
 * Shows a one-line caption either as a heading, in its own font scaled by one and a half when
 * large and with a one-pixel margin, or as a label in the Standard colours with no margin. Setting
 * the style or size asks the parent to lay out again. The timer step rebuilds a signature of size,
 * colour choice and style at most every 250 ms and repaints when it differs from the last one.
 */
#include "fenncore/controls/bars/tbasictitle.h"

#include "fenncore/platform/platformfonts.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tlayer.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>

tbasictitle::tbasictitle(tbasiccontrol* owner, const std::string& text, ttitlestyle style, bool large, bool ready)
    : tbasiccontrol(owner, false) {
    islarge = large;
    setstyle(style);
    setcaption(text);
    nextcheck = msclock();
    // Taking the signature now keeps the first timer step from repainting a state that has not
    // changed.
    signature = statesignature();
    if (!failed()) {
        setheight(heightfor(width()));
        if (ready) setready();
    }
}

void tbasictitle::setstyle(ttitlestyle value) {
    titlestyle = value;
    // Only a label uses the Standard colours; a heading keeps the control's own.
    standardcolours = value == ttitlestyle::label;
    setmargin(value == ttitlestyle::label ? 0 : 1);
    requestparentlayout();
}

void tbasictitle::setlarge(bool value) {
    if (value == islarge) return;
    islarge = value;
    requestparentlayout();
}

tfont tbasictitle::captionfont() const {
    const tvirtualinfo& set = colourset();
    if (titlestyle == ttitlestyle::label) return bold ? set.boldfont : set.font;
    // A large heading grows the font by half, so size 10 becomes 15; a label ignores the large
    // flag here.
    tfont heading{set.fontname, islarge ? set.font.size * 3 / 2 : set.font.size, 0, set.text};
    return heading;
}

int32_t tbasictitle::fontheight() const {
    const int32_t textheight = colourset().fontheight;
    // The size taken for centring follows the font: a large heading with a text height of 14 is
    // measured as 21.
    return titlestyle == ttitlestyle::heading && islarge ? textheight * 3 / 2 : textheight;
}

int32_t tbasictitle::heightfor(int32_t) const {
    int32_t least = 0;
    if (titlestyle == ttitlestyle::heading) {
        least = islarge ? 32 : 20;
        // With touch at zoom 2, a small heading needs max(20, 52) = 52 pixels.
        if (guisettings().touch) least = std::max(least, (islarge ? 32 : 26) * zoom());
    }
    // The width is not used: the height is both borders plus the larger of text height and heading
    // minimum, and never below minheight.
    return std::max(2 * borderwidth() + std::max(fontheight(), least), minheight);
}

int32_t tbasictitle::preferredwidth(int32_t available) const {
    int32_t w = 0;
    int32_t h = 0;
    if (!caption().empty()) platformtextextent(captionfont().handle(), caption(), w, h);
    // A text 80 wide with a border of 1 asks for 92, raised to minwidth and cut to the available
    // width, which counts as 0 when negative.
    return std::clamp(std::max(2 * borderwidth() + 10 + w, minwidth), 0, std::max(available, 0));
}

std::string tbasictitle::statesignature() const {
    return std::to_string(int32_t{islarge}) + "_" + std::to_string(int32_t{standardcolours}) + "_" +
           std::to_string(static_cast<int32_t>(titlestyle));
}

void tbasictitle::timerwork() {
    const int64_t now = msclock();
    if (now < nextcheck) return;
    nextcheck = now + 250;
    std::string sig = statesignature();
    if (sig == signature) return;
    signature = std::move(sig);
    requestpaint();
}

void tbasictitle::paint() {
    const tpaintinfo pi = paintinfo();
    // Under rounded corners the parent's background is laid first, so the cut corners show the
    // parent.
    if (pi.rounded && parent() != nullptr && layer() == layercontrol) fillrect(pi.local, parent()->paintinfo().background);
    if (guisettings().enhanced) {
        fillrect(pi.local, shade(pi.background, -10), pi.rounded, "g50");
    } else {
        fillrect(pi.local, pi.background, pi.rounded, guisettings().shading);
    }
    // The text is centred in the inner rectangle: inner rows 0..23 with a font height of 14 give y
    // = 0 + (24 - 14) / 2 = 5.
    const int32_t y = pi.inner.top + (pi.inner.bottom - pi.inner.top + 1 - fontheight()) / 2;
    drawtext(pi.inner, pi.borderwidth + 5, y, captionfont(), pi.feather, caption(), pi.text);
    if (pi.borderwidth > 0) band(pi.local, pi.border, pi.rounded, pi.borderwidth, shade(pi.background, -20));
}
