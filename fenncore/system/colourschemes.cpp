// Section index:
//   entries and missing values
//   brightness adjustment
//   text forms: writing, reading, pasted texts
//   schemes and colour sets
//   built-in schemes
//   names: files, custom slots, finding and loading
//   legibility and applying
#include "fenncore/system/colourschemes.h"

#include "fenncore/files/fileaccess.h"
#include "fenncore/files/paths.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/system/schemetables.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Packs red into the low byte, green into bits 8 to 15 and blue into bits 16 to 23, so rgb(1, 2,
// 3) is 0x030201; component reads them back in the same order.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }
constexpr uint32_t white = 0xFFFFFFu;

// Index 0 gives the low byte (red in rgb's order), 1 green, 2 blue.
int32_t component(uint32_t colour, int32_t index) { return static_cast<int32_t>((colour >> (8 * index)) & 0xFFu); }

// Lowers only ASCII A to Z; every other byte passes unchanged, so names compare without case only
// for ASCII letters.
char lowerchar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Letters compare without case; texts of different lengths never match.
bool sameletters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerchar(a[i]) != lowerchar(b[i])) return false;
    return true;
}

// The size check comes first so that substr never yields a piece shorter than the prefix.
bool startsletters(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && sameletters(text.substr(0, prefix.size()), prefix);
}

// The entries in ascending order, as the text forms list them.
const std::vector<int32_t>& entrylist() {
    // Built once, on first use, from schemeentry over 0 to schemeentrylimit - 1; every loop over
    // entries and both text forms follow this order.
    static const std::vector<int32_t> list = [] {
        std::vector<int32_t> out;
        for (int32_t e = 0; e < schemeentrylimit; ++e)
            if (schemeentry(e)) out.push_back(e);
        return out;
    }();
    return list;
}

} // namespace

// ---- entries and missing values ----------------------------------------------

tscheme::tscheme() {
    // Every entry number starts at its missing value, so a text that names only some entries
    // leaves the others at these values.
    for (int32_t e : entrylist()) entry[static_cast<size_t>(e)] = schemeentrymissing(e);
}

// Entries 1 and 2 are the frame pair, 50 to 58 the nine colours of the standard set and 100 to 108
// those of the title set (see schemetosets); 20 colour entries in all.
bool schemecolourentry(int32_t number) {
    return number == 1 || number == 2 || (number >= 50 && number <= 58) || (number >= 100 && number <= 108);
}

// Adds the generator entries generatorfirst to generatorfirst + generatorcount - 1, which the
// decimal form carries and the hexadecimal form leaves out.
bool schemeentry(int32_t number) {
    return schemecolourentry(number) || (number >= generatorfirst && number < generatorfirst + generatorcount);
}

// Entries 1, 2 and 51 have their own values; generators default to white and every other entry to
// zero.
uint32_t schemeentrymissing(int32_t number) {
    if (number == 1) return 15;
    if (number == 2) return 255;
    if (number == 51) return 21;
    if (number >= generatorfirst) return white;
    return 0;
}

// ---- brightness adjustment -----------------------------------------------------

int32_t adjustcomponent(int32_t component, int32_t adjustment) {
    // Zero adjustment only clamps, so adjustscheme can skip it.
    if (adjustment == 0) return std::clamp(component, 0, 255);
    // The adjustment is a percentage limited to -100 to 100; component 200 with 20 gives
    // (2*200*120 + 100) / 200 = 240, and 255 with 10 gives 281, clamped to 255.
    adjustment = std::clamp(adjustment, -100, 100);
    // A zero component counts as 1 so that brightening still moves it: with 50, (2*1*150 + 100) /
    // 200 = 2.
    const int32_t c = std::max(std::clamp(component, 0, 255), 1);
    // c * (100 + a) / 100, rounded half up; the product is never negative.
    return std::clamp((2 * c * (100 + adjustment) + 100) / 200, 0, 255);
}

// Every entry, generators included, has each of its three components adjusted on its own.
void adjustscheme(tscheme& scheme, int32_t adjustment) {
    if (adjustment == 0) return;
    for (int32_t e : entrylist()) {
        const uint32_t c = scheme.entry[static_cast<size_t>(e)];
        scheme.entry[static_cast<size_t>(e)] =
            rgb(static_cast<uint32_t>(adjustcomponent(component(c, 0), adjustment)),
                static_cast<uint32_t>(adjustcomponent(component(c, 1), adjustment)),
                static_cast<uint32_t>(adjustcomponent(component(c, 2), adjustment)));
    }
}

