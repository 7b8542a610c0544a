#pragma once

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/base/scrollgeometry.h"
#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/controls/base/tdrag.h"
#include "fenncore/controls/base/tpress.h"
#include "fenncore/data/tstr8.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A scrolling list of menu items with its own vertical scroll bar. It is
// the content of every popup menu and, embedded in a window, a selection
// list whose choices reach the owner through `onchoose`. Rows and the scroll
// bar are parts of this one control, not child controls, so a list of
// thousands of items takes one registry slot.
//
// Items come from a finished menu buffer (setitems) or, in a custom list,
// from the `onitem` provider one row at a time (setcustomcount).
class tbasicmenu : public tbasiccontrol {
public:
    // How a list shows and picks items.
    enum class tstyle : int32_t {
        plain = 0,    // the highlight follows the pointer, a click chooses
        cursor = 1,   // the cursor row is highlighted
        range = 2,    // a range of rows is selected (set by the owner)
    };

    explicit tbasicmenu(tbasiccontrol* owner);
    explicit tbasicmenu(tbasicsystem* owner);

    std::string classname() const override { return "tbasicmenu"; }
    bool setbounds(trect rect) override;
    int32_t heightfor(int32_t width) const override;
    int32_t preferredwidth(int32_t available) const override;
    void timerwork() override;
    void paint() override;
    void arrange() override;
    bool shortcut(int32_t code) override;
    bool input(const tinput& event) override;
    // A list embedded in a window is a tab stop; a menu that closes on a
    // choice (a popup) walks its rows with Tab instead.
    bool tabstop() const override { return !closeonchoose; }
    bool typestab(int32_t) const override { return closeonchoose; }

    // ---- Items ------------------------------------------------------------
    // Copies a menu buffer (a building one is finished in the copy) unless it
    // holds the same bytes as the current items.
    void setitems(const tstr8& menu);
    // A custom list of n rows whose items come from `onitem`.
    void setcustomcount(int32_t n);
    int32_t count() const { return itemcount; }
    bool custom() const { return customcount >= 0; }
    // All fields of an item: from the buffer, or from the provider in a
    // custom list (caption "??" + index + "??" without one). False (and a
    // disabled empty item) outside the items or for a damaged record.
    bool item(int32_t index, tmenuitem& out) const;
    // The caption as shown, with its number prefix when numbering applies.
    std::string displaycaption(int32_t index, const tmenuitem& it) const;

    // ---- Styles -------------------------------------------------------------
    void setplain();             // style plain, not striped
    void setcursorlist();        // style cursor, striped, keeps its position
    void setcursorlistplain();   // style cursor, striped
    void setrangelist();         // style range, striped
    void setstyle(tstyle value);
    tstyle style() const { return liststyle; }

    // ---- Selection, hover and scrolling ------------------------------------
    // A run of `length` items from `index` on; it replaces any picked items.
    void select(int32_t index, int32_t length);
    // In a range list, adds the item to the selection or takes it out
    // (Ctrl+click), and makes it the cursor. The selection is then the set
    // of picked items rather than a run, until the next `select`.
    void toggle(int32_t index);
    bool isselected(int32_t index) const;
    // The selected items in ascending order.
    std::vector<int32_t> selection() const;
    // Rises by one whenever the selection changes.
    int64_t selectionchanges() const { return selectiongeneration; }
    void selectandshow(int32_t index);
    void scrollto(int32_t position);
    void sethover(int32_t index);
    int32_t cursor() const { return cursorindex; }
    // The number of selected items (with picked items, not a run from the
    // cursor: walk `selection` then).
    int32_t selectionlength() const { return selectedcount; }
    int32_t hover() const { return hoverindex; }
    int32_t scrollposition() const { return scrollpos; }
    int32_t findcommand(const std::string& command) const;
    int32_t findcaption(const std::string& caption) const;
    int32_t findprefix(const std::string& text) const;
    void loadselection();

