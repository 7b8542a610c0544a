/*
 * Turns numbers into display text, and checks or escapes UTF-8 names. percenttext() and sizetext()
 * clamp or scale a value and round it to four decimals, then pass it to twodecimals(), which cuts
 * it and groups its digits with thousands(). utf8sequence() decodes one sequence at a time for
 * validutf8() and escapedname().
 */
#include "textformat.h"

#include <cmath>

std::string thousands(int64_t v) {
    const bool negative = v < 0;
    // Negating in unsigned arithmetic gives the magnitude of every value, INT64_MIN included,
    // where negating the signed value would overflow.
    uint64_t u = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    std::string digits = std::to_string(u);
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A comma goes before each digit that has a multiple of three digits after it, so 1234567
        // gives "1,234,567".
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

namespace {

// Writes a non-negative value with its whole part and two decimals, cut off.
std::string twodecimals(double value) {
    // The negated test turns NaN as well as negative values into 0.
    if (!(value > 0)) value = 0;
    const auto hundredths = static_cast<int64_t>(std::floor(value * 100.0));
    const int64_t whole = hundredths / 100;
    const int64_t frac = hundredths % 100;
    return thousands(whole) + "." + (frac < 10 ? "0" : "") + std::to_string(frac);
}

} // namespace

std::string percenttext(double done, double total) {
    double p = total != 0 ? done / total * 100.0 : 0.0;
    // A NaN ratio fails this test and becomes 0.
    if (!(p >= 0)) p = 0;
    if (p > 100) p = 100;
    // Rounding to 4 decimals first keeps values such as 0.29 * 100 from
    // showing as 28.99 through binary representation error.
    p = std::round(p * 10000.0) / 10000.0;
    return twodecimals(p) + "%";
}

std::string sizetext(int64_t bytes) {
    if (bytes < 1000) return thousands(bytes) + " B";
    double unit = 1000.0;
    const char* name = "KB";
    if (bytes >= 1000000000LL) {
        unit = 1e9;
        name = "GB";
    } else if (bytes >= 1000000LL) {
        unit = 1e6;
        name = "MB";
    }
    // Example: 1,099,999 bytes is 1.099999 MB, which rounds to 1.1 at four decimals and shows as
    // "1.10 MB" rather than being cut to "1.09 MB".
    const double v = std::round(static_cast<double>(bytes) / unit * 10000.0) / 10000.0;
    return twodecimals(v) + " " + name;
}

// ---- validating and escaping UTF-8 ---------------------------------------------

namespace {

// The code point of the well-formed sequence at `at` and its length in
// bytes; 0 bytes when no well-formed sequence starts there.
size_t utf8sequence(const std::string& text, size_t at, uint32_t& cp) {
    const auto c = static_cast<unsigned char>(text[at]);
    cp = c;
    if (c < 0x80) return 1;
    size_t more = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        more = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        more = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        more = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // The last continuation byte sits at at + more, so it must lie inside the text; a truncated
    // sequence fails.
    if (at + more >= text.size()) return 0;
    for (size_t k = 1; k <= more; ++k) {
        const auto d = static_cast<unsigned char>(text[at + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Starting the 2-byte leads at 0xC2 already excludes their overlong forms, so the longer forms
    // are checked here by value. Example: E2 80 AE decodes to 0x202E and passes.
    if ((more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return more + 1;
}

// Characters that are valid but change how the text around them is shown.
bool hiddencontrol(uint32_t cp) {
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069) || cp == 0x2028 || cp == 0x2029;
}

constexpr char hexdigits[] = "0123456789abcdef";

} // namespace

bool validutf8(const std::string& text) {
    uint32_t cp = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8sequence(text, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string escapedname(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    uint32_t cp = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8sequence(text, i, cp);
        // Undecodable bytes and ASCII controls are escaped one byte at a time, so the bytes after
        // a bad lead get their own chance to start a sequence.
        if (n == 0 || (n == 1 && (cp < 32 || cp == 127))) {
            const auto u = static_cast<unsigned char>(text[i]);
            if (u == '\n') {
                out += "\\n";
            } else if (u == '\r') {
                out += "\\r";
            } else if (u == '\t') {
                out += "\\t";
            } else {
                out += "\\x";
                out += hexdigits[u >> 4];
                out += hexdigits[u & 15];
            }
            ++i;
            continue;
        }
        if (cp == '\\') {
            out += "\\\\";
        } else if (hiddencontrol(cp)) {
            out += "\\u";
            // Four hex digits are enough because every code point hiddencontrol() accepts is at
            // most 0x2069.
            for (int shift = 12; shift >= 0; shift -= 4) out += hexdigits[(cp >> shift) & 15];
        } else {
            out.append(text, i, n);
        }
        i += n;
    }
    return out;
}
