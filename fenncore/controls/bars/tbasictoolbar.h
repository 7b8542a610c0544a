#pragma once

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/controls/base/flowlayout.h"
#include "fenncore/controls/base/tpress.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class tcommand;
class tcommandtable;

// A bar of clickable links. Each link has a caption, an icon of the built-in
// set, a hint for the help bar and a command text. A click (or Enter/Space on
// the keyboard link, or Alt and the letter marked with "&" in a caption) runs
// the link: "page:" links switch pages, "dlg:" links end the topmost modal
// window, "sys:" links run system commands, a link of the command table the
// bar runs from (`runsfrom`) runs its command, and every other command is
// reported through `oncommand` and `oncommandex`, as a table command is
// once it ran.
//
// Owners keep link states current by command (`setenabled`, `setshown`, ...).
// The setters only store; the timer step compares a signature of every link
// and of the bar and re-lays or repaints only when one changed.
//
// Links are parts of this one control, each with its own press state. The
// captions "-" (separator), "+" (new row) and "*" (rule under the row) are
// layout marks. Links that do not fit on a row wrap to the next one.
//
// A bar that is a fixed part of a scroll container gets its room from the
// container (see `heightwithin`): no more than `foldpercent` of the inner
// height below the title bar, nor so much that the content keeps fewer than
// three rows of text beside the other fixed parts (but at least one row).
// When its links need more rows, the links that fit stay in order and the
// last row ends with a "More" link; the links after it fold into the popup
// menu that "More" opens, where choosing one runs it as a click would.
// Folded links take no room and no clicks, the arrow keys skip them, but
// their Alt+letter shortcuts still work. "More" is no link of the bar's own: the link count,
// the commands and the shown string never include it.
class tbasictoolbar : public tbasiccontrol {
public:
    static constexpr int32_t maxlinks = 80;
    // The index that `keylink`, `hoverlink`, `pressedlink`, `linkrect` and
    // `runlink` use for the "More" link.
    static constexpr int32_t morelink = maxlinks;

    explicit tbasictoolbar(tbasiccontrol* owner, bool ready = true);
    explicit tbasictoolbar(tbasicsystem* owner, bool ready = true);
    ~tbasictoolbar() override;

    std::string classname() const override { return "tbasictoolbar"; }
    // The height at this width within the room the container last gave;
    // the layout behind the answer is kept for paint, input and the
    // shortcuts, which only read it.
    int32_t heightfor(int32_t width) const override;
    // The height at `width` for a bar that may take no more than `room`
    // pixels (`anyroom`: as much as its links need; too little room still
    // leaves one row). The container that holds the bar as a fixed part
    // shares its height out and calls this; the bar keeps the room for
    // later layouts at other widths.
    int32_t heightwithin(int32_t width, int32_t room);
    static constexpr int32_t anyroom = INT32_MAX;
    int32_t room() const { return roomgiven; }
    int32_t preferredwidth(int32_t available) const override;
    void arrange() override;
    void timerwork() override;
    void paint() override;
    bool input(const tinput& event) override;
    bool shortcut(int32_t code) override;
    // Focus that came by Tab marks the first link the keys can reach, so
    // the arrows, Enter and Space start from a visible place. The marked
    // link is the bar's focus mark.
    void focuschanged() override;
    bool tabstop() const override;
    void paintfocus() override {}

    // ---- Hooks ------------------------------------------------------------
    // Called for a reported command (and for every command with always
    // notify), after resultcode, resultcommand and resultvalue were set; a
    // command of the bar's table has run by then (`ranfromtable`).
    std::function<void(tbasictoolbar&)> oncommand;
    // Called after `oncommand` with (toolbar, "", resultvalue, resultcommand,
    // resultcode); its answer is ignored.
    tchosenhook oncommandex;

    // ---- Adding links (the new index, or -1 when all slots are used) -------
    int32_t addlink(const std::string& caption, int32_t icon, const std::string& hint, const std::string& command,
                    int32_t code = 0);
    int32_t addpagelink(const std::string& caption, int32_t icon, int32_t width, const std::string& hint,
                        const std::string& command, int32_t code = 0);
    int32_t addlinkex(const std::string& caption, int32_t icon, bool iconafter, const std::string& hint,
                      const std::string& command, int32_t code = 0);
    int32_t addlinkfull(const std::string& caption, int32_t icon, bool iconafter, bool shown, bool enabled,
                        const std::string& hint, const std::string& command, int32_t code = 0);
    int32_t addtimedlink(const std::string& caption, int32_t icon, int32_t seconds, const std::string& hint,
                         const std::string& command, int32_t code = 0);
    int32_t addseparator();
    int32_t addrule();
    int32_t addbreak();
    int32_t addoptionslink(const std::string& command = "");
    int32_t addhelplink();
    void clearlinks();
    // Seven page links "plus~0".."plus~6" of the work panels; "%0%" in the
    // patterns becomes the panel number 1..7. With marks a rule and a break
    // follow; with top offset the bar keeps 6 units above its links.
    void addpanellinks(int32_t icon, const std::string& captionpattern, bool marks, bool topoffset,
                       const std::string& hintpattern);
    // Marks exactly the page link of the current panel.
    void markpanel();
    int32_t linkcount() const { return count; }