// ---- text forms: writing, reading, pasted texts --------------------------------

namespace {

// Writes v as exactly three digits with leading zeros, so 7 gives "007"; only 0 to 999 come out as
// digits.
void threedigits(std::string& out, int32_t v) {
    out += static_cast<char>('0' + v / 100);
    out += static_cast<char>('0' + v / 10 % 10);
    out += static_cast<char>('0' + v % 10);
}

// A field of three characters as a number; reading stops at the first
// character that is not a digit.
int32_t fieldvalue(std::string_view field) {
    // "12x" reads as 12 and " 12" as 0.
    int32_t v = 0;
    for (char c : field) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Answers the value of a hexadecimal digit in either case, or -1 for any other character.
int32_t hexdigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lowerchar(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// After the four-letter prefix come groups of 12 digits: entry number, then red, green and blue,
// three each. "col2001015000000" sets entry 1 to red 15. Groups naming no entry are skipped,
// components above 255 are clamped, and a trailing group shorter than 12 characters is ignored.
void readdecimal(std::string_view text, tscheme& scheme) {
    for (size_t at = 4; at + 12 <= text.size(); at += 12) {
        const int32_t e = fieldvalue(text.substr(at, 3));
        if (!schemeentry(e)) continue;
        const auto r = static_cast<uint32_t>(std::min(fieldvalue(text.substr(at + 3, 3)), 255));
        const auto g = static_cast<uint32_t>(std::min(fieldvalue(text.substr(at + 6, 3)), 255));
        const auto b = static_cast<uint32_t>(std::min(fieldvalue(text.substr(at + 9, 3)), 255));
        scheme.entry[static_cast<size_t>(e)] = rgb(r, g, b);
    }
}

// Eight hexadecimal digits at a time; the first group that is not eight
// hexadecimal digits ends the reading.
void readhex(std::string_view text, tscheme& scheme) {
    // Each group is the entry number as the top byte followed by the packed colour, blue first;
    // "01000080" sets entry 1 to 0x000080, which is red 128.
    for (size_t at = 4; at + 8 <= text.size(); at += 8) {
        uint32_t v = 0;
        for (size_t i = 0; i < 8; ++i) {
            const int32_t d = hexdigit(text[at + i]);
            if (d < 0) return;
            v = (v << 4) | static_cast<uint32_t>(d);
        }
        const auto e = static_cast<int32_t>(v >> 24);
        if (schemeentry(e)) scheme.entry[static_cast<size_t>(e)] = v & 0xFFFFFFu;
    }
}

} // namespace

// One 12-digit group for every entry, generators included, in ascending order, which readdecimal
// reads back unchanged; the size is known in advance, hence the reserve.
std::string decimalform(const tscheme& scheme) {
    std::string out = "col2";
    out.reserve(4 + 12 * entrylist().size());
    for (int32_t e : entrylist()) {
        const uint32_t c = scheme.entry[static_cast<size_t>(e)];
        threedigits(out, e);
        for (int32_t i = 0; i < 3; ++i) threedigits(out, component(c, i));
    }
    return out;
}

// Wraps the text in parentheses, which readscheme looks for, and writes eight digits per colour
// entry from the highest nibble down; generators are left out, so reading it back gives them their
// missing white.
std::string hexform(const tscheme& scheme) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "(col3";
    for (int32_t e : entrylist()) {
        if (!schemecolourentry(e)) continue;
        const uint32_t v = (static_cast<uint32_t>(e) << 24) | (scheme.entry[static_cast<size_t>(e)] & 0xFFFFFFu);
        for (int32_t shift = 28; shift >= 0; shift -= 4) out += digits[(v >> shift) & 15u];
    }
    out += ')';
    return out;
}

// The prefix matches without case. Reading goes into a fresh scheme, so entries the text does not
// name take their missing values, and `scheme` changes only when the prefix is known; "col2" alone
// gives every entry missing and still answers true.
bool parsescheme(std::string_view text, tscheme& scheme) {
    tscheme read;
    if (startsletters(text, "col2")) {
        readdecimal(text, read);
    } else if (startsletters(text, "col3")) {
        readhex(text, read);
    } else {
        return false;
    }
    scheme = read;
    return true;
}

bool readscheme(std::string_view text, int32_t adjustment, tscheme& scheme) {
    // Only the first pastedtextlimit characters are looked at. With a '(' the text is what follows
    // it up to the next ')', or to the end; without one, reading starts at the first 'C' or 'c'.
    text = text.substr(0, std::min(text.size(), pastedtextlimit));
    const size_t open = text.find('(');
    if (open != std::string_view::npos) {
        text = text.substr(open + 1);
        const size_t close = text.find(')');
        if (close != std::string_view::npos) text = text.substr(0, close);
    } else {
        const size_t c = text.find_first_of("Cc");
        if (c == std::string_view::npos) return false;
        text = text.substr(c);
    }
    tscheme read;
    if (!parsescheme(text, read)) return false;
    // The adjustment applies to the parsed scheme before it is handed out; on any failure `scheme`
    // is left as it was.
    adjustscheme(read, adjustment);
    scheme = read;
    return true;
}

// Whichever form was pasted, the answer is the decimal form after adjustment; `message` is set
// only on failure and `normalised` only on success.
bool readscheme(std::string_view text, int32_t adjustment, std::string& normalised, std::string& message) {
    tscheme scheme;
    if (!readscheme(text, adjustment, scheme)) {
        message = "Unknown format";
        return false;
    }
    normalised = decimalform(scheme);
    return true;
}

// ---- schemes and colour sets -------------------------------------------------------

namespace {

// Copies entries first to first + 8 into the set in a fixed order; getnine uses the same order, so
// the two must change together.
void setnine(const tscheme& s, int32_t first, tvirtualinfo& set) {
    const auto at = [&](int32_t i) { return s.entry[static_cast<size_t>(first + i)]; };
    set.background = at(0);
    set.border = at(1);
    set.highlight = at(2);
    set.hover = at(3);
    set.text = at(4);
    set.texthighlight = at(5);
    set.textdisable = at(6);
    set.disable = at(7);
    set.disableborder = at(8);
}

void getnine(const tvirtualinfo& set, int32_t first, tscheme& s) {
    const uint32_t nine[9] = {set.background, set.border, set.highlight, set.hover, set.text,
                              set.texthighlight, set.textdisable, set.disable, set.disableborder};
    // Masking to 24 bits keeps any bits above blue out of the scheme, where the hexadecimal form
    // puts the entry number in the top byte.
    for (int32_t i = 0; i < 9; ++i) s.entry[static_cast<size_t>(first + i)] = nine[i] & 0xFFFFFFu;
}

} // namespace

// The frame pair goes to both sets, entries 50 to 58 to the standard set, 100 to 108 to the title
// set and the generators to an array of generatorcount; a null pointer skips its part.
void schemetosets(const tscheme& scheme, tvirtualinfo* standard, tvirtualinfo* title, uint32_t* generators) {
    for (tvirtualinfo* set : {standard, title}) {
        if (set == nullptr) continue;
        set->frame = scheme.entry[1];
        set->frame2 = scheme.entry[2];
    }
    if (standard != nullptr) setnine(scheme, 50, *standard);
    if (title != nullptr) setnine(scheme, 100, *title);
    if (generators != nullptr)
        for (int32_t i = 0; i < generatorcount; ++i)
            generators[i] = scheme.entry[static_cast<size_t>(generatorfirst + i)];
}

// The frame pair comes from the standard set, or from the title set when there is none; whatever
// has no source keeps its missing value.
tscheme schemefromsets(const tvirtualinfo* standard, const tvirtualinfo* title, const uint32_t* generators) {
    tscheme s;
    if (standard != nullptr) {
        s.entry[1] = standard->frame & 0xFFFFFFu;
        s.entry[2] = standard->frame2 & 0xFFFFFFu;
        getnine(*standard, 50, s);
    } else if (title != nullptr) {
        s.entry[1] = title->frame & 0xFFFFFFu;
        s.entry[2] = title->frame2 & 0xFFFFFFu;
    }
    if (title != nullptr) getnine(*title, 100, s);
    if (generators != nullptr)
        for (int32_t i = 0; i < generatorcount; ++i)
            s.entry[static_cast<size_t>(generatorfirst + i)] = generators[i] & 0xFFFFFFu;
    return s;
}

std::string schemetext(const tvirtualinfo* standard, const tvirtualinfo* title, const uint32_t* generators) {
    return decimalform(schemefromsets(standard, title, generators));
}

// ---- built-in schemes --------------------------------------------------------------

const std::vector<std::string>& builtinschemes() {
    // Names in the order builtinnames gives, collected once.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const tbuiltinname& n : builtinnames()) out.emplace_back(n.name);
        return out;
    }();
    return names;
}

