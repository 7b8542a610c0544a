#include "fenncore/controls/base/flowlayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Items by shorthand: a number is an item of that width, "|" a separator,
// "+" a new row, "_" a rule, "." an item that takes no part.
std::vector<tflowitem> itemsof(const std::vector<std::string>& words) {
    std::vector<tflowitem> items;
    for (const std::string& w : words) {
        if (w == "|") {
            items.push_back({tflowkind::separator, 0});
        } else if (w == "+") {
            items.push_back({tflowkind::newrow, 0});
        } else if (w == "_") {
            items.push_back({tflowkind::rule, 0});
        } else if (w == ".") {
            items.push_back({tflowkind::absent, 0});
        } else {
            items.push_back({tflowkind::item, std::stoi(w)});
        }
    }
    return items;
}

// A frame 70 pixels wide from x = 2, rows of 20 pixels 22 apart, gaps of 5
// and separators of 10; the cases change what they are about.
tflowframe frame(int32_t allowedrows = 0, int32_t morewidth = 30) {
    tflowframe f;
    f.left = 2;
    f.right = 71;
    f.top = 2;
    f.itemheight = 20;
    f.rowstep = 22;
    f.gap = 5;
    f.separatorwidth = 10;
    f.allowedrows = allowedrows;
    f.morewidth = morewidth;
    return f;
}

constexpr trect none{0, 0, -1, -1};

struct tflowcase {
    const char* name;
    std::vector<std::string> items;
    tflowframe frame;
    // Expected: the rectangle of every item (none where it takes no room),
    // the rows, the first folded item and "More".
    std::vector<trect> rects;
    int32_t rows;
    int32_t foldfrom;
    trect more;
};

} // namespace

TEST(flowlayout, TableOfRowsWrapsAndFolds) {
    const tflowframe offset = [] {
        tflowframe f = frame();
        f.itemtop = 6;
        f.left = 40;   // a title before the first item of every row
        return f;
    }();
    const tflowframe narrow = [] {
        tflowframe f = frame();
        f.right = 9;
        return f;
    }();
    const tflowframe wider = [] {
        tflowframe f = frame(1, 10);
        f.right = 90;
        return f;
    }();
    const tflowcase cases[] = {
        {"one row", {"20", "20", "20"}, frame(), {{2, 2, 21, 21}, {27, 2, 46, 21}, {52, 2, 71, 21}}, 1, -1, none},
        // The third item ends on the last pixel and stays; the fourth wraps.
        {"wrap", {"20", "20", "20", "20"}, frame(),
         {{2, 2, 21, 21}, {27, 2, 46, 21}, {52, 2, 71, 21}, {2, 24, 21, 43}}, 2, -1, none},
        // Narrower than an item: each still gets a row of its own.
        {"narrower than one item", {"20", "20", "20"}, narrow, {{2, 2, 21, 21}, {2, 24, 21, 43}, {2, 46, 21, 65}}, 3, -1,
         none},
        // A separator takes its width, a break on an empty row does nothing,
        // marks and absent items get no rectangle.
        {"marks", {"20", "|", "20", "+", "+", ".", "20", "_"}, frame(),
         {{2, 2, 21, 21}, none, {37, 2, 56, 21}, none, none, none, {2, 24, 21, 43}, none}, 2, -1, none},
        {"a break ends a row only when something follows", {"20", "+"}, frame(), {{2, 2, 21, 21}, none}, 2, -1, none},
        // Every row starts after the title; the items sit lower in their rows.
        {"top offset and a title", {"20", "20"}, offset, {{40, 8, 59, 21}, {40, 30, 59, 43}}, 2, -1, none},
        // Two rows allowed, nothing to fold.
        {"fits the budget", {"20", "20", "20", "20"}, frame(2), {{2, 2, 21, 21}, {27, 2, 46, 21}, {52, 2, 71, 21},
                                                                 {2, 24, 21, 43}}, 2, -1, none},
        // One row allowed: items 1.. fold, because "More" (30) after item 2
        // or item 1 would not fit, but after item 0 it does.
        {"More takes the place of the last items", {"20", "20", "20", "20", "20", "20"}, frame(1, 30),
         {{2, 2, 21, 21}, none, none, none, none, none}, 1, 1, {27, 2, 56, 21}},
        // A narrow "More" fits after the row as it is.
        {"More fits at the end of the row", {"20", "20", "20", "20"}, wider,
         {{2, 2, 21, 21}, {27, 2, 46, 21}, {52, 2, 71, 21}, none}, 1, 3, {77, 2, 86, 21}},
        // Only a break lies past the budget: nothing folds and no "More".
        {"nothing but marks past the budget", {"20", "+"}, frame(1), {{2, 2, 21, 21}, none}, 1, -1, none},
        // Items give way one by one until "More" fits after them, or stands
        // alone at the start of the first row.
        {"More alone", {"60", "60", "60"}, frame(2, 30), {none, none, none}, 1, 0, {2, 2, 31, 21}},
    };
    for (const tflowcase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<tflowitem> items = itemsof(c.items);
        const tflowresult r = flowlayout(items, c.frame);
        ASSERT_EQ(r.places.size(), items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(r.places[i].rect, c.rects[i]) << "item " << i;
            EXPECT_EQ(r.places[i].placed, !c.rects[i].isempty()) << "item " << i;
            // Every item past the cut folds; marks past it do not.
            const bool folds = c.foldfrom >= 0 && static_cast<int32_t>(i) >= c.foldfrom && items[i].kind == tflowkind::item;
            EXPECT_EQ(r.places[i].folded, folds) << "item " << i;
        }
        EXPECT_EQ(r.rows, c.rows);
        EXPECT_EQ(r.foldfrom, c.foldfrom);
        EXPECT_EQ(r.more, c.more);
        if (c.foldfrom >= 0) {
            EXPECT_EQ(r.morerow, c.rows - 1);
        }
    }
}

