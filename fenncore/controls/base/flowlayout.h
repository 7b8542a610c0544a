#pragma once

#include "fenncore/imaging/trect.h"

#include <cstdint>
#include <vector>

// How items of given widths flow into rows like words in a line of text, and
// what folds away when only so many rows are allowed. The toolbar takes the
// places of its links from this one calculation; it knows nothing of
// controls, so it is tested without a window.

// What an item stands for in the flow.
enum class tflowkind : int32_t {
    item,       // takes its width on a row; wraps to a new row when it does not fit
    separator,  // a thin line between items; takes `separatorwidth` on its row
    rule,       // a line under the current row; takes no room
    newrow,     // starts a new row unless the current one is still empty
    absent,     // takes no part at all (a hidden link, a link without content)
};

struct tflowitem {
    tflowkind kind = tflowkind::item;
    int32_t width = 0;
};

// The frame the items flow in.
struct tflowframe {
    int32_t left = 0;             // where every row starts
    int32_t right = 0;            // the last pixel an item may cover
    int32_t top = 0;              // the top of the first row
    int32_t itemheight = 0;       // from a row's top to an item's bottom edge, plus one
    int32_t itemtop = 0;          // space above an item inside its row
    int32_t rowstep = 0;          // from one row's top to the next one's
    int32_t gap = 0;              // after each item
    int32_t separatorwidth = 0;
    // A centred separator line lies in the middle of the gap before it,
    // otherwise in the middle of its own width.
    bool centredseparators = false;
    int32_t allowedrows = 0;      // 0: as many rows as the items need
    int32_t morewidth = 0;        // the width of the "More" item that ends a folded flow
};

// A separator line or a rule under a row.
struct tflowmark {
    bool rule = false;
    int32_t x = 0;
    int32_t top = 0;
    int32_t bottom = 0;
};

struct tflowplace {
    trect rect{0, 0, -1, -1};     // empty unless placed
    int32_t row = 0;
    bool placed = false;
    // Past the allowed rows: reached only through "More".
    bool folded = false;
};

struct tflowresult {
    std::vector<tflowplace> places;   // one per item, in the items' order
    std::vector<tflowmark> marks;
    int32_t rows = 1;
    int32_t foldfrom = -1;            // the first folded item, -1 while nothing folds
    trect more{0, 0, -1, -1};         // where "More" goes; empty while nothing folds
    int32_t morerow = 0;
};

// Flows `items` into `frame`. Items wrap to a new row when they would reach
// past `right`, unless they are the first on their row. With more rows than
// `allowedrows`, the items from the first one that opened a row too many on
// fold; "More" then ends the last row, and the items before it give way
// until it fits there or stands alone.
tflowresult flowlayout(const std::vector<tflowitem>& items, const tflowframe& frame);
