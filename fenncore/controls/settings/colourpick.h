#pragma once

#include <cstdint>
#include <string>

class tbasicsystem;

// What the colour controls (swatch, matrix, picker panel) share: the text
// forms a colour is copied in, reading a pasted text back, and reading the
// colour that is on the screen. Colours are 0x00BBGGRR.

// 255 minus each of red, green and blue.
uint32_t invertcolour(uint32_t colour);
// Red, green and blue as a colour, each clamped to 0..255.
uint32_t rgbof(int32_t red, int32_t green, int32_t blue);

// "#" and six upper-case hexadecimal digits, red first: "#FF8000".
std::string colourhex(uint32_t colour);
// Red, green and blue in decimal separated by ",": "255,128,0".
std::string colourrgb(uint32_t colour);
// The colour value as a whole number: "33023".
std::string colournumber(uint32_t colour);

// Reads a pasted text (trimmed first):
//   "#" and three or six hexadecimal digits   red, green, blue ("#f80" is
//                                             "#FF8800"); grey 127 when the
//                                             digits cannot be read
//   no comma                                  a whole number, below 0 taken
//                                             as 0, of which the low 24
//                                             bits are the colour
//   commas                                    red, green and blue in
//                                             decimal, each clamped to
//                                             0..255, a missing one 0
uint32_t colourfromtext(const std::string& text);

// The colour the window shows at a point of its client area, read from the
// window system's off-screen buffer, which holds what is on the screen.
// False outside the buffer.
bool screencolour(tbasicsystem& sys, int32_t x, int32_t y, uint32_t& colour);
