#pragma once

#include "fenncore/imaging/trect.h"

#include <cstdint>
#include <string>
#include <string_view>

class tbasicimage;
class tbmp;
struct tfont;

// The drawing operations the controls paint with. Every operation draws into
// a bitmap, only inside `clip` (and the bitmap), with rectangles whose right
// and bottom edges are inclusive. Colours are 0x00BBGGRR; the unset colour
// skips the part it was given for. `zoom` is the framework's zoom factor
// 1..4: it sets the size of rounded corners and how often an outline is
// repeated inwards.

// The framework's unset value, which as a colour means "no colour".
inline constexpr uint32_t unsetcolour = 0x1FFFFFFF;

// Framework colour 0x00BBGGRR <-> bitmap pixel 0x00RRGGBB.
inline uint32_t colourtopixel(uint32_t colour) {
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}
inline uint32_t pixeltocolour(uint32_t pixel) {
    return colourtopixel(pixel);
}

// How far in from the left and right the row `edgerow` rows away from the
// top or bottom edge of a rounded rectangle starts, for a rectangle whose
// smaller side is `smallside` pixels. At zoom 1 this is the window system's
// corner: nothing below 3 pixels, one pixel off the first and last rows up to
// 10, and 3, 2, 1, 1, 1 pixels off the first five rows from 11 pixels on. At
// zoom 2 and above the corner is a quarter circle of radius 5 * zoom (at most
// half the smaller side), each row's inset rounded to the nearest pixel.
int32_t roundinset(int32_t edgerow, int32_t smallside, int32_t zoom);

// A solid rectangle; with `rounded`, corners cut by roundinset. `effect`
// shades it: "g" followed by a signed amount -100..100 is a vertical
// gradient whose top row is `colour` and whose bottom row has moved |amount|
// percent of the way (linearly by row) towards the target: `colour2` when it
// is set, otherwise white for a positive amount and black for a negative
// one. So "g50" lightens towards the bottom and "g-50" darkens. With
// `colour2` set, a negative amount runs the other way: the bottom row is
// `colour` and the rows above move towards `colour2`. An empty, unknown or
// zero effect fills flat.
void fillrect(tbmp& bmp, const trect& clip, const trect& rect, uint32_t colour, bool rounded = false,
              std::string_view effect = {}, uint32_t colour2 = unsetcolour, int32_t zoom = 1);

// A one-pixel outline repeated `zoom` times inwards (following the rounded
// corners when rounded).
void outline(tbmp& bmp, const trect& clip, const trect& rect, uint32_t colour, bool rounded = false, int32_t zoom = 1);

// fillrect (flat or with the effect), then outline.
void fillandoutline(tbmp& bmp, const trect& clip, const trect& rect, uint32_t fillcolour, uint32_t outlinecolour,
                    bool rounded = false, std::string_view effect = {}, int32_t zoom = 1);

// Each edge one pixel wide in its own colour; the top and bottom rows take
// their whole width (corners included), the left and right edges the rows
// between. With four equal colours this is one frame in that colour.
void edges(tbmp& bmp, const trect& clip, const trect& rect, uint32_t left, uint32_t top, uint32_t right,
           uint32_t bottom, bool rounded = false, int32_t zoom = 1);

// One-pixel lines from left to right (top to bottom) inclusive, in either
// order. Dotted lines set the pixels whose x + y is even, so dotted lines
// next to each other line up whatever their start.
void hline(tbmp& bmp, const trect& clip, int32_t left, int32_t right, int32_t y, uint32_t colour, bool dotted = false);
void vline(tbmp& bmp, const trect& clip, int32_t x, int32_t top, int32_t bottom, uint32_t colour, bool dotted = false);

// A frame band `width` pixels wide just inside `rect`: its outermost ring in
// `colour`, its innermost in `colour2` (when set; else `colour` throughout)
// and the rings between mixed evenly. With a texture, each band pixel takes
// the texture pixel at the same place (the texture tiled from the bitmap's
// origin) as a shade: bright texture pixels keep the ring colour and dark
// ones move towards `colour3` (black when unset). `sparkle` 0..20 lights a
// fixed scatter of up to 6 % of the band pixels towards white; the scatter
// depends only on the pixel's position so that repaints do not flicker.
void band(tbmp& bmp, const trect& clip, const trect& rect, uint32_t colour, bool rounded, int32_t width,
          uint32_t colour2 = unsetcolour, uint32_t colour3 = unsetcolour, const tbasicimage* texture = nullptr,
          int32_t sparkle = 0, int32_t zoom = 1);

// Lights the same fixed scatter of pixels as a band's sparkle (level 0..20)
// over whatever `rect` already shows.
void sparkle(tbmp& bmp, const trect& clip, const trect& rect, int32_t level);

// A line of text whose top-left is x, y, kept inside `rect` and `clip`. The
// font service's coverage (0..255 per pixel) is turned into ink by the
// feather level:
//   0  hard: a pixel is ink when covered at least half, else untouched, so
//      only the text colour is added (no antialiasing);
//   1  low: coverage stretched three times around the half point, so edges
//      have a narrow band of mixed pixels;
//   2  medium: stretched one and a half times;
//   3  high: the coverage as the font service gave it;
//   4  ultra: the square root of the coverage, soft and slightly bold.
// Levels outside 0..4 are clamped. False when no font could be found or the
// text could not be rendered.
bool drawtext(tbmp& bmp, const trect& clip, const trect& rect, int32_t x, int32_t y, const tfont& font,
              int32_t feather, const std::string& text, uint32_t colour);

// The ink (0..255) the feather level gives for a coverage; exposed for tests.
uint8_t featherink(int32_t feather, uint8_t coverage);

// An image, or one cell of an animated image (cell >= 0), scaled into `rect`
// by nearest neighbour. With the image's transparent flag, pixels of the
// colour of its top-left pixel are not drawn. With its recolour flag and
// recolour1/recolour2 set, black (0,0,0) pixels are drawn in recolour1 and
// (0,0,1) pixels in recolour2. A cell outside the image's cell count draws
// the whole image.
void drawimage(tbmp& bmp, const trect& clip, const trect& rect, const tbasicimage& image, int32_t cell = -1,
               uint32_t recolour1 = unsetcolour, uint32_t recolour2 = unsetcolour);

// Draws an 8-bit coverage mask (width x height bytes, `maskstride` bytes a
// row) with its top-left at x, y in `colour`, each pixel blended by its
// coverage scaled by alpha / 255. The common step behind text and icons.
void drawmask(tbmp& bmp, const trect& clip, int32_t x, int32_t y, const uint8_t* mask, int32_t width, int32_t height,
              int32_t maskstride, uint32_t colour, int32_t alpha = 255);