    // ---- State by command (ignoring case; unknown commands do nothing) -----
    // The control's own setenabled (bool) and setcaption (text) stay.
    using tbasiccontrol::setcaption;
    using tbasiccontrol::setenabled;
    void setenabled(const std::string& command, bool value);
    void setshown(const std::string& command, bool value);
    void setdown(const std::string& command, bool value);
    void setmarked(const std::string& command, bool value);
    void setflashing(const std::string& command, bool value);
    void setcaption(const std::string& command, const std::string& caption);
    // Progress of a link in percent, clamped to 0..100; repaints at once.
    void setprogress(const std::string& command, double percent);
    // The same as a value out of a maximum (a maximum below 1 clears it).
    void setprogress(const std::string& command, int64_t value, int64_t maximum);
    void setenabledat(int32_t index, bool value);
    void setdownat(int32_t index, bool value);
    void setmarkedat(int32_t index, bool value);
    void setflashingat(int32_t index, bool value);
    // "1" or "0" per slot for the shown flag, 80 characters.
    std::string shownstring() const;
    int32_t codeat(int32_t index) const;
    std::string commandat(int32_t index) const;
    std::string captionat(int32_t index) const;
    // The index of the first link with that command and a caption or icon.
    int32_t findcommand(const std::string& command) const;

    // Link attributes a test or the status window reads.
    bool enabledat(int32_t index) const;
    bool shownat(int32_t index) const;
    bool downat(int32_t index) const;
    bool markedat(int32_t index) const;
    bool flashingat(int32_t index) const;
    double progressat(int32_t index) const;
    int32_t countdownat(int32_t index) const;
    // The laid-out rectangle of a link (control coordinates), empty when the
    // link takes no room.
    trect linkrect(int32_t index) const;
    // The caption as drawn: without "&" marks, with a running countdown.
    std::string showncaption(int32_t index) const;

    // ---- Links of a command table (tcommand.h) -----------------------------
    // A link for the command (its caption, icon, hint and name) showing its
    // states now.
    int32_t addcommand(const tcommand& command);
    // Shows the command's states on the links of its name: enabled, shown,
    // the caption it has now and, for a toggle, marked (and blinking when
    // the command asks). A change lays out and paints the bar at once,
    // without waiting for the timer's look at the links.
    void showcommand(const tcommand& command);
    // The table whose commands the bar's links run: a click on a link that
    // one of its commands answers runs it through the table's
    // `runreported`, so the click reaches the command without a detour
    // through the owner, and the table's `onresult` tells how it went.
    // nullptr: such links are only reported, for the owner to run. The
    // table must outlive the bar or be unset first.
    void runsfrom(const tcommandtable* table) { commandtable = table; }
    // Whether the link last reported was a command of that table that ran
    // before the hooks were told; its owner then has nothing left to run.
    bool ranfromtable() const { return tableran; }

    // ---- Toolbar-wide settings --------------------------------------------
    void settitle(const std::string& text, bool large, bool centredseparators);
    void seticonsize(int32_t value);
    void setextraheight(int32_t value);
    void setgap(int32_t value);
    void setboxinset(int32_t value);
    void settopoffset(int32_t value);
    void setboxed(bool value);
    void setdownlookshot(bool value);
    void setcentredseparators(bool value);
    bool boxed() const { return boxedall; }
    bool downlookshot() const { return downhot; }
    bool centred() const { return centredseparators; }
    // Report built-in commands ("page:", "dlg:", "sys:") to the owner too.
    bool alwaysnotify = false;

    // ---- Running ----------------------------------------------------------
    // Runs link i as a click would; nothing when the bar or the link is
    // disabled, hidden or not in use. `morelink` opens the "More" menu while
    // links are folded.
    void runlink(int32_t index);
    // Switches every page container above the bar to the page (and, for
    // "plus~" panels, every container that holds panel controls).
    void switchpage(const std::string& name);
    int32_t lastlink() const { return lastrun; }
    int32_t rows() const { return laid.rows; }
    // The first folded link after the last layout, -1 while nothing folds.
    int32_t foldedfrom() const { return laid.foldcut; }
    // The share of a holding scroll container's inner height below the title
    // bar that the bar may take before it folds, in percent; 0 never folds.
    int32_t foldpercent = 45;
    int32_t hoverlink() const;
    int32_t pressedlink() const;
    // The link the arrow keys select, -1 none.
    int32_t keylink() const { return keyindex; }
    int32_t linkheight() const;
    // Counts of re-layouts and repaints the timer step asked for (tests).
    int64_t timerlayouts = 0;
    int64_t timerpaints = 0;
    // How many times the links were laid out (tests).
    int64_t linklayouts() const { return placements; }

private:
    // How a link's content sits in its rectangle: a plain link is as wide
    // as its content; a page link may be wider and centres it.
    enum class tlinkkind : int32_t { plain = 0, page = 1 };
    // Whether the bar shows a heading left of its links (`settitle`).
    enum class ttitlekind : int32_t { none = 0, heading = 1 };

