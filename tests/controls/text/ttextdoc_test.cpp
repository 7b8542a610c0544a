#include "fenncore/controls/text/ttextdoc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Without a measure every character is 8 pixels wide and rows are 16 high.
constexpr int32_t cw = 8;
constexpr int32_t rh = 16;

std::vector<std::string> rowsof(const ttextdoc& doc) {
    std::vector<std::string> out;
    for (int32_t r = 0; r < doc.rowcount(); ++r) {
        const ttextrow row = doc.row(r);
        out.push_back(doc.line(row.line).substr(static_cast<size_t>(row.first), static_cast<size_t>(row.last - row.first)));
    }
    return out;
}

ttextdoc wrapped(const std::string& text, twrapstyle style, int32_t columns) {
    ttextdoc doc;
    doc.setwrapstyle(style);
    doc.setview(columns * cw, 10 * rh);
    doc.settext(text);
    return doc;
}

} // namespace

TEST(ttextdoc, ImportSplitsEveryKindOfLineEndAndExportsCrLf) {
    ttextdoc doc;
    doc.settext("\xEF\xBB\xBFone\r\ntwo\nthree\rfour\r\n");
    ASSERT_EQ(doc.linecount(), 5);
    EXPECT_EQ(doc.line(0), "one");
    EXPECT_EQ(doc.line(3), "four");
    EXPECT_EQ(doc.line(4), "");
    EXPECT_EQ(doc.text(), "one\r\ntwo\r\nthree\r\nfour\r\n");
    EXPECT_EQ(doc.text("\n"), "one\ntwo\nthree\nfour\n");
    doc.settext("");
    EXPECT_TRUE(doc.isempty());
    EXPECT_EQ(doc.rowcount(), 1);
}

TEST(ttextdoc, WrapStylesBreakRowsWhereTheyShould) {
    struct tcase {
        const char* text;
        twrapstyle style;
        int32_t columns;
        std::vector<std::string> rows;
    };
    const tcase cases[] = {
        // The space after the last fitting word stays at the end of its row.
        {"alpha beta gamma", twrapstyle::words, 10, {"alpha beta ", "gamma"}},
        {"alpha beta gamma", twrapstyle::words, 13, {"alpha beta ", "gamma"}},
        {"alpha beta gamma", twrapstyle::characters, 10, {"alpha beta", " gamma"}},
        {"alpha beta gamma", twrapstyle::none, 10, {"alpha beta gamma"}},
        // A word longer than the row breaks between characters.
        {"abcdefghijklmnop xy", twrapstyle::words, 10, {"abcdefghij", "klmnop xy"}},
        // Not even one character fits: one character per row, never none.
        {"abc", twrapstyle::words, 0, {"abc"}},
        {"abc", twrapstyle::characters, 1, {"a", "b", "c"}},
        {"short\r\n\r\nalpha beta gamma", twrapstyle::words, 10, {"short", "", "alpha beta ", "gamma"}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " style " + std::to_string(static_cast<int32_t>(c.style)) + " at " + std::to_string(c.columns));
        ttextdoc doc;
        doc.setwrapstyle(c.style);
        doc.setview(c.columns == 1 ? cw + 3 : c.columns * cw, 100);
        doc.settext(c.text);
        EXPECT_EQ(rowsof(doc), c.rows);
    }
}

TEST(ttextdoc, ViewWidthRewrapsAndWrappedTextNeverScrollsSideways) {
    ttextdoc doc = wrapped("alpha beta gamma delta", twrapstyle::words, 40);
    EXPECT_EQ(doc.rowcount(), 1);
    doc.setview(11 * cw, 10 * rh);
    EXPECT_EQ(rowsof(doc), (std::vector<std::string>{"alpha beta ", "gamma delta"}));
    EXPECT_EQ(doc.maxhpos(), 0);
    EXPECT_EQ(doc.contentheight(), 2 * rh);

    doc.setwrapstyle(twrapstyle::none);
    EXPECT_EQ(doc.rowcount(), 1);
    EXPECT_EQ(doc.contentwidth(), 22 * cw + 2);
    EXPECT_EQ(doc.maxhpos(), 22 * cw + 2 - 11 * cw);
}

