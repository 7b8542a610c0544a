#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Text services: fonts are found by family name through the system's font
// matching (so "Arial" or "Courier New" give the nearest installed face),
// measured, and rendered into 8-bit coverage masks that the imaging layer
// blends in any colour. Texts are UTF-8; a byte that is not part of valid
// UTF-8 shows as its Windows-1252 character (see platformutf8.h).
// The program's own fonts, in a folder "fonts" beside the program file (a
// portable copy carries them), are offered beside the system's, and are the
// only fonts where the system has no font configuration at all.

enum : uint32_t { fsbold = 1, fsitalic = 2, fsunderline = 4, fsstrikeout = 8 };

struct tfontmetrics {
    int32_t ascent = 0;     // pixels above the baseline
    int32_t descent = 0;    // pixels below it
    int32_t height = 0;     // line height: ascent + descent
};

// A handle to a face at a pixel size, cached for the life of the process;
// 0 when no font could be found at all. `pixelheight` is the em height in
// pixels (what a negative font height means on Windows); the line height in
// the metrics is somewhat larger. A negative value is taken as its size, and
// sizes are kept within 1..2048.
int32_t platformfont(const std::string& family, int32_t pixelheight, uint32_t style);
tfontmetrics platformfontmetrics(int32_t font);

// A font from one face file (the first face of a collection), for a program
// that brings its own face or a test that must not depend on what the
// system substitutes for a family name; 0 when the file is no face that can
// be read. Bold and italic are made up when the face is not bold or italic
// itself. Characters that the face lacks still come from installed faces.
int32_t platformfontfile(const std::string& file, int32_t pixelheight, uint32_t style);

// The family of the face that the font handle actually uses, such as
// "DejaVu Sans" for "Arial" where Arial is not installed; empty for a bad
// handle.
std::string platformfontfamily(int32_t font);

// Width and height of a line of text in pixels: the sum of the advances
// (with kerning) and the line height. Control characters take no room and
// show nothing. A character missing from the face is drawn from another
// installed face that has it; one that no face has shows as a box of its
// own, the same in every face (an invisible format character that no face
// has takes no room instead), so that no character of a text goes unseen.
bool platformtextextent(int32_t font, const std::string& text, int32_t& width, int32_t& height);

// Renders a line of text into a coverage mask of width x height bytes
// (0 = nothing, 255 = fully covered), top of the line at row 0, the text's
// origin at column 0. The mask is the text extent wide, or wider where the
// last glyph's ink leans past its advance (italics); the height is the line
// height.
bool platformrendertext(int32_t font, const std::string& text, std::vector<uint8_t>& mask, int32_t& width, int32_t& height);

// The font families installed, sorted, without duplicates.
std::vector<std::string> platformfontfamilies();

// Makes `folder` the program's own font folder in place of the one beside
// the program file ("" for none) and starts the font services again: every
// font handle given out before is void. For tests.
void platformsetfontfolder(const std::string& folder);
