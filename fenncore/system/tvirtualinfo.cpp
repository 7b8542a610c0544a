#include "fenncore/system/tvirtualinfo.h"

#include "fenncore/platform/platformfonts.h"

namespace {

constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

tvirtualinfo standardrecord;
tvirtualinfo titlerecord;

// The nine colours of a set in entry order 50..58 (or 100..108).
void setnine(tvirtualinfo& set, const uint32_t (&c)[9]) {
    set.background = c[0];
    set.border = c[1];
    set.highlight = c[2];
    set.hover = c[3];
    set.text = c[4];
    set.texthighlight = c[5];
    set.textdisable = c[6];
    set.disable = c[7];
    set.disableborder = c[8];
}

void setfonts(tvirtualinfo& set, int32_t pixels) {
    set.font = tfont{set.fontname, pixels, 0, set.text};
    set.boldfont = tfont{set.fontname, pixels, fsbold, set.text};
    const int32_t normal = set.font.handle();
    const int32_t bold = set.boldfont.handle();
    set.fontheight = normal != 0 ? platformfontmetrics(normal).height : pixels;
    set.boldheight = bold != 0 ? platformfontmetrics(bold).height : pixels;
}

} // namespace

tvirtualinfo& standardset() { return standardrecord; }
tvirtualinfo& titleset() { return titlerecord; }

void loadsoftgreen3(tvirtualinfo& standard, tvirtualinfo& title, int32_t fontpixels) {
    // The soft green base table at brightness adjustment 0.
    const uint32_t frame = rgb(120, 152, 124);
    const uint32_t frame2 = rgb(220, 252, 224);
    const uint32_t standardcolours[9] = {rgb(255, 255, 250), rgb(224, 228, 217), rgb(156, 189, 159),
                                         rgb(156, 189, 159), rgb(126, 147, 129), rgb(255, 255, 255),
                                         rgb(169, 173, 162), rgb(213, 217, 206), rgb(202, 206, 195)};
    const uint32_t titlecolours[9] = {rgb(245, 255, 231), rgb(215, 225, 201), rgb(156, 189, 159),
                                      rgb(156, 189, 159), rgb(136, 157, 138), rgb(102, 129, 105),
                                      rgb(165, 175, 151), rgb(205, 215, 191), rgb(195, 205, 181)};
    for (tvirtualinfo* set : {&standard, &title}) {
        set->frame = frame;
        set->frame2 = frame2;
        // The default frame style bands from Frame outside to Frame 2 inside.
        set->framederived = frame;
        set->framefill = frame2;
    }
    setnine(standard, standardcolours);
    setnine(title, titlecolours);
    setfonts(standard, fontpixels);
    setfonts(title, fontpixels);
}
