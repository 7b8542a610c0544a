#pragma once

#include "fenncore/controls/settings/tbasicsetting.h"
#include "fenncore/controls/base/tpress.h"

#include <array>
#include <cstdint>
#include <string>

struct tinput;

// A setting control whose items are a grid of buttons under the caption:
// the base of the option set and the choice. Items are slots 0..31; a slot
// without caption is no item and takes no place in the grid. The grid has
// `columns` items a row (0: all in one row; fewer where captions would not
// fit their buttons) and sits at the bottom of the control, so the control
// grows with its rows.
class tbasicgrid : public tbasicsetting {
public:
    static constexpr int32_t maxitems = 32;

    int32_t heightfor(int32_t width) const override;

    void setcolumns(int32_t n);
    int32_t columns() const { return cols; }
    int32_t itemcount() const { return count; }
    std::string itemhelp(int32_t index) const;

    // The item a held button went down on, -1 none.
    int32_t presseditem() const { return pressed; }
    // Items a row at a control width: `columns`, or fewer when a caption
    // would not fit its button (a large zoom or font), down to one; with
    // no columns, every item when they fit.
    int32_t fittedcolumns(int32_t width) const;
    // Rows of the grid, and where item `index` lies in control coordinates
    // (empty for an index without item).
    int32_t rows() const { return rowsfor(width()); }
    int32_t rowsfor(int32_t width) const;
    trect itemrect(int32_t index) const;

protected:
    explicit tbasicgrid(tbasiccontrol* owner);

    static bool validindex(int32_t index) { return index >= 0 && index < maxitems; }
    const std::string& captionof(int32_t index) const;
    // Stores an item's caption and help (a valid index); the grid is laid
    // out again on the next timer step when the number of items changed.
    void setcell(int32_t index, const std::string& caption, const std::string& helptext);
    // The first slot without caption, -1 when all are taken.
    int32_t freeslot() const;
    // Whether item `index` shows as on (inverted).
    virtual bool itemon(int32_t index) const = 0;

    // The timer step's reports, after a new layout when the number of items
    // or columns changed.
    void gridreports();
    void paintgrid(const tsettingpaint& look);
    // The pointer part of input(): presses, the held item and the hover
    // help. The item clicked, -1 none.
    int32_t gridpointer(const tinput& event);

private:
    struct tcell {
        std::string caption, help;
    };
    int32_t itemat(int32_t x, int32_t y) const;

    std::array<tcell, maxitems> cells;
    std::array<tpress, maxitems> presses;
    int32_t cols = 0;
    int32_t count = 0;
    int32_t pressed = -1;
    int32_t seencount = 0;
    int32_t seencols = 0;
    int32_t seenwidth = 0;
    // The widest caption as last measured, and for which captions and font.
    int32_t widestcaption() const;
    int32_t captionchanges = 0;
    mutable int32_t widest = 0;
    mutable std::string widestfor;
};
