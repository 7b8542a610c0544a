#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct tvirtualinfo;

// Colour schemes: every colour the framework paints with, as numbered
// entries of 24-bit colours (0x00BBGGRR).
//
//   1, 2        Frame, Frame 2 (shared by both colour sets)
//   50 .. 58    the Standard set: Background, Border, Highlight, Hover,
//               Text, Text Highlight, Text Disable, Disable, Disable Border
//   100 .. 108  the Title set, the same nine
//   200 .. 205  the editor's colour generators (kept only in the text form)
//
// Text forms:
//   "col2" then, per entry in ascending order, twelve decimal digits: the
//   entry number, red, green and blue, three digits each;
//   "(col3" then, per colour entry, eight hexadecimal digits of
//   entry * 0x1000000 + colour, and ")": the clipboard form.
//
// Scheme names: "?" + a built-in name (any case), "?Default" (Soft Green 3),
// "?custom0" .. "?custom9" and "?paste_and_use" (texts in the system store),
// any other "?" name (Black), or a name without "?" for the file
// "<name>.kcs" in the schemes folder.

inline constexpr int32_t schemeentrylimit = 206;   // entry numbers 0..205
inline constexpr int32_t generatorfirst = 200;
inline constexpr int32_t generatorcount = 6;
inline constexpr size_t pastedtextlimit = 5000;    // characters of a pasted text that are read
inline constexpr const char* pastedschemekey = "?paste_and_use";
inline constexpr const char* defaultschemename = "?Default";

// A scheme by entry number; the entries that are not part of a scheme stay 0.
struct tscheme {
    tscheme();   // every entry at its missing value
    std::array<uint32_t, schemeentrylimit> entry{};
};

// Entries a scheme has: 1, 2, 50..58, 100..108 and 200..205.
bool schemeentry(int32_t number);
// The colour entries (the above without the generators).
bool schemecolourentry(int32_t number);
// What an entry takes when a text does not give it.
uint32_t schemeentrymissing(int32_t number);

// One colour component moved by a brightness adjustment of -100..100:
// round(c' + c' * a / 100) with c' = max(c, 1), clamped to 0..255. An
// adjustment of 0 leaves the component as it is.
int32_t adjustcomponent(int32_t component, int32_t adjustment);
void adjustscheme(tscheme& scheme, int32_t adjustment);

// The two text forms of a scheme.
std::string decimalform(const tscheme& scheme);
std::string hexform(const tscheme& scheme);
// Reads a text that starts with "col2" or "col3" (either case); false for
// anything else. Entries the text does not give keep their missing value.
bool parsescheme(std::string_view text, tscheme& scheme);

// Reads a pasted text: the first 5,000 characters, narrowed to what lies
// inside "(" .. ")" when they hold a "(", else to what follows the first
// "C" or "c"; then either form, with the brightness adjustment applied.
// On success `normalised` is the decimal form with every entry present;
// on failure `message` is "Unknown format" and `normalised` is untouched.
bool readscheme(std::string_view text, int32_t adjustment, std::string& normalised, std::string& message);
bool readscheme(std::string_view text, int32_t adjustment, tscheme& scheme);

// Between schemes and colour sets. Entries 1 and 2 go to both sets and are
// taken from the Standard set. Any pointer may be null; a missing generator
// array reads as the generators' missing value.
void schemetosets(const tscheme& scheme, tvirtualinfo* standard, tvirtualinfo* title, uint32_t* generators);
tscheme schemefromsets(const tvirtualinfo* standard, const tvirtualinfo* title, const uint32_t* generators);
// The decimal form of the given colours.
std::string schemetext(const tvirtualinfo* standard, const tvirtualinfo* title, const uint32_t* generators);

// The built-in names in the order the scheme list takes them before
// sorting.
const std::vector<std::string>& builtinschemes();
// A built-in scheme by its name without "?" (any case); false when unknown.
bool builtinscheme(std::string_view name, tscheme& scheme);

// The file a scheme name without "?" is kept in, or empty for a name that
// cannot be one file of the schemes folder (empty, a path, "." or "..").
std::string schemefile(const std::string& name);
// Which custom slot a "?custom" name names: 0..9, or -1 when it is no
// custom slot name. `malformed` is set for "?custom" followed by anything
// but one digit.
int32_t customslot(std::string_view name, bool* malformed = nullptr);

// The largest scheme file read: they hold a few kilobytes, and one is read
// at every start.
inline constexpr int64_t schemefilelimit = int64_t{64} * 1024;

// Finds the named scheme (see the name rules above); false when the name
// is not loadable. A stored text that does not read as a scheme gives the
// scheme with every entry missing. A scheme file larger than
// schemefilelimit is not read and not loadable; `message` then says
// "Color scheme file too large".
bool findscheme(const std::string& name, tscheme& scheme, std::string* message = nullptr);
// Loads the named scheme into the records that are given; with none it only
// answers whether the name is loadable.
bool loadscheme(const std::string& name, tvirtualinfo* standard = nullptr, tvirtualinfo* title = nullptr,
                uint32_t* generators = nullptr);

// Keeps a scheme text where the name says: a custom slot (its number
// clamped to 0..9) or "?paste_and_use" in the system store, a file name in
// its file of the schemes folder (written only when the text differs from
// what the file holds). Built-in names are never written. `changed` tells
// whether anything was written; false with `message` when the file could
// not be written or the name keeps no text.
bool storescheme(const std::string& name, const std::string& text, bool& changed, std::string& message);
// Whether a scheme name keeps its text somewhere the user may change it: a
// custom slot or a scheme file (not a built-in, not the pasted scheme).
bool editablescheme(const std::string& name);

// Makes a set readable: Highlight must differ from Background by 10 in
// some channel, Text from Background by 30, Text Highlight from Highlight
// by 10. A colour that does not is replaced by white when its brightest
// channel lies in 100..156, else by its inverse.
void checklegibility(tvirtualinfo& set);
// Whether `colour` passes against `reference` with `distance`.
bool colourdiffers(uint32_t colour, uint32_t reference, int32_t distance);

// The generator colours of the applied scheme (for the editor).
std::array<uint32_t, generatorcount>& schemegenerators();
// Loads the named scheme (Soft Green 3 when it is not loadable) into the
// process-wide Standard and Title sets and the generators, and checks both
// sets for legibility. Fonts and the frame style's derived colours are
// left alone.
void applyscheme(const std::string& name);