TEST(flowlayout, SeparatorsAndRulesLieBetweenTheirNeighbours) {
    const std::vector<tflowitem> items = itemsof({"20", "|", "20", "_"});
    tflowframe f = frame();
    f.itemtop = 4;
    const tflowresult plain = flowlayout(items, f);
    ASSERT_EQ(plain.marks.size(), 2u);
    // In the middle of its own width, less half the gap that follows the
    // item before it: between the two items' edges.
    EXPECT_FALSE(plain.marks[0].rule);
    EXPECT_EQ(plain.marks[0].x, 27 + 5 - 2);
    EXPECT_EQ(plain.marks[0].top, 2 + 4);
    EXPECT_EQ(plain.marks[0].bottom, 21);
    // A rule lies in the middle of the space below its row.
    EXPECT_TRUE(plain.marks[1].rule);
    EXPECT_EQ(plain.marks[1].top, 2 + 20 + 1);
    EXPECT_EQ(plain.marks[1].bottom, plain.marks[1].top);

    f.centredseparators = true;
    const tflowresult centred = flowlayout(items, f);
    ASSERT_EQ(centred.marks.size(), 2u);
    EXPECT_EQ(centred.marks[0].x, 27 - 2);   // in the middle of the gap before it
}

TEST(flowlayout, FoldedFlowsNeverTakeMoreRowsThanAllowed) {
    // Items of varied widths, every budget: the rows stay within it, the
    // items before the cut keep their order, and "More" sits on the last row
    // within the frame whenever it can.
    std::vector<tflowitem> items;
    for (int32_t i = 0; i < 30; ++i) items.push_back({tflowkind::item, 8 + (i * 7) % 31});
    for (int32_t allowed = 1; allowed <= 6; ++allowed) {
        SCOPED_TRACE(allowed);
        const tflowresult r = flowlayout(items, frame(allowed, 24));
        EXPECT_LE(r.rows, allowed);
        ASSERT_GE(r.foldfrom, 0);
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(r.places[i].placed, static_cast<int32_t>(i) < r.foldfrom) << i;
            EXPECT_LE(r.places[i].rect.right, 71) << i;
        }
        EXPECT_LE(r.more.right, 71);
        EXPECT_EQ(r.more.top, 2 + (r.rows - 1) * 22);
    }
}
