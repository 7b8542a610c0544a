/*
 * Holds the two process-wide colour records, standard and title. It loads the Soft Green 3 scheme
 * into a given pair, derives their frame colours from the current frame style, and builds their
 * normal, bold and entry fonts at the given pixel size.
 */
#include "fenncore/system/tvirtualinfo.h"

#include "fenncore/platform/platformfonts.h"
#include "fenncore/system/colourschemes.h"
#include "fenncore/system/framestyles.h"

namespace {

tvirtualinfo standardrecord;
tvirtualinfo titlerecord;

void setfonts(tvirtualinfo& set, int32_t pixels) {
    set.font = tfont{set.fontname, pixels, 0, set.text};
    set.boldfont = tfont{set.fontname, pixels, fsbold, set.text};
    const int32_t normal = set.font.handle();
    const int32_t bold = set.boldfont.handle();
    // With a zero handle there is no font to measure, so the height falls back to the requested
    // pixel size.
    set.fontheight = normal != 0 ? platformfontmetrics(normal).height : pixels;
    set.boldheight = bold != 0 ? platformfontmetrics(bold).height : pixels;
    set.entryfont = set.font;
    set.entryheight = set.fontheight;
}

} // namespace

tvirtualinfo& standardset() { return standardrecord; }
tvirtualinfo& titleset() { return titlerecord; }

void loadsoftgreen3(tvirtualinfo& standard, tvirtualinfo& title, int32_t fontpixels) {
    loadscheme("?Soft Green 3", &standard, &title);
    uint32_t outer = title.background;
    uint32_t fill = outer;
    derivedframecolours(currentframestyle(), standard.frame, standard.frame2, outer, fill);
    for (tvirtualinfo* set : {&standard, &title}) {
        set->framederived = outer;
        set->framefill = fill;
    }
    setfonts(standard, fontpixels);
    setfonts(title, fontpixels);
}
