#pragma once

#include "fenncore/imaging/tfont.h"

#include <cstdint>
#include <string>

// One colour set of the current colour scheme: the Standard set paints
// ordinary controls, the Title set bars and titles. Colours are 0x00BBGGRR.
struct tvirtualinfo {
    uint32_t frame = 0;           // entry 1, shared by both sets
    uint32_t frame2 = 0;          // entry 2, shared by both sets
    uint32_t framederived = 0;    // the frame style's outer colour
    uint32_t framefill = 0;       // the frame style's inner colour
    uint32_t background = 0;
    uint32_t border = 0;
    uint32_t highlight = 0;
    uint32_t hover = 0;
    uint32_t text = 0;
    uint32_t texthighlight = 0;
    uint32_t textdisable = 0;
    uint32_t disable = 0;
    uint32_t disableborder = 0;
    std::string fontname = "Arial";
    tfont font;                   // normal interface font
    tfont boldfont;
    int32_t fontheight = 13;      // line heights of the two fonts
    int32_t boldheight = 13;
    // What edit boxes show typed text in ("fontname2", "fontsize2"): a
    // password or a file name often reads better in a font of its own.
    tfont entryfont;
    int32_t entryheight = 13;
};

// The Standard and Title sets every control paints from.
tvirtualinfo& standardset();
tvirtualinfo& titleset();

// Fills both sets with the built-in "Soft Green 3" scheme and fonts of the
// given pixel height; this is what the program shows until colour schemes
// are loaded from the settings.
void loadsoftgreen3(tvirtualinfo& standard, tvirtualinfo& title, int32_t fontpixels);
