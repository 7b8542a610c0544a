/*
 * Checks that platformutf8next turns each well-formed UTF-8 sequence into one code point, and
 * reads any byte that does not begin a complete, valid sequence as a single Windows-1252
 * character, moving on by that one byte.
 */
#include "fenncore/platform/platformutf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint32_t> decode(const std::string& text) {
    std::vector<uint32_t> result;
    // The loop ends only because each call moves pos forward by at least one byte.
    for (size_t pos = 0; pos < text.size();) result.push_back(platformutf8next(text, pos));
    return result;
}

} // namespace

TEST(platformutf8, DecodesWellFormedTextAndTakesOtherBytesOneByOne) {
    const struct {
        const char* name;
        std::string text;
        std::vector<uint32_t> codepoints;
    } cases[] = {
        {"ascii", "Ab~", {'A', 'b', '~'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"highest", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"embedded nul", std::string("a\0b", 3), {'a', 0, 'b'}},
        // Bytes outside a sequence read as Windows-1252 / Latin-1.
        {"latin-1 letter", "caf\xE9", {'c', 'a', 'f', 0xE9}},
        {"windows-1252 range", "\x80\x9F\x81", {0x20AC, 0x0178, 0x81}},
        {"overlong", "\xC0\xAF", {0xC0, 0xAF}},
        {"overlong three", "\xE0\x80\xAF", {0xE0, 0x20AC, 0xAF}},
        {"surrogate", "\xED\xA0\x80", {0xED, 0xA0, 0x20AC}},
        {"above unicode", "\xF4\x90\x80\x80", {0xF4, 0x0090, 0x20AC, 0x20AC}},
        {"truncated at end", "x\xE2\x82", {'x', 0xE2, 0x201A}},
        {"broken by ascii", "\xE2\x82z", {0xE2, 0x201A, 'z'}},
        {"lone continuation", "\xA9", {0xA9}},
    };
    // Example, "overlong three": E0 80 AF is no valid sequence, so each byte is read alone: E0 as
    // U+00E0, 80 as the euro U+20AC, AF as U+00AF.
    for (const auto& c : cases) EXPECT_EQ(decode(c.text), c.codepoints) << c.name;
}
