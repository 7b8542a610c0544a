// Section index:
//   parsing style texts and colour codes
//   bands and derived colours
//   the registry and its built-in styles
//   the current style
#include "fenncore/system/framestyles.h"

#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>

namespace {

// The value an unset frame colour holds; codecolour checks for it before masking and swaps in
// white for Frame or grey for Frame 2.
constexpr uint32_t unsetframecolour = 0x1FFFFFFF;

// Lower-cases ASCII letters only, without the locale, so names and letter codes compare the same
// everywhere.
char lowerchar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Strips spaces, tabs and carriage returns from both ends; a text of only those characters gives
// the empty string.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Keeps empty parts: "a||b" gives three parts and an empty text gives one empty part, so callers
// trim and skip empties themselves.
std::vector<std::string> split(const std::string& text, const std::string& separators) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find_first_of(separators, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// Leading digits as a number, capped so that long digit runs cannot
// overflow; `found` tells whether there was any digit.
int32_t leadingnumber(const std::string& text, size_t from, bool* found = nullptr) {
    // Reading stops at the first non-digit, so "250x" gives 250. The cap of 100000 keeps v * 10 +
    // 9 inside int32 however long the run is, and the remaining digits are still consumed.
    int32_t v = 0;
    size_t i = from;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min(v * 10 + (text[i] - '0'), 100000);
    if (found != nullptr) *found = i > from;
    return v;
}

// Only the letters s and d change. The digit forms 1 and 2 are left as written, so they are not
// affected by an "x".
char swapletter(char c, bool swapped) {
    if (!swapped) return c;
    if (c == 's') return 'd';
    if (c == 'd') return 's';
    return c;
}

} // namespace

// ---- parsing style texts and colour codes ---------------------------------------

tcolourcode parsecolourcode(const std::string& codetext) {
    // An empty code keeps the defaults s, d and 0, which is pure Frame. A single letter such as
    // "w" gets d as its unused second letter. A percentage that does not start with a digit, as in
    // "sdx", reads as 0.
    const std::string code = trimmed(codetext);
    tcolourcode out;
    if (code.empty()) return out;
    out.first = lowerchar(code[0]);
    out.second = code.size() >= 2 ? lowerchar(code[1]) : 'd';
    out.percent = code.size() > 2 ? std::clamp(leadingnumber(code, 2), 0, 100) : 0;
    return out;
}

tparsedstyle parseframestyle(const std::string& text) {
    tparsedstyle style;
    bool swapped = false;
    for (const std::string& rawpart : split(text, "|\n")) {
        const std::string part = trimmed(rawpart);
        if (part.empty()) continue;
        // An "m" part counts only when a digit follows it, so "m" alone falls through to band
        // parsing. When several "m" parts appear, the last one wins.
        if (lowerchar(part[0]) == 'm' && part.size() > 1 && part[1] >= '0' && part[1] <= '9') {
            style.recommended = std::clamp(leadingnumber(part, 1), 0, 1000);
            continue;
        }
        std::vector<std::string> fields;
        for (const std::string& f : split(part, ",")) {
            const std::string field = trimmed(f);
            // The toggle takes effect while this part's fields are still being read, and the swap
            // is applied after the loop. So an "x" anywhere in a part already affects that part's
            // band, and two "x" cancel out.
            if (field == "x" || field == "X") {
                swapped = !swapped;
                continue;
            }
            fields.push_back(field);
        }
        // A part that held only "x" fields adds no band.
        if (fields.empty()) continue;
        tbandspec band;
        bool hasdigits = false;
        const int32_t width = leadingnumber(fields[0], 0, &hasdigits);
        // An empty width field becomes -1 (all that is left). A width with no leading digit
        // becomes 0, so "150" gives 100 but "a" gives 0. Such a band gets no pixels in framebands
        // and is ignored by derivedframecolours.
        band.percent = fields[0].empty() ? -1 : (hasdigits ? std::clamp(width, 0, 100) : 0);
        band.outer = parsecolourcode(fields.size() > 1 ? fields[1] : "");
        band.inner = parsecolourcode(fields.size() > 2 ? fields[2] : "");
        for (tcolourcode* c : {&band.outer, &band.inner}) {
            c->first = swapletter(c->first, swapped);
            c->second = swapletter(c->second, swapped);
        }
        style.bands.push_back(band);
    }
    return style;
}

namespace {

// The mask drops the top byte that ~ would set, keeping the result a 24-bit colour.
uint32_t inverse(uint32_t colour) { return (~colour) & 0xFFFFFFu; }

// Any other letter, including b and 0, gives black.
uint32_t lettercolour(char letter, uint32_t frame, uint32_t frame2) {
    switch (letter) {
    case 's': case '1': return frame;
    case 'd': case '2': return frame2;
    case 'i': case '3': return inverse(frame);
    case 'j': case '4': return inverse(frame2);
    case 'r': case '5': return 0x0000FFu;
    case 'g': case '8': return 0x808080u;
    case 'w': case '9': return 0xFFFFFFu;
    default: return 0;
    }
}

} // namespace

uint32_t codecolour(const tcolourcode& code, uint32_t frame, uint32_t frame2) {
    if (frame == unsetframecolour) frame = 0xFFFFFFu;
    if (frame2 == unsetframecolour) frame2 = 0x808080u;
    // Masking after the unset check keeps any bits above the 24 colour bits out of the mix.
    frame &= 0xFFFFFFu;
    frame2 &= 0xFFFFFFu;
    const uint32_t a = lettercolour(code.first, frame, frame2);
    const uint32_t b = lettercolour(code.second, frame, frame2);
    // Each channel is a weighted average that truncates. For example, Frame 0xFFFFFF with "sb60"
    // gives (255 * 40 + 0 * 60) / 100 = 102 per channel, so 0x666666; no channel can exceed 255.
    const uint32_t p = static_cast<uint32_t>(std::clamp(code.percent, 0, 100));
    uint32_t out = 0;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const uint32_t ca = (a >> shift) & 0xFFu;
        const uint32_t cb = (b >> shift) & 0xFFu;
        out |= ((ca * (100 - p) + cb * p) / 100) << shift;
    }
    return out;
}

