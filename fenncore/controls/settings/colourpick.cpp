/*
 * Converts colours, stored as 0x00BBGGRR with red in the low byte, to and from the text forms used
 * for copy and paste. It also reads a colour off the window system's off-screen buffer.
 * colourfromtext picks the parse by the first character and whether a comma is present. Any hex
 * text that cannot be read yields the grey constant.
 */
#include "fenncore/controls/settings/colourpick.h"

#include "fenncore/files/strint.h"
#include "fenncore/imaging/drawing.h"
#include "fenncore/imaging/tbmp.h"
#include "fenncore/system/tbasicsystem.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// 0x7F in each channel, that is grey 127.
constexpr uint32_t pastegrey = 0x7F7F7Fu;

int32_t hexdigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    // Trims spaces, tabs, carriage returns and line feeds from both ends. An all-blank text gives
    // an empty string.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// "#rgb" or "#rrggbb"; grey when the digits do not read.
uint32_t fromhex(const std::string& digits) {
    // Only exactly three or six digits are accepted. "#" alone or "#ffff" gives grey.
    if (digits.size() != 3 && digits.size() != 6) return pastegrey;
    std::vector<int32_t> values;
    for (const char c : digits) {
        const int32_t d = hexdigit(c);
        if (d < 0) return pastegrey;
        values.push_back(d);
    }
    // Each short digit is doubled by multiplying by 17. For example, "#f80" gives 15·17 = 255,
    // 8·17 = 136 and 0, that is #FF8800.
    if (values.size() == 3) return rgbof(values[0] * 17, values[1] * 17, values[2] * 17);
    return rgbof(values[0] * 16 + values[1], values[2] * 16 + values[3], values[4] * 16 + values[5]);
}

} // namespace

uint32_t invertcolour(uint32_t colour) { return ~colour & 0xFFFFFFu; }

uint32_t rgbof(int32_t red, int32_t green, int32_t blue) {
    // Red goes in bits 0 to 7, green in 8 to 15 and blue in 16 to 23, each clamped first.
    return static_cast<uint32_t>(std::clamp(red, 0, 255)) | static_cast<uint32_t>(std::clamp(green, 0, 255)) << 8 |
           static_cast<uint32_t>(std::clamp(blue, 0, 255)) << 16;
}

std::string colourhex(uint32_t colour) {
    char text[8];
    // For example, 0x0080FF prints red first as "#FF8000". The buffer holds the seven characters
    // plus the terminator.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFFu, (colour >> 8) & 0xFFu, (colour >> 16) & 0xFFu);
    return text;
}

std::string colourrgb(uint32_t colour) {
    return std::to_string(colour & 0xFFu) + "," + std::to_string((colour >> 8) & 0xFFu) + "," +
           std::to_string((colour >> 16) & 0xFFu);
}

std::string colournumber(uint32_t colour) { return std::to_string(colour); }

uint32_t colourfromtext(const std::string& text) {
    const std::string t = trimmed(text);
    if (!t.empty() && t[0] == '#') return fromhex(t.substr(1));
    // A plain number below 0 becomes 0, and only its low 24 bits are kept.
    if (t.find(',') == std::string::npos) return static_cast<uint32_t>(std::max(strint(t), 0)) & 0xFFFFFFu;
    int32_t channels[3] = {0, 0, 0};
    size_t start = 0;
    // At most three channels are read. Text after a third comma is ignored, and a missing channel
    // stays 0.
    for (int32_t i = 0; i < 3 && start <= t.size(); ++i) {
        const size_t comma = t.find(',', start);
        const size_t end = comma == std::string::npos ? t.size() : comma;
        // "12, 34, 56" reads as well as "12,34,56".
        channels[i] = strint(trimmed(t.substr(start, end - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return rgbof(channels[0], channels[1], channels[2]);
}

bool screencolour(tbasicsystem& sys, int32_t x, int32_t y, uint32_t& colour) {
    const tbmp& buffer = sys.buffer();
    // The point must lie inside both the buffer and the client area, whichever is smaller.
    if (x < 0 || y < 0 || x >= std::min(buffer.width(), sys.clientwidth()) ||
        y >= std::min(buffer.height(), sys.clientheight()))
        return false;
    colour = pixeltocolour(buffer.row(y)[x]) & 0xFFFFFFu;
    return true;
}