TEST(ttextdoc, PositionsMapToPixelsAndBackAcrossWrappedRows) {
    ttextdoc doc = wrapped("alpha beta gamma\nx", twrapstyle::words, 10);
    ASSERT_EQ(doc.rowcount(), 3);
    int32_t x = 0;
    int32_t y = 0;
    doc.pointof(ttextpos{0, 13}, x, y);   // "gam|ma" on the second row
    EXPECT_EQ(x, 2 * cw);
    EXPECT_EQ(y, rh);
    EXPECT_EQ(doc.posatpoint(x, y), (ttextpos{0, 13}));
    // The nearer boundary wins; left of the text is its start.
    EXPECT_EQ(doc.posatpoint(2 * cw + 3, rh + 5), (ttextpos{0, 13}));
    EXPECT_EQ(doc.posatpoint(2 * cw + 5, rh + 5), (ttextpos{0, 14}));
    EXPECT_EQ(doc.posatpoint(-40, rh), (ttextpos{0, 11}));
    // Past the end of a wrapped row the cursor stays on that row: before
    // the hanging space, not at the start of the next row.
    EXPECT_EQ(doc.posatpoint(500, 0), (ttextpos{0, 10}));
    EXPECT_EQ(doc.rowof(ttextpos{0, 11}), 1);
    // Past the last row and below: the end of the last line.
    EXPECT_EQ(doc.posatpoint(500, 40 * rh), (ttextpos{1, 1}));
    EXPECT_EQ(doc.posatpoint(0, -5), (ttextpos{0, 0}));
}

TEST(ttextdoc, CharactersAreStepsOfWholeUtf8SequencesAndStrayBytes) {
    ttextdoc doc;
    // a, e-acute (2 bytes), a stray byte, the euro sign (3 bytes), b
    doc.settext("a\xC3\xA9\xFF\xE2\x82\xAC" "b");
    std::vector<int32_t> steps;
    for (ttextpos p = doc.start(); p != doc.end(); p = doc.nextchar(p)) steps.push_back(p.column);
    EXPECT_EQ(steps, (std::vector<int32_t>{0, 1, 3, 4, 7}));
    EXPECT_EQ(doc.previouschar(ttextpos{0, 7}), (ttextpos{0, 4}));
    // A position inside a sequence snaps back to its start.
    EXPECT_EQ(doc.clamp(ttextpos{0, 2}), (ttextpos{0, 1}));
    EXPECT_EQ(doc.clamp(ttextpos{0, 6}), (ttextpos{0, 4}));
    EXPECT_EQ(doc.clamp(ttextpos{7, -3}), (ttextpos{0, 0}));
    int32_t x = 0;
    int32_t y = 0;
    doc.pointof(doc.end(), x, y);
    EXPECT_EQ(x, 5 * cw);
    EXPECT_EQ(wellformedutf8("a\xC3\xA9\xFF" "b"), "a\xC3\xA9\xC3\xBF" "b");
    EXPECT_EQ(wellformedutf8("\x80"), "\xE2\x82\xAC");   // 0x80 is the euro sign in Windows-1252
}

TEST(ttextdoc, SelectionGivesItsTextCountAndOffsets) {
    ttextdoc doc;
    doc.settext("first line\r\nsecond\r\nthird");
    EXPECT_FALSE(doc.hasselection());
    EXPECT_EQ(doc.selectedtext(), "");
    doc.select(ttextpos{2, 3}, ttextpos{0, 6});   // backwards
    EXPECT_EQ(doc.selectionstart(), (ttextpos{0, 6}));
    EXPECT_EQ(doc.selectedtext(), "line\r\nsecond\r\nthi");
    EXPECT_EQ(doc.selectedtext("\n"), "line\nsecond\nthi");
    EXPECT_EQ(doc.selectioncount(), 4 + 1 + 6 + 1 + 3);
    EXPECT_EQ(doc.tooffset(ttextpos{1, 2}), 11 + 2);
    EXPECT_EQ(doc.fromoffset(13), (ttextpos{1, 2}));
    EXPECT_EQ(doc.fromoffset(999), doc.end());
    doc.selectall();
    EXPECT_EQ(doc.selectedtext(), doc.text());
    doc.setcursor(ttextpos{1, 1}, false);
    EXPECT_FALSE(doc.hasselection());
}