bool builtinscheme(std::string_view name, tscheme& scheme) {
    // The name matches without case. Table rows fill the colour entries in ascending order, one
    // row each, so a table needs one row per colour entry; generators stay white. A table number
    // out of range answers false at once, without trying later names.
    const auto tables = basetables();
    for (const tbuiltinname& n : builtinnames()) {
        if (!sameletters(name, n.name)) continue;
        if (n.table < 0 || static_cast<size_t>(n.table) >= tables.size()) return false;
        const tbasetable& t = tables[static_cast<size_t>(n.table)];
        tscheme s;
        int32_t row = 0;
        for (int32_t e : entrylist()) {
            if (!schemecolourentry(e)) continue;
            s.entry[static_cast<size_t>(e)] = rgb(t.rgb[row][0], t.rgb[row][1], t.rgb[row][2]);
            ++row;
        }
        adjustscheme(s, n.adjustment);
        scheme = s;
        return true;
    }
    return false;
}

// ---- names: files, custom slots, finding and loading -----------------------------------

std::string schemefile(const std::string& name) {
    // Empty names, "." and "..", and names starting with '?' or '@' have no file; an empty answer
    // means no file.
    if (name.empty() || name == "." || name == ".." || name.front() == '?' || name.front() == '@') return "";
    // A scheme file is one file of the schemes folder: a name that reaches
    // into another folder could make the editor write anywhere.
    if (name.find_first_of("/\\") != std::string::npos || unsafepath(name)) return "";
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32) return "";
    return schemesfolder() + name + ".kcs";
}

