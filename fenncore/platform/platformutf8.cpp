/*
 * Turns UTF-8 text into code points one at a time. decodesequence accepts only one complete,
 * shortest-form sequence. platformutf8next either steps past that sequence or, when there is none,
 * takes the single byte on its own: 0x80..0x9F go through the 32-entry table and other bytes keep
 * their value.
 */
#include "fenncore/platform/platformutf8.h"

#include "fenncore/data/fennassert.h"

namespace {

// Decodes one well-formed sequence at `pos`; 0 bytes when there is none.
size_t decodesequence(const std::string& text, size_t pos, uint32_t& codepoint) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(pos);
    if (lead < 0x80) {
        codepoint = lead;
        return 1;
    }
    size_t length = 0;
    uint32_t value = 0;
    uint32_t minimum = 0;
    // Leads 0x80..0xC1 and 0xF5..0xFF are refused here, because they are continuation bytes or
    // could only begin overlong forms or values above U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as no sequence, so only its lead byte is
    // consumed.
    if (text.size() - pos < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        const uint8_t next = byte(pos + i);
        // A byte outside 0x80..0xBF ends the sequence early, and the next byte then gets its own
        // chance to start one.
        if ((next & 0xC0u) != 0x80u) return 0;
        value = (value << 6) | (next & 0x3Fu);
    }
    // The minimum rejects overlong forms: E0 80 80 builds 0 from three bytes, which is below
    // 0x800, so the result is 0.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    codepoint = value;
    return length;
}

// Windows-1252 in 0x80..0x9F; its five unassigned bytes stay as they are.
constexpr uint16_t cp1252high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

uint32_t platformutf8next(const std::string& text, size_t& pos) {
    FENN_ASSERT(pos < text.size());
    uint32_t codepoint = 0;
    const size_t length = decodesequence(text, pos, codepoint);
    if (length == 0) {
        const uint8_t byte = static_cast<uint8_t>(text[pos++]);
        // 0xA0..0xFF come back unchanged, as in Latin-1, while 0x80..0x9F index the table by byte
        // - 0x80, so 0x85 reads entry 5.
        return byte >= 0x80 && byte < 0xA0 ? cp1252high[byte - 0x80] : byte;
    }
    pos += length;
    return codepoint;
}