TEST(ttextdoc, EditsSplitAndJoinLinesAndKeepTheLayout) {
    ttextdoc doc = wrapped("hello world", twrapstyle::words, 8);
    ASSERT_EQ(doc.rowcount(), 2);
    doc.setcursor(ttextpos{0, 5}, false);
    EXPECT_TRUE(doc.insert(",\r\nbig"));
    EXPECT_EQ(doc.text("|"), "hello,|big world");
    EXPECT_EQ(doc.cursor(), (ttextpos{1, 3}));
    EXPECT_EQ(rowsof(doc), (std::vector<std::string>{"hello,", "big ", "world"}));

    doc.setcursor(ttextpos{1, 0}, false);
    EXPECT_TRUE(doc.backspace());   // joins the lines again
    EXPECT_EQ(doc.text("|"), "hello,big world");
    EXPECT_EQ(doc.cursor(), (ttextpos{0, 6}));
    EXPECT_TRUE(doc.del());
    EXPECT_TRUE(doc.enter());
    EXPECT_EQ(doc.text("|"), "hello,|ig world");
    doc.select(ttextpos{1, 0}, ttextpos{1, 2});
    EXPECT_TRUE(doc.insert("bi"));   // replaces the selection
    EXPECT_EQ(doc.text("|"), "hello,|bi world");
    doc.select(ttextpos{0, 0}, ttextpos{1, 2});
    EXPECT_TRUE(doc.changecase(true));
    EXPECT_EQ(doc.text("|"), "HELLO,|BI world");
    EXPECT_EQ(doc.selectedtext("|"), "HELLO,|BI");

    doc.setcursor(doc.end(), false);
    EXPECT_FALSE(doc.del());   // nothing after the end
    doc.setcursor(doc.start(), false);
    EXPECT_FALSE(doc.backspace());
    EXPECT_TRUE(doc.deleteall());
    EXPECT_TRUE(doc.isempty());
    EXPECT_FALSE(doc.deleteall());
}

TEST(ttextdoc, ReadOnlyRefusesEveryChange) {
    ttextdoc doc;
    doc.settext("log line");
    doc.seteditlevel(1);
    doc.selectall();
    const int64_t before = doc.changes();
    EXPECT_FALSE(doc.insert("x"));
    EXPECT_FALSE(doc.backspace());
    EXPECT_FALSE(doc.del());
    EXPECT_FALSE(doc.enter());
    EXPECT_FALSE(doc.deleteall());
    EXPECT_FALSE(doc.changecase(true));
    EXPECT_EQ(doc.text(), "log line");
    EXPECT_EQ(doc.changes(), before);
    EXPECT_EQ(doc.selectedtext(), "log line");   // selecting still works
}