// "?custom" in any case followed by exactly one digit gives 0 to 9, so "?Custom3" is 3; "?custom"
// alone or "?custom12" sets *malformed and answers -1, and a name without the prefix answers -1
// with *malformed false.
int32_t customslot(std::string_view name, bool* malformed) {
    if (malformed != nullptr) *malformed = false;
    if (!startsletters(name, "?custom")) return -1;
    const std::string_view rest = name.substr(7);
    if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') return rest[0] - '0';
    if (malformed != nullptr) *malformed = true;
    return -1;
}

namespace {

// Capping at 1000 keeps a long run of digits from overflowing; `found` tells whether any digit was
// there.
int32_t leadingnumber(const std::string& text, size_t from, bool& found) {
    int32_t v = 0;
    size_t i = from;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min(v * 10 + (text[i] - '0'), 1000);
    found = i > from;
    return v;
}

// A stored text as a scheme; what does not read gives every entry missing.
tscheme storedscheme(const std::string& text) {
    // readscheme leaves s untouched on failure, so s keeps the constructor's missing values.
    tscheme s;
    readscheme(text, 0, s);
    return s;
}

} // namespace

// A plain name is a scheme file, "?customN" and the pasted key are stored settings, and any other
// "?name" is built in, with "?Default" meaning Soft Green 3 and unknown names falling back to
// Black. False only for an empty name, "?", a bad or absent file, a file too large, or a malformed
// custom name.
bool findscheme(const std::string& name, tscheme& scheme, std::string* message) {
    if (name.empty() || name == "?") return false;
    if (name.front() != '?') {
        const std::string file = schemefile(name);
        if (file.empty() || !fileexists(file)) return false;
        std::string text;
        std::string failure;
        bool toolarge = false;
        // A file that fails to load for any reason but size reads as empty text, so every entry is
        // missing, yet the scheme still counts as found.
        if (!loadtext(file, text, failure, schemefilelimit, toolarge)) text.clear();
        if (toolarge) {
            if (message != nullptr) *message = "Color scheme file too large";
            return false;
        }
        scheme = storedscheme(text);
        return true;
    }
    bool malformed = false;
    const int32_t slot = customslot(name, &malformed);
    if (malformed) return false;
    if (slot >= 0) {
        // Stored texts are read without adjustment; one that does not parse gives every entry its
        // missing value.
        scheme = storedscheme(sysvars()->gets("?custom" + std::to_string(slot)));
        return true;
    }
    if (sameletters(name, pastedschemekey)) {
        scheme = storedscheme(sysvars()->gets(pastedschemekey));
        return true;
    }
    // Drops the leading '?' to get the built-in name.
    const std::string_view builtin = std::string_view(name).substr(1);
    if (sameletters(builtin, "Default")) return builtinscheme("Soft Green 3", scheme);
    if (builtinscheme(builtin, scheme)) return true;
    return builtinscheme("Black", scheme);
}

