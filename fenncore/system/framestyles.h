#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Frame styles: how the frame of every window is banded from the outside
// in. A style is a short text of parts separated by "|" (or line breaks):
//
//   "m" + number        the frame size the style looks best at
//   width,outer,inner   a band: width in percent of the frame (empty: all
//                       of it), then the colour codes of its outside and
//                       inside edge; the band is a gradient between them
//   x                   swaps the letters s and d for the rest of the text
//
// A colour code is up to two colour letters and a percentage: "sd10" is
// Frame with 10 % of Frame 2, "sb60" Frame with 60 % black. Letters: s/1
// Frame, d/2 Frame 2, i/3 and j/4 their inverses, r/5 red, g/8 grey,
// b/0 black, w/9 white; anything else black.

inline constexpr int32_t maxframestyles = 100;

// One colour code as read: two letters and the share of the second.
struct tcolourcode {
    char first = 's';
    char second = 'd';
    int32_t percent = 0;   // 0..100
};

// One band as read. A width of -1 takes all of the frame that is left.
struct tbandspec {
    int32_t percent = -1;
    tcolourcode outer;
    tcolourcode inner;
};

struct tparsedstyle {
    std::vector<tbandspec> bands;
    int32_t recommended = 0;   // the last "m" value, 0 when none
};

// A band ready to draw: its width in pixels and its two colours.
struct tframeband {
    int32_t width = 0;
    uint32_t outer = 0;
    uint32_t inner = 0;
};

tparsedstyle parseframestyle(const std::string& text);
tcolourcode parsecolourcode(const std::string& code);
// The colour a code gives with these frame colours. An unset Frame counts
// as white, an unset Frame 2 as grey.
uint32_t codecolour(const tcolourcode& code, uint32_t frame, uint32_t frame2);
// The bands of a style for a frame `framewidth` pixels wide, outside first.
// Each takes its share of the frame but never more than is still free;
// bands that get no pixels are left out.
std::vector<tframeband> framebands(const tparsedstyle& style, int32_t framewidth, uint32_t frame, uint32_t frame2);
// The colours a style derives: the outer colour of its first band that has
// a width and the inner colour of the last one. False (and nothing set)
// when it has no such band.
bool derivedframecolours(const tparsedstyle& style, uint32_t frame, uint32_t frame2, uint32_t& outer,
                         uint32_t& fill);

// ---- The registry -------------------------------------------------------
// Filled with the built-in styles on first use; at most 100 styles.

// Adds a style; false (and nothing added) when 100 exist already or the
// name is empty or taken.
bool registerframestyle(const std::string& name, const std::string& text);
// The registered names in registration order.
std::vector<std::string> framestylenames();
// The text of a style by name (any case). An unknown name (and "default")
// gives the text of "Flat", and when even that is missing "100,ss,dd".
std::string framestyletext(const std::string& name);

// ---- The current style ---------------------------------------------------
// Every window's frame is drawn in the current style; it is "Flat" until
// applyframestyle names another.

// Looks the style up and makes it current (when the name differs from the
// one applied last), then sets the derived frame colour and fill of the
// Standard and Title sets from the given frame colours. Without bands both
// take the Title set's Background.
void applyframestyle(const std::string& name, uint32_t frame, uint32_t frame2);
const tparsedstyle& currentframestyle();
const std::string& currentframestylename();
// The frame size the current style looks best at, 0 when it names none.
int32_t recommendedframesize();