    // ---- Geometry (all in control coordinates) -----------------------------
    int32_t rowheight() const;
    int32_t rowsperpage() const;
    int32_t maxscroll() const;
    // The item under a point of the list, -1 for none.
    int32_t itemat(int32_t x, int32_t y) const;
    // The rectangle of a row when it is on the page (empty otherwise).
    trect rowrect(int32_t index) const;
    // Where the scroll bar sits and how its parts lie; an empty bar when the
    // list needs no scrolling.
    trect barrect() const;
    tscrollgeometry bar() const;
    int32_t barwidth() const;

    // ---- Settings -----------------------------------------------------------
    bool striped = false;
    bool keepposition = false;
    bool showrangemarks = true;
    // Choosing ends the floating or modal window the list is in, with
    // resultcode 1. Embedded lists clear it.
    bool closeonchoose = true;
    // 0: as many rows as there are items; else the most rows heightfor asks for.
    int32_t visiblerows = 0;
    // Where an icon sits in the icon column: 0 left, 1 centred, 2 right.
    int32_t iconalign = 1;
    // Items from a start on are numbered from 1 ("1. "); -1 none. A later
    // start restarts the numbering.
    int32_t numbering[3] = {-1, -1, -1};
    // When set, the selection follows this setting of the system store.
    std::string settingsname;

    // ---- Hooks --------------------------------------------------------------
    std::function<void(tbasicmenu&)> onchoose;
    std::function<void(tbasicmenu&)> ondoublechoose;
    std::function<void(const tbasicmenu&, int32_t index, tmenuitem& item)> onitem;

    // The last item chosen (for owners reading the choice after a hook).
    int32_t chosenindex = -1;

private:
    void createmenu();
    void measure();
    void itemschanged();
    // False when a hook freed this list. `twice`: the choice came with a
    // double click, which ondoublechoose hears of as well.
    bool choose(bool space, bool twice);
    // Where every caption starts, headings included: after the border and
    // the icon column of the widest icon.
    int32_t captionleft() const;
    void movehover(int32_t delta, bool wrap);
    void keyinput(int32_t code);
    void pointerinput(const tinput& event);
    void barinput(const tinput& event);
    void showhover();
    void hoverchanged();
    bool flashingshown() const;
    int32_t range1() const;
    int32_t range2() const;

    tstr8 items;
    int32_t itemcount = 0;
    int32_t customcount = -1;
    tstyle liststyle = tstyle::plain;
    int32_t cursorindex = 0;
    int32_t selectedcount = 1;
    // Picked items in ascending order; empty while the selection is the run
    // of selectedcount items from the cursor.
    std::vector<int32_t> picks;
    int64_t selectiongeneration = 0;
    int32_t hoverindex = -1;
    int32_t scrollpos = 0;

    // Measures of the items, taken on every load.
    int32_t widestcaption = 0;
    int32_t widestheading = 0;
    int32_t widestshortcut = 0;
    int32_t widesticon = 0;
    int32_t tallesticon = 0;
    int32_t widestindent = 0;
    // Room kept right of the captions and the shortcut names.
    static constexpr int32_t rightpadding = 6;

    // The press in progress: where the list stood, and which bar part took it.
    int32_t pressscroll = 0;
    int32_t presshover = -1;
    int32_t pressthumb = 0;
    enum class tbarpart { none, startarrow, endarrow, thumb, track };
    tbarpart barpart = tbarpart::none;
    // Holding an arrow of the bar repeats its step (see scrollgeometry.h).
    int64_t nextarrowstep = 0;
    bool arrowrepeated = false;
    void repeatarrow();
    bool pressinlist = false;
    tpress rows;   // the list area: its click chooses the row under the pointer
    tpress startarrow;
    tpress endarrow;
    tdrag thumbdrag;
    // The pointer was over the scroll bar at the last pointer event: the
    // thumb shows hot.
    bool barhot = false;
    int32_t flickremainder = 0;
    int64_t seengeneration = -1;
    bool seenblink = false;
};
