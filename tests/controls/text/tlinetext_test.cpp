/*
 * Tests the single-line text editor tlinetext and the free text helpers that go with it. The
 * editor's maximum counts characters, not bytes. A character is a whole UTF-8 sequence, so caret,
 * anchor and cuts never land inside one. The tests cover cutting to the first non-empty line,
 * insertion limited by the room left, caret and selection moves, deletion by whole characters,
 * zeroing of storage that a shorter text releases, and ASCII-only case transforms.
 */
#include "fenncore/controls/text/tlinetext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// "é" and "ж" take two bytes, "€" three and "😀" four.
const std::string mixed = "a\xC3\xA9\xD0\xB6\xE2\x82\xAC\xF0\x9F\x98\x80z";

// Appends `unit` `times` times; zero or a negative count gives an empty string.
std::string repeat(const std::string& unit, int32_t times) {
    std::string out;
    for (int32_t i = 0; i < times; ++i) out += unit;
    return out;
}

} // namespace

TEST(tlinetext, KeepsTheFirstNonEmptyLineCutToTheMaximumInCharacters) {
    // Leading breaks of any kind ("\r\n", "\n", "\r") are skipped, and the line ends at the next
    // break.
    EXPECT_EQ(firstline("\r\n\n\rsecond\r\nthird"), "second");
    EXPECT_EQ(firstline("one\n\rtwo"), "one");
    // A text made only of line breaks leaves nothing.
    EXPECT_EQ(firstline("\r\n"), "");

    tlinetext line;
    line.setmaximum(4);
    // Returns true because the text changed; the leading "\n" is skipped and the rest is cut to
    // four characters.
    EXPECT_TRUE(line.settext("\n" + mixed + "\nnext"));
    // Four characters are eight bytes here, none of them split.
    EXPECT_EQ(line.text(), mixed.substr(0, 8));
    EXPECT_EQ(line.length(), 4);
    // After settext the caret sits at the byte end of the kept text.
    EXPECT_EQ(line.caret(), line.text().size());
    // Returns false because cutting gives the same text that is already held.
    EXPECT_FALSE(line.settext(mixed));   // the same text once cut

    // A lower maximum cuts at once and keeps the caret inside.
    line.setmaximum(2);
    // Two characters are 'a' plus a two-byte sequence, 3 bytes, and the caret is pulled back from
    // 8 to 3.
    EXPECT_EQ(line.text(), "a\xC3\xA9");
    EXPECT_EQ(line.caret(), 3u);
}

TEST(tlinetext, InsertingStopsAtTheMaximumAndReplacesTheSelection) {
    tlinetext line;
    line.setmaximum(5);
    line.settext("abcd");
    // "abcd" holds 4 of 5 characters, so the three-byte sequence still fits because it counts as
    // one character.
    EXPECT_TRUE(line.insert("\xE2\x82\xAC"));   // one character left
    EXPECT_EQ(line.length(), 5);
    EXPECT_FALSE(line.hasroom(1));
    // A full line refuses the insert and returns false.
    EXPECT_FALSE(line.insert("x"));
    // A selection of two makes room for two, and no more.
    line.setcaret(1, false);
    line.setcaret(3, true);
    // The room is the maximum minus the length plus the selected characters: 5 - 5 + 2 = 2.
    EXPECT_EQ(line.room(), 2);
    // Only the first line "XYZ" is taken, then cut to the 2 characters of room, so "XY" replaces
    // "bc".
    EXPECT_TRUE(line.insert("XYZ\nignored"));
    EXPECT_EQ(line.text(), "aXYd\xE2\x82\xAC");
    // The caret ends after the inserted text: 1 + 2 = 3.
    EXPECT_EQ(line.caret(), 3u);
    EXPECT_FALSE(line.hasselection());
}

TEST(tlinetext, CaretKeysMoveByCharactersWordsAndEnds) {
    struct tcase {
        const char* name;
        size_t caret;     // before
        size_t anchor;
        std::function<bool(tlinetext&)> step;
        size_t caretafter;
        size_t anchorafter;
    };
    // "ab €d  ef": 'a' 0, 'b' 1, ' ' 2, '€' 3..5, 'd' 6, spaces 7 and 8, 'e' 9, 'f' 10, end 11.
    const std::string text = "ab \xE2\x82\xAC" "d  ef";
    // Caret and anchor are byte offsets, and each case starts from a fresh line holding `text`.
    const std::vector<tcase> cases = {
        {"left over a three-byte character", 6, 6, [](tlinetext& l) { return l.moveleft(false); }, 3, 3},
        {"right over it", 3, 3, [](tlinetext& l) { return l.moveright(false); }, 6, 6},
        {"shift+right extends", 3, 3, [](tlinetext& l) { return l.moveright(true); }, 6, 3},
        {"left collapses a selection to its start", 9, 3, [](tlinetext& l) { return l.moveleft(false); }, 3, 3},
        {"right collapses it to its end", 3, 9, [](tlinetext& l) { return l.moveright(false); }, 9, 9},
        {"left at the start stays", 0, 0, [](tlinetext& l) { return l.moveleft(false); }, 0, 0},
        {"right at the end stays", 11, 11, [](tlinetext& l) { return l.moveright(false); }, 11, 11},
        {"word left skips spaces, then the word", 9, 9, [](tlinetext& l) { return l.movewordleft(false); }, 3, 3},
        {"word right skips the word, then spaces", 3, 3, [](tlinetext& l) { return l.movewordright(false); }, 9, 9},
        {"shift+home selects to the start", 6, 6, [](tlinetext& l) { return l.movehome(true); }, 0, 6},
        {"shift+end selects to the end", 6, 6, [](tlinetext& l) { return l.moveend(true); }, 11, 6},
        {"end drops the selection", 6, 0, [](tlinetext& l) { return l.moveend(false); }, 11, 11},
        {"a caret inside a character snaps back", 0, 0, [](tlinetext& l) { return l.setcaret(5, false); }, 3, 3},
        {"select all", 3, 3, [](tlinetext& l) { return l.selectall(); }, 11, 0},
    };
    for (const tcase& c : cases) {
        tlinetext line;
        line.settext(text);
        // Setting the anchor without extend and then the caret with extend leaves the anchor at
        // c.anchor.
        line.setcaret(c.anchor, false);
        line.setcaret(c.caret, true);
        c.step(line);
        EXPECT_EQ(line.caret(), c.caretafter) << c.name;
        EXPECT_EQ(line.anchor(), c.anchorafter) << c.name;
        // No move may change the text.
        EXPECT_EQ(line.text(), text) << c.name;
    }
}