// ---- bands and derived colours ------------------------------------------------------

std::vector<tframeband> framebands(const tparsedstyle& style, int32_t framewidth, uint32_t frame, uint32_t frame2) {
    std::vector<tframeband> out;
    int32_t free = std::max(framewidth, 0);
    for (const tbandspec& b : style.bands) {
        if (free <= 0) break;
        // Percentages round to the nearest pixel. For "Flat 2" at 22 pixels: 10 % gives 2, 4 %
        // gives 1 and 82 % gives 18. The final 100 % band wants 22 but gets only the 1 pixel still
        // free, so the widths always sum to at most framewidth.
        const int32_t wanted = b.percent < 0 ? free : (framewidth * b.percent + 50) / 100;
        const int32_t width = std::min(wanted, free);
        // A zero-width band is skipped, but later bands still get their turn.
        if (width <= 0) continue;
        free -= width;
        out.push_back(tframeband{width, codecolour(b.outer, frame, frame2), codecolour(b.inner, frame, frame2)});
    }
    return out;
}

bool derivedframecolours(const tparsedstyle& style, uint32_t frame, uint32_t frame2, uint32_t& outer,
                         uint32_t& fill) {
    const tbandspec* first = nullptr;
    const tbandspec* last = nullptr;
    for (const tbandspec& b : style.bands) {
        // Bands of width -1 count here because only 0 is skipped, even though framebands may give
        // them no pixels.
        if (b.percent == 0) continue;
        if (first == nullptr) first = &b;
        last = &b;
    }
    // outer and fill stay untouched on false; applyframestyle relies on this to keep its Title
    // Background defaults.
    if (first == nullptr) return false;
    outer = codecolour(first->outer, frame, frame2);
    fill = codecolour(last->inner, frame, frame2);
    return true;
}

// ---- the registry and its built-in styles ------------------------------------------

