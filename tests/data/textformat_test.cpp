/*
 * Checks the text formatters. percenttext turns a done/total pair into a percentage with two
 * decimals, and sizetext scales a byte count by powers of 1000 with units from B to GB.
 * escapedname renders a file name as one line, in which control bytes, invalid UTF-8 and certain
 * code points become backslash escapes. validutf8 reports whether bytes form well-formed UTF-8.
 */
#include "fenncore/data/textformat.h"

#include <gtest/gtest.h>

namespace {

TEST(textformat, PercentAndSizeTexts) {
    struct {
        double done, total;
        const char* want;
    } percents[] = {
        {1, 1, "100.00%"}, {0, 5, "0.00%"}, {4567, 10000, "45.67%"}, {2, 3, "66.66%"},
        {29, 100, "29.00%"}, {-3, 10, "0.00%"}, {30, 10, "100.00%"}, {1, 0, "0.00%"},
    };
    // Decimals are cut, not rounded (2/3 gives 66.66%), results are clamped to 0..100%, and a zero
    // total gives 0.00%.
    for (const auto& c : percents) EXPECT_EQ(percenttext(c.done, c.total), c.want) << c.done << "/" << c.total;

    struct {
        int64_t bytes;
        const char* want;
    } sizes[] = {
        {0, "0 B"}, {999, "999 B"}, {1000, "1.00 KB"}, {1100, "1.10 KB"}, {999999, "999.99 KB"},
        {1000000, "1.00 MB"}, {45678901, "45.67 MB"}, {1234567890123, "1,234.56 GB"},
    };
    // Units step by 1000 with two cut decimals (999999 gives 999.99 KB), and GB is the largest
    // unit used; the whole part takes comma grouping, so 1234567890123 gives 1,234.56 GB.
    for (const auto& c : sizes) EXPECT_EQ(sizetext(c.bytes), c.want) << c.bytes;
}

TEST(textformat, EscapedNamesAreOneUnambiguousLine) {
    struct {
        const char* name;
        const char* want;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"caf\xC3\xA9 \xE6\x97\xA5\xF0\x9F\x98\x80", "caf\xC3\xA9 \xE6\x97\xA5\xF0\x9F\x98\x80"},
        {"a\nb", "a\\nb"},                       // a real newline
        {"a\\nb", "a\\\\nb"},                   // a backslash and an n
        {"t\tr\r\x1b\x7f", "t\\tr\\r\\x1b\\x7f"},
        {"doc\xE2\x80\xAEtxt.exe", "doc\\u202etxt.exe"},
        {"\xE2\x80\xAA\xE2\x81\xA6\xE2\x81\xA9\xE2\x80\x8E\xE2\x80\x8F", "\\u202a\\u2066\\u2069\\u200e\\u200f"},
        {"line\xE2\x80\xA8sep\xC2\x85", "line\\u2028sep\\u0085"},
        {"bad\xFF\xC3", "bad\\xff\\xc3"},          // stray byte, cut-off sequence
        {"\xC0\xAF\xED\xA0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"},  // overlong, surrogate
    };
    // Valid UTF-8 passes unchanged. A backslash is doubled, so an escaped newline cannot be
    // mistaken for a backslash followed by n. Control bytes become \n, \t, \r or \xHH, and each
    // byte outside a valid sequence becomes its own lowercase \xHH.
    for (const auto& c : cases) EXPECT_EQ(escapedname(c.name), c.want) << c.want;

    EXPECT_TRUE(validutf8("caf\xC3\xA9"));
    EXPECT_FALSE(validutf8("caf\xC3"));
    EXPECT_FALSE(validutf8("\xF4\x90\x80\x80"));  // past U+10FFFF
}

} // namespace
