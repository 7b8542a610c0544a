#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A place in a text document: a line (0-based) and a byte offset into that
// line's UTF-8 text. Positions always sit on character boundaries once they
// went through `ttextdoc::clamp`.
struct ttextpos {
    int32_t line = 0;
    int32_t column = 0;
    auto operator<=>(const ttextpos&) const = default;
};

// One row of the laid-out text: a stretch of one line, bytes first..last - 1.
struct ttextrow {
    int32_t line = 0;
    int32_t first = 0;
    int32_t last = 0;
};

// How lines are broken into rows at the view width.
enum class twrapstyle : int32_t {
    words = 0,        // at the last space that fits, long words at a character
    none = 1,         // one row per line, scrolled sideways
    characters = 2,   // at the last character that fits
};

// The plain-text document behind the text viewer and editor: lines of UTF-8
// text laid out in rows of one height, a cursor with an anchor for the
// selection, the editing operations with undo, and the scroll positions in
// pixels. Text widths come from a measuring callback, so the document needs
// no font and no window, and tests can give every character a fixed width.
//
// Characters are decoded as the text service decodes them: a byte that does
// not start a well-formed UTF-8 sequence is one character on its own, so the
// cursor steps over exactly what is drawn as one glyph.
class ttextdoc {
public:
    // Width in pixels of text[first..last) (byte offsets on character
    // boundaries).
    using tmeasure = std::function<int32_t(const std::string& text, size_t first, size_t last)>;

    ttextdoc();

    // ---- Content --------------------------------------------------------
    // Replaces everything. Lines end at "\r\n", "\n" or a lone "\r"; a
    // leading byte-order mark is dropped. The cursor, the selection, the
    // scroll positions and the undo history start afresh.
    void settext(std::string_view text);
    // The whole text with `lineend` between lines (none after the last).
    std::string text(std::string_view lineend = "\r\n") const;
    std::string textrange(ttextpos from, ttextpos to, std::string_view lineend = "\r\n") const;
    int32_t linecount() const { return static_cast<int32_t>(lines.size()); }
    const std::string& line(int32_t index) const;
    // The number of the line whose text this is (the very string `line`
    // answered, not an equal copy), -1 for any other string. A measuring
    // callback uses it to tell which line it is asked about.
    int32_t lineindexof(const std::string& text) const;
    bool isempty() const { return lines.size() == 1 && lines[0].empty(); }
    // Raised by one for every change of the text.
    int64_t changes() const { return changecount; }

    // ---- Layout ---------------------------------------------------------
    // Without a measure every character is 8 pixels wide; rows are 16 high.
    void setmeasure(tmeasure measure, int32_t rowheight);
    void setwrapstyle(twrapstyle style);
    twrapstyle wrapstyle() const { return wrap; }
    // The text area in pixels; the width is where rows wrap.
    void setview(int32_t width, int32_t height);
    int32_t viewwidth() const { return viewwide; }
    int32_t viewheight() const { return viewhigh; }
    int32_t rowheight() const { return rowhigh; }
    int32_t rowcount() const { return rowstarts.back(); }
    ttextrow row(int32_t index) const;
    int32_t rowof(ttextpos pos) const;
    int32_t contentheight() const;
    int32_t contentwidth() const;
    int32_t measure(const std::string& text, size_t first, size_t last) const;

    // ---- Positions ------------------------------------------------------
    // Into the text, and onto the start of the character it falls in.
    ttextpos clamp(ttextpos pos) const;
    ttextpos start() const { return {}; }
    ttextpos end() const;
    // Offsets count bytes, with one for each line end.
    int64_t tooffset(ttextpos pos) const;
    ttextpos fromoffset(int64_t offset) const;
    // Top-left of the cursor drawn before `pos`, in document pixels.
    void pointof(ttextpos pos, int32_t& x, int32_t& y) const;
    // The position nearest to a point in document pixels.
    ttextpos posatpoint(int32_t x, int32_t y) const;
    ttextpos nextchar(ttextpos pos) const;
    ttextpos previouschar(ttextpos pos) const;
    // The word (letters, digits and bytes above 127) or run of other
    // characters around `pos`.
    void wordat(ttextpos pos, ttextpos& from, ttextpos& to) const;