namespace {

struct tregistered {
    std::string name;
    std::string text;
};

// Pairs of name and style text. The registry copies them in this order on first use, so
// framestylenames lists them first.
const char* const builtinstyles[][2] = {
    {"Antique", "m24|20,s,d|10,d,ds20|30,ds20,ds70|30,ds70,ds50|100,ds50,s"},
    {"Antique 2", "m30|30,s,ds10|10,ds10,ds20|20,ds20,ds70|20,ds70,ds50|10,ds50,d|100,d,s"},
    {"Antique 3", "m30|20,s,d|10,d,ds20|20,ds20,ds70|20,ds70,ds50|10,ds50,s|100,s,s"},
    {"Traditional", "m16|80,ss,dd|100,dd,ss"},
    {"Traditional 2", "m16|70,ss,dd|100,dd,ss"},
    {"Traditional 3", "m16|50,ss,dd|10,dd,ss|35,ss,ss|100,dd,dd"},
    {"Traditional 4", "m26|85,s,d|8,d,s|100,s,s"},
    {"Traditional 5", "m26|70,s,d|8,d,s|100,s,s"},
    {"Flat", "m32|20,ss,dd|8,dd,ss|65,ss,ss|100,dd,dd"},
    {"Flat 2", "m22|10,ss,dd|4,dd,ss|82,ss,ss|100,dd,dd"},
    {"Flat 3", "m22|95,ss,sd10|100,dd,dd"},
    {"Flat 4", "m22|95,ss,sd30|100,dd,dd"},
    {"Flat 5", "m22|95,sd30,ss|100,dd,dd"},
    {"Flat 6", "m16|50,s,d|30,d,d|100,d,s"},
    {"Flat 7", "m16|20,s,d|50,d,d|100,d,s"},
    {"Flat 8", "m24|20,s,d|70,d,d|100,d,s"},
    {"Modern", "m5|100,sb60,d"},
    {"Modern 2", "m5|100,s,d"},
    {"Classic", "m40|10,sb60,dd|20,dd,sb60|30,sb80,sb80|5,dd,sb60|5,dd,sb60|100,dd,sb60"},
    {"Classic 2", "m40|10,sb60,dd|20,dd,ss60|30,ss80,ss80|5,dd,sb60|5,dd,sb60|100,dd,ss"},
    {"Classic 3", "m40|10,sw60,dd|20,dd,ss60|30,ss80,ss80|8,dd,sd60|8,dd,sd60|100,dd,ss"},
    {"Lines", "m22|10,ss,dd|5,dd,ss|30,ss,ss|5,dd,dd|30,ss,ss|5,dd,dd|30,ss,ss|100,dd,dd"},
    {"Lines 2", "m22|10,ss,dd|5,dd,ss|20,ss,ss|5,dd,dd|20,ss,ss|5,dd,dd|20,ss,ss|5,dd,dd|20,ss,ss|100,dd,dd"},
    {"Double", "m10|50,ss,dd50|12,dd50,db50|100,db50,dd"},
    {"Double 2", "m24|30,ss,dd50|8,dd50,db50|20,db50,db70|100,db70,dd"},
    {"Double 3", "m24|30,ss,dd50|8,dd50,sd50|20,sd50,sd70|100,sd70,dd"},
    {"Double 4", "m24|30,ss,dd|8,dd,sd50|50,sd50,sd70|100,sd70,dd"},
    {"Double 5", "m27|40,s,d|8,d,s|30,s,s|8,s,d|100,d,s"},
    {"Double 6", "m16|20,s,d|20,d,s60|30,s60,s60|20,s60,d|100,d,s"},
    {"Stacked", "m20|30,s,d|8,d,s|30,s,d|8,d,s|30,s,d|100,d,sd50"},
    {"Stacked 2", "m20|20,s,d|8,d,s|20,s,d|8,d,s|20,s,d|8,d,s|20,s,d|100,d,sd50"},
    {"Stacked 3", "m20|15,s,d|8,d,s|15,s,d|8,d,s|15,s,d|8,d,s|15,s,d|8,d,s|15,s,d|100,d,sd50"},
    {"Stacked 4", "m20|10,s,d|7,d,s|10,s,d|7,d,s|10,s,d|7,d,s|10,s,d|7,d,s|10,s,d|7,d,s|10,s,d|100,d,sd50"},
    {"Stacked 5",
     "m20|10,s,d|6,d,s|10,s,d|7,d,s|10,s,d|7,d,s|10,s,d|7,d,s|10,s,d|7,d,s|10,s,d|7,d,s|10,s,d|100,d,sd50"},
    {"Fuzz", "m10|50,dd,ss50|15,ss50,sb50|100,sb50,sw50"},
    {"Fuzz 2", "m20|50,dd,ss50|15,ss50,sw50|100,sw50,sb50"},
    {"Fuzz 3", "m20|50,dd,ss50|15,ss50,sw50|100,sw50,sw50"},
    {"Old World", "m14|50,ss,dd|100,dd,ss"},
    {"Modern Insert", "m40|20,sb62,dd|56,d,sb62|17,sb55,sb55|8,sb55,dd|100,d,d"},
    {"Gallery", "m22|10,ss60,dd|10,dd,sb60|67,ss80,ss80|8,sb80,dd|100,dd,sb100"},
    {"Gallery 2", "m22|10,ss60,dd|10,dd,sb60|67,ss80,sb80|8,sb80,dd|100,dd,sb100"},
    {"Gallery 3", "m22|10,ss60,dd|10,dd,sb60|67,sb70,ss70|8,ss70,dd|100,dd,sb100"},
};

// A case-insensitive equality for ASCII names of equal length.
bool samename(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerchar(a[i]) != lowerchar(b[i])) return false;
    return true;
}