bool loadscheme(const std::string& name, tvirtualinfo* standard, tvirtualinfo* title, uint32_t* generators) {
    tscheme scheme;
    // The sets are left untouched when the name is not found.
    if (!findscheme(name, scheme)) return false;
    schemetosets(scheme, standard, title, generators);
    return true;
}

// `changed` tells whether anything was written; storing the same text again answers true without
// writing. For a file the comparison needs the old text to load within schemefilelimit; otherwise
// the file is saved again.
bool storescheme(const std::string& name, const std::string& text, bool& changed, std::string& message) {
    changed = false;
    if (name.empty() || name == "?") {
        message = "Bad file name";
        return false;
    }
    if (name.front() != '?') {
        const std::string file = schemefile(name);
        if (file.empty()) {
            message = "Bad file name";
            return false;
        }
        std::string old;
        std::string ignored;
        bool toolarge = false;
        if (fileexists(file) && loadtext(file, old, ignored, schemefilelimit, toolarge) && old == text) return true;
        if (!savetext(file, text, message)) return false;
        changed = true;
        return true;
    }
    std::string key;
    if (startsletters(name, "?custom")) {
        // A slot number out of range still names a slot: the nearest one.
        bool found = false;
        // "?custom12" stores into slot 9; "?custom-1" has no digit after the prefix and fails.
        const int32_t n = leadingnumber(std::string(name), 7, found);
        if (!found) {
            message = "Bad file name";
            return false;
        }
        key = "?custom" + std::to_string(std::clamp(n, 0, 9));
    } else if (sameletters(name, pastedschemekey)) {
        key = pastedschemekey;
    } else {
        message = "Task failed";   // a built-in scheme is never written
        return false;
    }
    // An unchanged text is not set again, so `changed` stays false.
    if (sysvars()->gets(key) == text) return true;
    sysvars()->sets(key, text);
    changed = true;
    return true;
}

// A name is editable when it maps to a scheme file or to a well-formed custom slot; built-in names
// and the pasted key are not.
bool editablescheme(const std::string& name) {
    if (name.empty()) return false;
    if (name.front() != '?') return !schemefile(name).empty();
    return customslot(name) >= 0;
}

// ---- legibility and applying -------------------------------------------------------------

bool colourdiffers(uint32_t colour, uint32_t reference, int32_t distance) {
    // One component differing by at least `distance` is enough: with 30, red 100 against red 129,
    // green and blue equal, does not differ.
    for (int32_t i = 0; i < 3; ++i)
        if (std::abs(component(colour, i) - component(reference, i)) >= distance) return true;
    return false;
}

namespace {

// A colour too close to its reference becomes white when its brightest component lies in 100 to
// 156, otherwise its 24-bit inverse, so 0x202020 becomes 0xDFDFDF.
uint32_t legible(uint32_t colour, uint32_t reference, int32_t distance) {
    if (colourdiffers(colour, reference, distance)) return colour;
    const int32_t top = std::max({component(colour, 0), component(colour, 1), component(colour, 2)});
    if (top >= 100 && top <= 156) return white;
    return (~colour) & 0xFFFFFFu;
}

} // namespace

// Highlight is fixed against the background first, so the highlighted text is then checked against
// the highlight it will really be drawn on; plain text needs a distance of 30, highlights 10.
void checklegibility(tvirtualinfo& set) {
    set.highlight = legible(set.highlight, set.background, 10);
    set.text = legible(set.text, set.background, 30);
    set.texthighlight = legible(set.texthighlight, set.highlight, 10);
}

std::array<uint32_t, generatorcount>& schemegenerators() {
    // The generator colours of the last applied scheme; white until applyscheme runs.
    static std::array<uint32_t, generatorcount> generators = {white, white, white, white, white, white};
    return generators;
}

void applyscheme(const std::string& name) {
    tscheme scheme;
    // A name that is not found falls back to Soft Green 3; then both sets are checked for
    // legibility, while the generators are used as they are.
    if (!findscheme(name, scheme)) builtinscheme("Soft Green 3", scheme);
    schemetosets(scheme, &standardset(), &titleset(), schemegenerators().data());
    checklegibility(standardset());
    checklegibility(titleset());
}