TEST(ttextdoc, UndoTakesTypingTogetherAndRedoReplays) {
    ttextdoc doc;
    doc.settext("ab");
    doc.setcursor(doc.end(), false);
    for (const char* c : {"c", "d", "e"}) doc.insert(c);
    doc.enter();
    doc.insert("x");
    EXPECT_EQ(doc.text("|"), "abcde|x");
    ASSERT_TRUE(doc.undo());   // "x"
    ASSERT_TRUE(doc.undo());   // the line break
    EXPECT_EQ(doc.text("|"), "abcde");
    ASSERT_TRUE(doc.undo());   // "cde" in one
    EXPECT_EQ(doc.text("|"), "ab");
    EXPECT_EQ(doc.cursor(), (ttextpos{0, 2}));
    EXPECT_FALSE(doc.undo());
    ASSERT_TRUE(doc.redo());
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(doc.text("|"), "abcde|");
    // A new change drops what could have been redone.
    doc.select(ttextpos{0, 0}, ttextpos{0, 2});
    doc.del();
    EXPECT_FALSE(doc.canredo());
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.text("|"), "abcde|");
    EXPECT_EQ(doc.selectedtext(), "ab");   // the selection comes back too

    doc.setundo(false);
    EXPECT_FALSE(doc.canundo());
    doc.insert("z");
    EXPECT_FALSE(doc.canundo());
    // A new text starts without history.
    doc.setundo(true);
    doc.insert("q");
    doc.settext("fresh");
    EXPECT_FALSE(doc.canundo());
}