    // ---- Selection ------------------------------------------------------
    ttextpos cursor() const { return cursorpos; }
    ttextpos anchor() const { return anchorpos; }
    ttextpos selectionstart() const { return std::min(cursorpos, anchorpos); }
    ttextpos selectionend() const { return std::max(cursorpos, anchorpos); }
    bool hasselection() const { return cursorpos != anchorpos; }
    // Bytes selected, one for each line end.
    int64_t selectioncount() const;
    // Moves the cursor; without `extend` the anchor follows it.
    void setcursor(ttextpos pos, bool extend);
    void select(ttextpos anchorat, ttextpos cursorat);
    void selectall();
    std::string selectedtext(std::string_view lineend = "\r\n") const;

    // ---- Moving the cursor ----------------------------------------------
    enum class tmove : int32_t { left, right, wordleft, wordright, up, down, home, end, pageup, pagedown, top, bottom };
    // Moves and scrolls the cursor into view. Page moves scroll the view by
    // the rows they move.
    void move(tmove how, bool extend);

    // ---- Editing --------------------------------------------------------
    // 0 editable, 1 read-only, 2 limited editing (typing but no clipboard
    // edits, which the host decides). Read-only refuses every change below.
    void seteditlevel(int32_t level);
    int32_t editlevel() const { return level; }
    bool editable() const { return level != 1; }
    // Replaces the selection (or inserts at the cursor); line ends in the
    // text start new lines.
    bool insert(std::string_view text);
    bool enter() { return insert("\n"); }
    bool backspace();
    bool del();
    bool deleteselection();
    bool deleteall();
    // The selection with every ASCII letter in upper or lower case.
    bool changecase(bool upper);
    // The one change every edit goes through: the text from..to becomes
    // `text`; the cursor lands after it. False when read-only.
    bool replace(ttextpos from, ttextpos to, std::string_view text);

    // ---- Undo -----------------------------------------------------------
    void setundo(bool on);
    bool undoon() const { return undoenabled; }
    bool canundo() const { return !undos.empty(); }
    bool canredo() const { return !redos.empty(); }
    bool undo();
    bool redo();
    void clearundo();

    // ---- Scrolling ------------------------------------------------------
    int32_t vpos() const { return vposition; }
    int32_t hpos() const { return hposition; }
    int32_t maxvpos() const;
    int32_t maxhpos() const;
    void setvpos(int32_t value);
    void sethpos(int32_t value);
    // A wheel turn in notches, positive away from the user (up).
    void wheel(int32_t notches);
    // Scrolls the least that shows the cursor's row and column.
    void showcursor();

    // Set by every change that shows, cleared by the host once it asked
    // for a paint.
    bool mustpaint = true;

private:
    struct tedit {
        ttextpos from;
        std::string removed;
        std::string inserted;
        ttextpos cursorbefore;
        ttextpos anchorbefore;
    };

    void layoutall();
    // Breaks lines first..last - 1 into rows and renumbers the rows after.
    void layoutlines(int32_t first, int32_t last);
    void wrapline(int32_t index);
    void renumberfrom(int32_t index);
    void refreshwidest();
    int32_t wrapwidth() const;
    int32_t rowlast(int32_t index) const;
    ttextpos afterinsert(ttextpos from, std::string_view text) const;
    bool replaceraw(ttextpos from, ttextpos to, std::string_view text);
    void record(tedit edit);
    void scrolled();

    std::vector<std::string> lines;
    // Per line: where the rows after its first start.
    std::vector<std::vector<int32_t>> breaks;
    // Per line: the width of its widest row.
    std::vector<int32_t> widths;
    // Row number of each line's first row; one entry more than lines.
    std::vector<int32_t> rowstarts;
    // Offset of each line's start, built when asked for after a change.
    mutable std::vector<int64_t> lineoffsets;
    int32_t widest = 0;

    tmeasure measurer;
    int32_t rowhigh = 16;
    twrapstyle wrap = twrapstyle::none;
    int32_t viewwide = 0;
    int32_t viewhigh = 0;

    ttextpos cursorpos;
    ttextpos anchorpos;
    int32_t goalx = -1;     // column in pixels kept over up and down moves
    int32_t level = 0;
    int64_t changecount = 0;

    bool undoenabled = true;
    std::vector<tedit> undos;
    std::vector<tedit> redos;
    bool typing = false;    // the last undo record may take the next typed character

    int32_t vposition = 0;
    int32_t hposition = 0;
};

// The text with every byte that does not start a well-formed UTF-8 sequence
// written as the character it shows as (its Windows-1252 meaning), so that
// the clipboard and other programs get valid UTF-8 that reads as it looked.
std::string wellformedutf8(const std::string& text);