std::vector<tregistered>& registry() {
    // The function-local static is built once, on the first call from any of the registry
    // functions. The pointers that findstyle returns point into this vector, so they must not be
    // kept across registerframestyle, whose push_back may reallocate.
    static std::vector<tregistered> styles = [] {
        std::vector<tregistered> list;
        for (const auto& s : builtinstyles) list.push_back(tregistered{s[0], s[1]});
        return list;
    }();
    return styles;
}

const tregistered* findstyle(const std::string& name) {
    // The first case-insensitive match wins. Because registration rejects taken names, there is at
    // most one match.
    for (const tregistered& r : registry())
        if (samename(r.name, name)) return &r;
    return nullptr;
}

} // namespace

bool registerframestyle(const std::string& name, const std::string& text) {
    std::vector<tregistered>& list = registry();
    // A name that differs from an existing one only in case counts as taken, since findstyle
    // ignores case.
    if (name.empty() || static_cast<int32_t>(list.size()) >= maxframestyles || findstyle(name) != nullptr) return false;
    list.push_back(tregistered{name, text});
    return true;
}

std::vector<std::string> framestylenames() {
    std::vector<std::string> names;
    for (const tregistered& r : registry()) names.push_back(r.name);
    return names;
}

std::string framestyletext(const std::string& name) {
    if (const tregistered* r = findstyle(name)) return r->text;
    // The fallback goes through the registry again, so a registry without "Flat" ends at the
    // literal single band below.
    if (const tregistered* flat = findstyle("flat")) return flat->text;
    return "100,ss,dd";
}

// ---- the current style ---------------------------------------------------------------

namespace {

// Starts as Flat, parsed when current() is first called, so currentframestyle never sees an empty
// default.
struct tcurrent {
    std::string name = "Flat";
    tparsedstyle style = parseframestyle(framestyletext("Flat"));
};

tcurrent& current() {
    static tcurrent c;
    return c;
}

} // namespace

void applyframestyle(const std::string& name, uint32_t frame, uint32_t frame2) {
    tcurrent& c = current();
    // The cache is keyed by the exact name, so "flat" after "Flat" re-parses the same text. A
    // registered name's text cannot change, since duplicates are refused, so skipping the parse is
    // enough.
    if (name != c.name) {
        c.style = parseframestyle(framestyletext(name));
        c.name = name;
    }
    // Both values start at the Title set's Background, which is what remains when the style has no
    // band with a width.
    uint32_t outer = titleset().background;
    uint32_t fill = outer;
    derivedframecolours(c.style, frame, frame2, outer, fill);
    // The Standard and Title sets always receive the same derived colour and fill.
    for (tvirtualinfo* set : {&standardset(), &titleset()}) {
        set->framederived = outer;
        set->framefill = fill;
    }
}

const tparsedstyle& currentframestyle() { return current().style; }
const std::string& currentframestylename() { return current().name; }
// The last "m" value of the current style, or 0 when the style gives none.
int32_t recommendedframesize() { return current().style.recommended; }
