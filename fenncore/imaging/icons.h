#pragma once

#include "fenncore/imaging/trect.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class tbmp;

// The built-in icon set. Icons are addressed by index (0 = no icon); help
// texts and other markup name them by a lower-case name. Several names may
// share an index ("save20" and "saveas20").
//
// The artwork is the Font Awesome 4.7 font ("FontAwesome" through the font
// service) tinted with the colour asked for, plus a few shapes drawn in code.
// Icons are designed in a square of 20 pixels ("...32" icons 32) and drawn at
// any size: the glyph is fitted to 85 % of the square and centred in it.

// The index for a name, ignoring case; 0 when no icon has that name.
int32_t iconindex(std::string_view name);
// The first name of an index; "" for an index without a name or no icon.
std::string iconname(int32_t index);
// The design size of an icon; false (and 0 x 0) for an index without icon.
bool iconsize(int32_t index, int32_t& width, int32_t& height);
// Every index that has an icon, ascending.
std::vector<int32_t> iconindexes();

// Draws an icon in a square of `size` pixels whose top-left is x, y, tinted
// `colour`; disabled icons are drawn grey at half strength. Index 0 draws
// nothing; false for an index without icon.
bool drawicon(tbmp& bmp, const trect& clip, int32_t x, int32_t y, int32_t size, int32_t index, uint32_t colour,
              bool disabled = false);
bool drawicon(tbmp& bmp, const trect& clip, int32_t x, int32_t y, int32_t size, std::string_view name,
              uint32_t colour, bool disabled = false);
// The same in the largest square that fits `rect`, centred in it.
bool drawicon(tbmp& bmp, const trect& clip, const trect& rect, int32_t index, uint32_t colour, bool disabled = false);
bool drawicon(tbmp& bmp, const trect& clip, const trect& rect, std::string_view name, uint32_t colour,
              bool disabled = false);