    struct tlink {
        std::string caption;
        std::string command;
        std::string hint;
        int32_t icon = 0;
        int32_t iconsize = 0;
        tlinkkind kind = tlinkkind::plain;
        int32_t width = 0;
        int32_t countdown = 0;
        int32_t code = 0;
        bool enabled = true;
        bool shown = true;
        bool down = false;
        bool marked = false;
        bool flashing = false;
        bool iconafter = false;
        bool boxed = false;
        double progress = 0;
        // Set once a progress was given: the link then draws as a bar, an
        // empty one at 0 %, instead of as a plain link.
        bool progressbar = false;
        std::string signature;
        mutable std::string measurekey;
        mutable int32_t measured = 0;
        tpress press;
    };
    // Where the last layout put a link.
    struct tplace {
        trect rect{0, 0, -1, -1};
        // How far the content sits from the link's left edge in a link
        // wider than its content.
        int32_t offset = 0;
        int32_t row = 0;
        bool laidout = false;
        // Past the rows the bar may take: shown only in the "More" menu.
        bool folded = false;
    };
    // What the last layout decided: one place per link and one for "More",
    // the separator lines and rules, the rows and the first folded link,
    // and the width and room it was made for.
    struct tlayout {
        std::array<tplace, maxlinks + 1> places;
        std::vector<tflowmark> marks;
        int32_t rows = 1;
        int32_t foldcut = -1;
        int32_t width = -1;
        int32_t room = anyroom;
        int32_t zoom = 0;
        int64_t generation = -1;
    };

    void init();
    void setupmore();
    int32_t addfull(const std::string& caption, int32_t icon, const std::string& hint, const std::string& command,
                    int32_t code);
    int32_t find(const std::string& command) const;
    bool takespart(const tlink& link) const;
    bool hittable(int32_t index) const;
    bool selectable(int32_t index) const;
    int32_t naturalwidth(const tlink& link) const;
    // The width of the link's text as drawn.
    int32_t measuredtext(const tlink& link) const;
    // Lays the links out at `width` within the room given and keeps it.
    void place(int32_t width) const;
    // The height of the bar with the rows laid out last.
    int32_t heightofrows() const;
    // Whether the layout kept is the container's ask for this width and
    // room, with nothing changed since.
    bool laidfor(int32_t width, int32_t room) const;
    // A link or a setting of the whole bar changed: the timer looks at the
    // links at once, and no earlier layout is reused.
    void linkschanged() {
        forcecheck = true;
        laidforcontainer = false;
    }
    // How many rows fit in the room given, 0 without a limit.
    int32_t allowedrows() const;
    void openmore();
    int32_t titlewidth() const;
    int32_t headingsize() const;
    std::string barsignature() const;
    std::string linksignature(const tlink& link) const;
    void movekeylink(int32_t direction);
    void resetpresses();
    void report();
    // False when a link that ran freed the bar.
    bool countdowns();
    void pagelinks();
    void systemlinks();
    bool modalallows() const;

    // The bar's links, and "More" in the slot after them.
    std::array<tlink, maxlinks + 1> links;
    int32_t count = 0;
    mutable int32_t cache = -1;
    // The layout is the answer to the height query every container makes
    // (a const call), so the query keeps it.
    mutable tlayout laid;
    mutable int64_t placements = 0;   // layouts made, for `linklayouts`
    // Set while the layout kept is the one the container just asked for
    // (`heightwithin`): the arrange that follows at the same width and room
    // finds nothing to lay out. A timer step or any other layout clears it.
    mutable bool laidforcontainer = false;
    int32_t roomgiven = anyroom;
    int32_t lastrun = -1;
    int32_t keyindex = -1;
    int32_t iconsizeunits = 20;
    int32_t extraunits = 0;
    int32_t gapunits = 5;
    int32_t insetunits = 2;
    int32_t topunits = 0;
    bool boxedall = false;
    bool centredseparators = false;
    bool downhot = true;
    ttitlekind titlekind = ttitlekind::none;
    bool titlelarge = false;
    std::string titletext;
    std::string barsig;
    int64_t nextcheck = 0;
    int64_t nextcountdown = 0;
    int64_t nextsystem = 0;
    bool forcecheck = false;
    bool blink = false;
    bool seenblink = false;
    // The table the command links run from (`runsfrom`), and whether the
    // link last run was one of its commands.
    const tcommandtable* commandtable = nullptr;
    bool tableran = false;
};
