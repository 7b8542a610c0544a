/*
 * Keeps up to maxcolours distinct 24-bit colours, converts them to and from the comma-separated
 * text of the history file, and loads and saves that file through the settings file helpers.
 * readtext splits the text into lines, parses and clamps each field with number, and passes every
 * colour through enter, which drops duplicates and anything past the limit. text writes the padded
 * form that readtext accepts, so saving and then loading into an empty history gives the same list
 * in the same order.
 */
#include "fenncore/controls/settings/tcolourhistory.h"

#include "fenncore/files/fileaccess.h"
#include "fenncore/files/progfolders.h"

#include <algorithm>
#include <cstdio>

namespace {

// Red goes in the low byte and blue in bits 16 to 23: r 1, g 2, b 3 gives 0x030201.
uint32_t rgbcolour(int32_t r, int32_t g, int32_t b) {
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
}

std::string padded(uint32_t value) {
    char text[8];
    // Only the low byte is printed, so callers shift the wanted channel down first. 7 prints as
    // "007".
    std::snprintf(text, sizeof text, "%03u", static_cast<unsigned>(value & 255u));
    return text;
}

// A decimal number as the line holds it: leading blanks, an optional sign,
// digits; anything else counts as 0. Large numbers saturate so the clamp
// below still sees them as large.
int32_t number(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    // Saturating at 100000 keeps a long digit run from overflowing. "999999999999" reads as 100000
    // and later clamps to 255.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = std::min<int64_t>(value * 10 + (text[i] - '0'), 100000);
    return static_cast<int32_t>(negative ? -value : value);
}

} // namespace

std::string tcolourhistory::filename() { return settingsfolder() + "colhis.txt"; }

bool tcolourhistory::enter(uint32_t colour) {
    // The top byte is dropped before the duplicate check, so 0xFF0000FF and 0x000000FF are one
    // entry.
    colour &= 0xFFFFFFu;
    if (count() >= maxcolours) return false;
    if (std::find(colours.begin(), colours.end(), colour) != colours.end()) return false;
    colours.push_back(colour);
    return true;
}

uint32_t tcolourhistory::colour(int32_t index) const {
    return index >= 0 && index < count() ? colours[static_cast<size_t>(index)] : 0;
}

void tcolourhistory::readtext(const std::string& source) {
    // The added newline gives the last line an end. A CR LF pair yields an empty line between its
    // two characters, which has no comma and is skipped.
    const std::string text = source + "\n";
    size_t start = 0;
    while (start < text.size() && count() < maxcolours) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.find(',') == std::string::npos) continue;
        int32_t parts[3] = {0, 0, 0};
        size_t at = 0;
        for (int32_t k = 0; k < 3; ++k) {
            const size_t comma = line.find(',', at);
            // "12,34" gives red 12, green 34 and blue 0. "1,2,3,4" stops after "3", and " 300"
            // clamps to 255.
            parts[k] = std::clamp(number(line.substr(at, comma == std::string::npos ? std::string::npos : comma - at)), 0, 255);
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
        enter(rgbcolour(parts[0], parts[1], parts[2]));
    }
}

std::string tcolourhistory::text() const {
    std::string out;
    for (const uint32_t c : colours) out += padded(c) + "," + padded(c >> 8) + "," + padded(c >> 16) + "\r\n";
    return out;
}

void tcolourhistory::load(const std::string& file) {
    std::string text;
    std::string message;
    // A failed load keeps whatever was already entered and discards the message.
    if (loadtext(file, text, message)) readtext(text);
}

bool tcolourhistory::save(const std::string& file, std::string& message) const {
    return savesettingstext(file, text(), message);
}

std::string tcolourhistory::label(uint32_t colour) {
    // 0xFF1410 gives "016r, 020g, 255b".
    return padded(colour) + "r, " + padded(colour >> 8) + "g, " + padded(colour >> 16) + "b";
}