TEST(tlinetext, BackspaceAndDeleteTakeWholeCharactersOrTheSelection) {
    tlinetext line;
    line.settext(mixed);
    ASSERT_TRUE(line.backspace());   // "z"
    ASSERT_TRUE(line.backspace());   // the four-byte emoji
    EXPECT_EQ(line.text(), "a\xC3\xA9\xD0\xB6\xE2\x82\xAC");
    // Offset 1 lies between 'a' and the two-byte character.
    line.setcaret(1, false);
    ASSERT_TRUE(line.deleteforward());   // "é"
    EXPECT_EQ(line.text(), "a\xD0\xB6\xE2\x82\xAC");
    // Deleting forward leaves the caret where it was.
    EXPECT_EQ(line.caret(), 1u);
    line.movehome(false);
    // At the start there is nothing to take back, so backspace returns false.
    EXPECT_FALSE(line.backspace());
    line.moveend(false);
    // At the end there is nothing ahead, so deleteforward returns false.
    EXPECT_FALSE(line.deleteforward());
    // Byte 3 follows 'a' and the two-byte character; home with extend selects bytes 0..3.
    line.setcaret(3, false);
    line.movehome(true);
    // With a selection, deleteforward removes the selection rather than one character.
    ASSERT_TRUE(line.deleteforward());
    EXPECT_EQ(line.text(), "\xE2\x82\xAC");
    // indexof turns a byte offset into a character count: 3 bytes of one sequence give 1.
    EXPECT_EQ(line.indexof(line.text().size()), 1);
}

TEST(tlinetext, ZeroesTheBytesAShorterTextGivesUp) {
    tlinetext line;
    const std::string secret = repeat("secret-", 10);
    line.settext(secret);
    // The buffer address is taken while it still holds the long text, so the test can later see
    // whether the block was reused.
    const char* block = line.text().data();
    line.settext("ab");
    // The block is kept, and nothing of the old text remains in it.
    ASSERT_EQ(line.text().data(), block);
    EXPECT_EQ(std::string(block, 2), "ab");
    // Byte 2 is skipped because std::string puts its terminating null there; every byte after it
    // must be zero.
    EXPECT_EQ(std::string(block + 3, secret.size() - 3), std::string(secret.size() - 3, '\0'));

    line.clear();
    // clear zeroes the whole block up to the old length, not just the current text.
    EXPECT_EQ(std::string(block, secret.size()), std::string(secret.size(), '\0'));
}

TEST(tlinetext, TransformsChangeAsciiOnly) {
    // A letter after a space or '-' is raised and the rest are lowered; 'y' after the digit '2'
    // stays lower, so a digit does not start a new word.
    EXPECT_EQ(namecase("hELLO wORLD-x2y"), "Hello World-X2y");
    // Bytes of multibyte sequences pass through unchanged.
    EXPECT_EQ(uppercase("ab\xC3\xA9z"), "AB\xC3\xA9Z");
    EXPECT_EQ(lowercase("AB\xC3\x89Z"), "ab\xC3\x89z");
    // Every byte listed in the second argument is removed wherever it occurs.
    EXPECT_EQ(removebytes("<b>a b</b>", "<>"), "ba b/b");
    // Tab and other bytes below 0x20 are dropped, while multibyte sequences are kept.
    EXPECT_EQ(removecontrols(std::string("a\tb\x01\x1F" "c\xC3\xA9", 8)), "abc\xC3\xA9");
    EXPECT_EQ(utf8of(0x1F600), "\xF0\x9F\x98\x80");
    // A UTF-16 surrogate value has no UTF-8 form, so the result is empty.
    EXPECT_EQ(utf8of(0xD800), "");
    // 'a', three multibyte sequences, the four-byte one and 'z' make 6 characters.
    EXPECT_EQ(charactercount(mixed), 6);
}