TEST(ttextdoc, CursorMovesFollowRowsWordsAndPages) {
    // Rows of at most 10 characters; a view of 3 rows.
    ttextdoc doc;
    doc.setwrapstyle(twrapstyle::words);
    doc.setview(10 * cw, 3 * rh);
    doc.settext("one two three four\nfive\n\nsix seven eight nine ten");
    using tmove = ttextdoc::tmove;
    struct tcase {
        ttextpos from;
        tmove how;
        ttextpos to;
    };
    const tcase cases[] = {
        {{0, 2}, tmove::right, {0, 3}},
        {{0, 3}, tmove::right, {0, 4}},
        {{0, 18}, tmove::right, {1, 0}},
        {{1, 0}, tmove::left, {0, 18}},
        {{0, 0}, tmove::left, {0, 0}},
        {{0, 5}, tmove::wordleft, {0, 4}},
        {{0, 4}, tmove::wordleft, {0, 0}},
        {{0, 0}, tmove::wordright, {0, 4}},
        {{0, 18}, tmove::wordright, {1, 0}},
        {{0, 2}, tmove::down, {0, 10}},    // rows "one two " and "three four"
        {{0, 10}, tmove::up, {0, 2}},
        {{0, 2}, tmove::up, {0, 0}},       // first row: to the start
        {{3, 22}, tmove::down, {3, 24}},   // last row: to the end
        {{0, 10}, tmove::home, {0, 8}},
        {{0, 2}, tmove::end, {0, 7}},      // before the hanging space
        {{0, 10}, tmove::end, {0, 18}},
        {{1, 2}, tmove::end, {1, 4}},
        {{2, 0}, tmove::top, {0, 0}},
        {{0, 3}, tmove::bottom, {3, 24}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(std::to_string(c.from.line) + ":" + std::to_string(c.from.column) + " move " +
                     std::to_string(static_cast<int32_t>(c.how)));
        doc.setcursor(c.from, false);
        doc.move(c.how, false);
        EXPECT_EQ(doc.cursor(), c.to);
        EXPECT_FALSE(doc.hasselection());
    }
    // Up and down keep the column they started from over a short row.
    doc.setcursor(ttextpos{0, 17}, false);   // "three fou|r", 9 characters in
    doc.move(tmove::down, false);
    EXPECT_EQ(doc.cursor(), (ttextpos{1, 4}));
    doc.move(tmove::up, false);
    EXPECT_EQ(doc.cursor(), (ttextpos{0, 17}));
    // With extend the anchor stays; without, a selection collapses first.
    doc.setcursor(ttextpos{0, 4}, false);
    doc.move(tmove::right, true);
    doc.move(tmove::right, true);
    EXPECT_EQ(doc.selectedtext(), "tw");
    doc.move(tmove::left, false);
    EXPECT_EQ(doc.cursor(), (ttextpos{0, 4}));
    EXPECT_FALSE(doc.hasselection());
}

TEST(ttextdoc, ScrollingClampsAndFollowsTheCursor) {
    ttextdoc doc;
    doc.setview(20 * cw, 4 * rh);
    std::string text;
    for (int32_t i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\n";
    doc.settext(text);   // 101 lines, the last empty
    EXPECT_EQ(doc.maxvpos(), 101 * rh - 4 * rh);
    doc.setvpos(-5);
    EXPECT_EQ(doc.vpos(), 0);
    doc.wheel(-2);   // towards the user: down, three rows a notch
    EXPECT_EQ(doc.vpos(), 6 * rh);
    doc.setvpos(1 << 30);
    EXPECT_EQ(doc.vpos(), doc.maxvpos());

    doc.setcursor(doc.start(), false);
    doc.showcursor();
    EXPECT_EQ(doc.vpos(), 0);
    doc.move(ttextdoc::tmove::pagedown, false);   // three rows of four less one
    EXPECT_EQ(doc.cursor(), (ttextpos{3, 0}));
    EXPECT_EQ(doc.vpos(), 3 * rh);
    doc.move(ttextdoc::tmove::bottom, false);
    EXPECT_EQ(doc.vpos(), doc.maxvpos());
    doc.move(ttextdoc::tmove::pageup, false);
    EXPECT_EQ(doc.cursor(), (ttextpos{97, 0}));

    // A long line scrolls sideways to keep the cursor in view.
    doc.settext(std::string(100, 'x'));
    doc.setcursor(doc.end(), false);
    doc.showcursor();
    EXPECT_EQ(doc.hpos(), doc.maxhpos());
    doc.move(ttextdoc::tmove::home, false);
    EXPECT_EQ(doc.hpos(), 0);
}

TEST(ttextdoc, WordsAreFoundAroundAPosition) {
    ttextdoc doc;
    doc.settext("Encrypted: photo_01.jpg  done");
    ttextpos from;
    ttextpos to;
    doc.wordat(ttextpos{0, 13}, from, to);
    EXPECT_EQ(doc.textrange(from, to), "photo_01");
    doc.wordat(ttextpos{0, 9}, from, to);
    EXPECT_EQ(doc.textrange(from, to), ":");
    doc.wordat(ttextpos{0, 24}, from, to);
    EXPECT_EQ(doc.textrange(from, to), "  ");
    doc.wordat(doc.end(), from, to);
    EXPECT_EQ(doc.textrange(from, to), "done");
}

TEST(ttextdoc, AMeasureChangesWidthsAndRowHeight) {
    ttextdoc doc;
    // Narrow "i", wide "W": rows wrap by pixels, not by characters.
    doc.setmeasure([](const std::string& text, size_t first, size_t last) {
        int32_t w = 0;
        for (size_t i = first; i < last; ++i) w += text[i] == 'W' ? 20 : 4;
        return w;
    }, 20);
    doc.setwrapstyle(twrapstyle::characters);
    doc.setview(40, 100);
    doc.settext("iiiiiiiiiiWWiii");
    EXPECT_EQ(rowsof(doc), (std::vector<std::string>{"iiiiiiiiii", "WW", "iii"}));
    int32_t x = 0;
    int32_t y = 0;
    doc.pointof(ttextpos{0, 11}, x, y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 20);
}

// A measure that sizes some lines differently (bold headings) must learn
// which line it measures: the line's own string, never an equal copy.
TEST(ttextdoc, MeasureCanTellWhichLineItIsAskedAbout) {
    ttextdoc doc;
    doc.settext("head\nbody\nhead");
    doc.setmeasure([&doc](const std::string& text, size_t first, size_t last) {
        const int32_t wide = doc.lineindexof(text) == 0 ? 2 : 1;
        return static_cast<int32_t>(last - first) * cw * wide;
    }, rh);
    doc.setwrapstyle(twrapstyle::words);
    doc.setview(5 * cw, 10 * rh);
    // The first line counts double and wraps; the equal third does not.
    EXPECT_EQ(rowsof(doc), (std::vector<std::string>{"he", "ad", "body", "head"}));
    const std::string copy = doc.line(0);
    EXPECT_EQ(doc.lineindexof(copy), -1);
    EXPECT_EQ(doc.lineindexof(doc.line(2)), 2);
}
