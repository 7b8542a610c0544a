// Section index:
//   characters
//   content
//   layout
//   positions
//   selection and moves
//   editing and undo
//   scrolling
//   well-formed UTF-8
#include "fenncore/controls/text/ttextdoc.h"

#include "fenncore/controls/text/tlinetext.h"
#include "fenncore/platform/platformutf8.h"

#include <algorithm>

namespace {

// With no measurer, measure counts characters and gives each this many pixels, so "héllo" (five
// characters, six bytes) measures 40.
constexpr int32_t defaultcharwidth = 8;
// record drops the oldest edit once this many are held, so the undo stack never grows past 1000
// steps.
constexpr size_t undolimit = 1000;

// ---- characters ------------------------------------------------------------------

int32_t size32(size_t n) { return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX)); }

// The boundary after the character that starts at `at`.
int32_t nextboundary(const std::string& text, int32_t at) {
    // At or past the end the text's size comes back, so stepping from the end never runs past it.
    if (at >= size32(text.size())) return size32(text.size());
    size_t pos = static_cast<size_t>(at);
    platformutf8next(text, pos);
    return size32(pos);
}

// The last character boundary at or before `at`. An ASCII byte is always a
// character of its own, so decoding can start again just after one.
int32_t boundaryat(const std::string& text, int32_t at) {
    // The offset is clamped first, so a negative or too-large column still gives a boundary.
    // Decoding then restarts at the nearest earlier ASCII byte or at 0. Example: in "aé" (bytes 61
    // C3 A9) with at = 2, from backs up to 1. The next boundary after 1 is 3, which is past 2, so
    // 1 comes back.
    at = std::clamp(at, 0, size32(text.size()));
    int32_t from = at;
    while (from > 0 && static_cast<unsigned char>(text[static_cast<size_t>(from) - 1]) >= 0x80) --from;
    // Walks forward by whole characters and stops at the last boundary that does not pass `at`.
    while (from < at) {
        const int32_t next = nextboundary(text, from);
        if (next > at) break;
        from = next;
    }
    return from;
}

// Every character boundary of text[first..last], both ends included.
void boundaries(const std::string& text, int32_t first, int32_t last, std::vector<int32_t>& out) {
    // Equal ends give the single entry `last`. For "aé" over 0..3 the result is {0, 1, 3}, so
    // index i of the result is character i.
    out.clear();
    for (int32_t at = first; at < last; at = nextboundary(text, at)) out.push_back(at);
    out.push_back(last);
}

// 0 spaces, 1 word characters, 2 everything else.
int32_t charclass(unsigned char c) {
    // Only the first byte of a character is passed, and any byte of 0x80 or more counts as a word
    // character. So every non-ASCII character, letter or not, joins words.
    if (c == ' ' || c == '\t') return 0;
    if (c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return 1;
    return 2;
}

// Splits a text at its line ends ("\r\n", "\n", a lone "\r").
std::vector<std::string_view> splitlines(std::string_view text) {
    // There is always at least one piece: "" gives one empty piece, and "a\r\nb\n" gives "a", "b"
    // and "". The pieces are views into `text` and are valid only while it lives.
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        pieces.push_back(text.substr(start, i - start));
        // CR LF makes one line end; LF CR makes two (an LF, then a lone CR), so "a\n\rb" splits
        // into "a", "" and "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// Every line end becomes LF, so "a\r\nb\rc" gives "a\nb\nc". Edits and undo steps hold only
// LF-joined text, which is what afterinsert expects.
std::string joinlines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const std::vector<std::string_view> pieces = splitlines(text);
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) out += '\n';
        out += pieces[i];
    }
    return out;
}

} // namespace

// The empty document is one empty line of width 0 with no breaks, and rowstarts {0, 1} makes it
// one row. lines, breaks and widths stay the same length, and rowstarts stays one longer.
ttextdoc::ttextdoc() {
    lines.emplace_back();
    breaks.emplace_back();
    widths.push_back(0);
    rowstarts = {0, 1};
}

// ---- content ---------------------------------------------------------------------

void ttextdoc::settext(std::string_view text) {
    // A UTF-8 byte order mark is dropped, but only at the very start of the text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    lines.clear();
    // splitlines always gives one piece or more, so lines is never left empty.
    for (std::string_view piece : splitlines(text)) lines.emplace_back(piece);
    cursorpos = anchorpos = ttextpos{};
    goalx = -1;
    vposition = hposition = 0;
    // The old undo steps hold positions in the replaced text, so they are dropped.
    clearundo();
    ++changecount;
    layoutall();
}

std::string ttextdoc::text(std::string_view lineend) const { return textrange(start(), end(), lineend); }

// Both ends are clamped and put in order, so the range may be given either way round.
std::string ttextdoc::textrange(ttextpos from, ttextpos to, std::string_view lineend) const {
    from = clamp(from);
    to = clamp(to);
    if (to < from) std::swap(from, to);
    const std::string& first = lines[static_cast<size_t>(from.line)];
    if (from.line == to.line) return first.substr(static_cast<size_t>(from.column), static_cast<size_t>(to.column - from.column));
    // The size is totalled first so the string allocates once. Example: lines "ab", "cd", "ef"
    // from {0,1} to {2,1} with "\r\n" give 1 + 1 + 2 + 4 = 8 bytes, "b\r\ncd\r\ne".
    size_t total = first.size() - static_cast<size_t>(from.column) + static_cast<size_t>(to.column);
    for (int32_t i = from.line + 1; i < to.line; ++i) total += lines[static_cast<size_t>(i)].size();
    total += lineend.size() * static_cast<size_t>(to.line - from.line);
    std::string out;
    out.reserve(total);
    out.append(first, static_cast<size_t>(from.column));
    for (int32_t i = from.line + 1; i < to.line; ++i) {
        out += lineend;
        out += lines[static_cast<size_t>(i)];
    }
    out += lineend;
    out.append(lines[static_cast<size_t>(to.line)], 0, static_cast<size_t>(to.column));
    return out;
}

// An index out of range gives the first or last line instead of failing.
const std::string& ttextdoc::line(int32_t index) const {
    return lines[static_cast<size_t>(std::clamp(index, 0, linecount() - 1))];
}

// Matches by address, not by content, so a copy of a line gives -1. std::less gives a total order
// even for pointers into other objects, which makes comparing a foreign address well defined.
int32_t ttextdoc::lineindexof(const std::string& text) const {
    if (lines.empty()) return -1;
    const std::less<const std::string*> before;
    const std::string* at = &text;
    // The address must lie in the half-open range [data, data + size).
    if (before(at, lines.data()) || !before(at, lines.data() + lines.size())) return -1;
    return static_cast<int32_t>(at - lines.data());
}

// ---- layout ----------------------------------------------------------------------

void ttextdoc::setmeasure(tmeasure measure, int32_t rowheight) {
    measurer = std::move(measure);
    // posatpoint, move and showcursor divide by or step by rowhigh, so it is kept at 1 or more.
    rowhigh = std::max(rowheight, 1);
    layoutall();
}

void ttextdoc::setwrapstyle(twrapstyle style) {
    // A style made from a number (a setting, a file) may lie outside the
    // known ones; it becomes the nearest.
    const auto next = static_cast<twrapstyle>(std::clamp(static_cast<int32_t>(style), 0, 2));
    // The same style changes nothing and skips a full relayout.
    if (next == wrap) return;
    wrap = next;
    layoutall();
}

void ttextdoc::setview(int32_t width, int32_t height) {
    // Negative sizes become 0. Under wrapping only a change of width needs a relayout; a height
    // change, or any change without wrapping, only re-clamps the scroll positions.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == viewwide && height == viewhigh) return;
    const bool rewrap = wrap != twrapstyle::none && width != viewwide;
    viewwide = width;
    viewhigh = height;
    if (rewrap) {
        layoutall();
    } else {
        scrolled();
        mustpaint = true;
    }
}

int32_t ttextdoc::measure(const std::string& text, size_t first, size_t last) const {
    if (last <= first) return 0;
    // A negative width from the measurer counts as 0; without a measurer each character counts
    // defaultcharwidth.
    if (measurer) return std::max(measurer(text, first, last), 0);
    int32_t count = 0;
    for (size_t pos = first; pos < last; ++count) platformutf8next(text, pos);
    return count * defaultcharwidth;
}

// 0 means no wrapping: wrapline then keeps each line as a single row.
int32_t ttextdoc::wrapwidth() const { return wrap == twrapstyle::none ? 0 : viewwide; }

// Resizes the per-line vectors to the lines and wraps every line. It then renumbers the rows and
// finds the widest. Dropping lineoffsets makes tooffset rebuild its cache, and scrolled re-clamps
// the scroll to the new content size.
void ttextdoc::layoutall() {
    breaks.assign(lines.size(), {});
    widths.assign(lines.size(), 0);
    rowstarts.assign(lines.size() + 1, 0);
    for (int32_t i = 0; i < linecount(); ++i) wrapline(i);
    renumberfrom(0);
    refreshwidest();
    lineoffsets.clear();
    scrolled();
    mustpaint = true;
}

// Only lines [first, last) are rewrapped. breaks and widths must already match lines in length.
// Rows are renumbered from first, since every later line's first row may shift.
void ttextdoc::layoutlines(int32_t first, int32_t last) {
    for (int32_t i = first; i < last; ++i) wrapline(i);
    renumberfrom(first);
    refreshwidest();
    lineoffsets.clear();
    scrolled();
    mustpaint = true;
}

// Fills breaks[index] with the byte offset where each row after the first begins, and
// widths[index] with the widest row. A line that fits gets no breaks.
void ttextdoc::wrapline(int32_t index) {
    const std::string& t = lines[static_cast<size_t>(index)];
    std::vector<int32_t>& rowbreaks = breaks[static_cast<size_t>(index)];
    rowbreaks.clear();
    const int32_t length = size32(t.size());
    const int32_t limit = wrapwidth();
    const int32_t full = measure(t, 0, t.size());
    if (limit <= 0 || full <= limit) {
        widths[static_cast<size_t>(index)] = full;
        return;
    }
    // Only a line too long for one row pays for its character boundaries.
    std::vector<int32_t> at;
    boundaries(t, 0, length, at);
    const auto last = static_cast<int32_t>(at.size()) - 1;
    auto width = [&](int32_t from, int32_t to) {
        return measure(t, static_cast<size_t>(at[static_cast<size_t>(from)]), static_cast<size_t>(at[static_cast<size_t>(to)]));
    };
    auto isspace = [&](int32_t i) { return t[static_cast<size_t>(at[static_cast<size_t>(i)])] == ' '; };
    int32_t widestrow = 0;
    int32_t rowstart = 0;
    // rowstart and the bounds below are indices into `at` (characters), not bytes; when the rest
    // of the line fits, it is the last row.
    while (rowstart < last) {
        const int32_t rest = width(rowstart, last);
        if (rest <= limit) {
            widestrow = std::max(widestrow, rest);
            break;
        }
        // The most characters that fit, at least one.
        int32_t low = rowstart + 1;
        int32_t high = last;
        int32_t fit = rowstart;
        while (low <= high) {
            const int32_t mid = low + (high - low) / 2;
            if (width(rowstart, mid) <= limit) {
                fit = mid;
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
        // A single character wider than the view still takes a row of its own, so the loop always
        // moves on.
        fit = std::max(fit, rowstart + 1);
        int32_t breakat = fit;
        // In word mode, a row that would end inside a word ends after the last space instead.
        // Example: "ab cd" with 8-pixel characters and limit 32 gives fit = 4 at 'd'. The search
        // back finds the space at 2, so the rows are "ab " and "cd". With no space after rowstart,
        // the row is cut at fit.
        if (wrap == twrapstyle::words && fit < last) {
            if (isspace(fit)) {
                // The space after the last word that fits hangs at the row's end.
                breakat = fit + 1;
            } else {
                for (int32_t k = fit - 1; k > rowstart; --k) {
                    if (isspace(k)) {
                        breakat = k + 1;
                        break;
                    }
                }
            }
        }
        // A trailing space is left out of the row's width, so a hanging space never widens the
        // content.
        const int32_t shown = breakat - (isspace(breakat - 1) ? 1 : 0);
        widestrow = std::max(widestrow, width(rowstart, std::max(shown, rowstart)));
        // Breaks are kept as byte offsets into the line, not character indices.
        rowbreaks.push_back(at[static_cast<size_t>(breakat)]);
        rowstart = breakat;
    }
    widths[static_cast<size_t>(index)] = widestrow;
}

// rowstarts[i] is the first row of line i, and each line adds its break count plus one. Breaks of
// 0, 2 and 0 give {0, 1, 4, 5}, and the last entry counts all rows. Entries before `index` keep
// their values.
void ttextdoc::renumberfrom(int32_t index) {
    rowstarts.resize(lines.size() + 1);
    for (size_t i = static_cast<size_t>(std::max(index, 0)); i < lines.size(); ++i) {
        rowstarts[i + 1] = rowstarts[i] + static_cast<int32_t>(breaks[i].size()) + 1;
    }
}

void ttextdoc::refreshwidest() { widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end()); }

ttextrow ttextdoc::row(int32_t index) const {
    index = std::clamp(index, 0, rowcount() - 1);
    const auto found = std::upper_bound(rowstarts.begin(), rowstarts.end(), index);
    const auto lineindex = static_cast<int32_t>(std::clamp<ptrdiff_t>(found - rowstarts.begin() - 1, 0, linecount() - 1));
    const std::vector<int32_t>& rowbreaks = breaks[static_cast<size_t>(lineindex)];
    const auto sub = static_cast<size_t>(index - rowstarts[static_cast<size_t>(lineindex)]);
    ttextrow r;
    r.line = lineindex;
    r.first = sub == 0 ? 0 : rowbreaks[sub - 1];
    r.last = sub < rowbreaks.size() ? rowbreaks[sub] : size32(lines[static_cast<size_t>(lineindex)].size());
    return r;
}

// A column equal to a break counts as the next row (upper_bound), so a cursor at a break shows at
// the start of the following row.
int32_t ttextdoc::rowof(ttextpos pos) const {
    pos = clamp(pos);
    const std::vector<int32_t>& rowbreaks = breaks[static_cast<size_t>(pos.line)];
    const auto sub = std::upper_bound(rowbreaks.begin(), rowbreaks.end(), pos.column) - rowbreaks.begin();
    return rowstarts[static_cast<size_t>(pos.line)] + static_cast<int32_t>(sub);
}

// The last place the cursor can take inside a row: a wrapped row ends before
// its last character (the next row starts with what follows it).
int32_t ttextdoc::rowlast(int32_t index) const {
    // Example: a row from 0 to 10 followed by more text gives the boundary before 10, which is 9
    // for ASCII. The last row of a line gives the line's end.
    const ttextrow r = row(index);
    const std::string& t = lines[static_cast<size_t>(r.line)];
    if (r.last >= size32(t.size())) return r.last;
    return std::max(r.first, boundaryat(t, r.last - 1));
}

int32_t ttextdoc::contentheight() const {
    // The product is taken in 64 bits and capped, so a huge row count cannot overflow.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{rowcount()} * rowhigh, INT32_MAX));
}

// Two pixels more than the widest row, so the cursor after it shows; wrapped
// rows that fit keep within the view (only a character wider than the view
// can make them wider).
int32_t ttextdoc::contentwidth() const {
    // Example: with a 100-pixel view, a widest row of 99 gives 100 rather than 101. A single
    // 150-pixel character gives 150.
    if (wrap != twrapstyle::none && viewwide > 0) return std::min(widest + 2, std::max(viewwide, widest));
    return widest + 2;
}

// ---- positions -------------------------------------------------------------------

ttextpos ttextdoc::clamp(ttextpos pos) const {
    // The result never falls inside a character: the line is clamped and the column snapped back
    // to a boundary.
    pos.line = std::clamp(pos.line, 0, linecount() - 1);
    pos.column = boundaryat(lines[static_cast<size_t>(pos.line)], pos.column);
    return pos;
}

ttextpos ttextdoc::end() const { return ttextpos{linecount() - 1, size32(lines.back().size())}; }

int64_t ttextdoc::tooffset(ttextpos pos) const {
    pos = clamp(pos);
    // The cache is rebuilt when its size does not match the lines; layout clears it after each
    // change. Each line end counts one, whatever text callers join lines with. Lines "ab", "c"
    // give {0, 3, 5}, so {1,1} maps to 4.
    if (lineoffsets.size() != lines.size() + 1) {
        lineoffsets.assign(lines.size() + 1, 0);
        for (size_t i = 0; i < lines.size(); ++i) lineoffsets[i + 1] = lineoffsets[i] + static_cast<int64_t>(lines[i].size()) + 1;
    }
    return lineoffsets[static_cast<size_t>(pos.line)] + pos.column;
}

ttextpos ttextdoc::fromoffset(int64_t offset) const {
    tooffset(start());   // builds the line offsets
    // The last entry is one past the end of the last line, so the offset is kept below it. With
    // {0, 3, 5}, offset 9 becomes 4, which is {1,1}.
    offset = std::clamp<int64_t>(offset, 0, lineoffsets.back() - 1);
    const auto found = std::upper_bound(lineoffsets.begin(), lineoffsets.end(), offset);
    const auto lineindex = static_cast<int32_t>(found - lineoffsets.begin() - 1);
    return clamp(ttextpos{lineindex, static_cast<int32_t>(offset - lineoffsets[static_cast<size_t>(lineindex)])});
}

void ttextdoc::pointof(ttextpos pos, int32_t& x, int32_t& y) const {
    pos = clamp(pos);
    const int32_t r = rowof(pos);
    const ttextrow tr = row(r);
    // x is the width from the start of the cursor's row, not from the start of the line.
    x = measure(lines[static_cast<size_t>(pos.line)], static_cast<size_t>(tr.first), static_cast<size_t>(pos.column));
    y = static_cast<int32_t>(std::min<int64_t>(int64_t{r} * rowhigh, INT32_MAX));
}

ttextpos ttextdoc::posatpoint(int32_t x, int32_t y) const {
    // A negative y takes the first row and a y past the content takes the last; limit keeps a
    // click past a wrapped row's end on that row.
    const int32_t r = y < 0 ? 0 : std::min(y / rowhigh, rowcount() - 1);
    const ttextrow tr = row(r);
    const std::string& t = lines[static_cast<size_t>(tr.line)];
    const int32_t limit = rowlast(r);
    if (x <= 0 || limit <= tr.first) return ttextpos{tr.line, tr.first};
    std::vector<int32_t> at;
    boundaries(t, tr.first, limit, at);
    // The first boundary at or right of x, then the nearer of it and the
    // one before.
    size_t low = 0;
    size_t high = at.size() - 1;
    // Finds the first boundary whose width reaches x. If the one before is strictly nearer it
    // wins, so a tie goes right. With boundaries at 0, 8 and 16: x = 11 gives 8, and x = 12 gives
    // 16.
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (measure(t, static_cast<size_t>(tr.first), static_cast<size_t>(at[mid])) >= x) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    int32_t column = at[low];
    if (low > 0) {
        const int32_t right = measure(t, static_cast<size_t>(tr.first), static_cast<size_t>(at[low]));
        const int32_t left = measure(t, static_cast<size_t>(tr.first), static_cast<size_t>(at[low - 1]));
        if (right >= x && x - left < right - x) column = at[low - 1];
    }
    return ttextpos{tr.line, column};
}

ttextpos ttextdoc::nextchar(ttextpos pos) const {
    pos = clamp(pos);
    const std::string& t = lines[static_cast<size_t>(pos.line)];
    // At a line end the next place is the start of the next line; at the document end the position
    // stays.
    if (pos.column < size32(t.size())) return ttextpos{pos.line, nextboundary(t, pos.column)};
    if (pos.line + 1 < linecount()) return ttextpos{pos.line + 1, 0};
    return pos;
}

ttextpos ttextdoc::previouschar(ttextpos pos) const {
    pos = clamp(pos);
    // At column 0 the previous place is the end of the line above, so moving left crosses line
    // ends.
    if (pos.column > 0) return ttextpos{pos.line, boundaryat(lines[static_cast<size_t>(pos.line)], pos.column - 1)};
    if (pos.line > 0) return ttextpos{pos.line - 1, size32(lines[static_cast<size_t>(pos.line) - 1].size())};
    return pos;
}

void ttextdoc::wordat(ttextpos pos, ttextpos& from, ttextpos& to) const {
    pos = clamp(pos);
    const std::string& t = lines[static_cast<size_t>(pos.line)];
    from = to = pos;
    if (t.empty()) return;
    int32_t at = pos.column;
    // At the end of a line the character before the position decides the run, so "foo bar" at
    // column 7 selects 4..7.
    if (at >= size32(t.size())) at = boundaryat(t, at - 1);
    const int32_t kind = charclass(static_cast<unsigned char>(t[static_cast<size_t>(at)]));
    int32_t first = at;
    while (first > 0) {
        const int32_t before = boundaryat(t, first - 1);
        if (charclass(static_cast<unsigned char>(t[static_cast<size_t>(before)])) != kind) break;
        first = before;
    }
    int32_t last = nextboundary(t, at);
    while (last < size32(t.size()) && charclass(static_cast<unsigned char>(t[static_cast<size_t>(last)])) == kind) {
        last = nextboundary(t, last);
    }
    from = ttextpos{pos.line, first};
    to = ttextpos{pos.line, last};
}

// ---- selection and moves -------------------------------------------------------------

int64_t ttextdoc::selectioncount() const { return tooffset(selectionend()) - tooffset(selectionstart()); }

void ttextdoc::setcursor(ttextpos pos, bool extend) {
    pos = clamp(pos);
    // Any cursor placement ends a typing run, so the next typed character starts a new undo step,
    // and it forgets the column kept for up and down moves.
    goalx = -1;
    typing = false;
    // Nothing moves, so no repaint is asked for.
    if (pos == cursorpos && (extend || pos == anchorpos)) return;
    cursorpos = pos;
    if (!extend) anchorpos = pos;
    mustpaint = true;
}

void ttextdoc::select(ttextpos anchorat, ttextpos cursorat) {
    // The anchor is placed first; the second call extends, so the cursor moves while the anchor
    // stays.
    setcursor(anchorat, false);
    setcursor(cursorat, true);
}

void ttextdoc::selectall() { select(start(), end()); }

std::string ttextdoc::selectedtext(std::string_view lineend) const {
    return textrange(selectionstart(), selectionend(), lineend);
}

void ttextdoc::move(tmove how, bool extend) {
    const bool collapse = hasselection() && !extend;
    int32_t x = 0;
    int32_t y = 0;
    pointof(cursorpos, x, y);
    // After an up or down move goalx holds the earlier x, so a cursor passing a short row returns
    // to its column. torow sets goalx after setcursor, because setcursor resets it.
    const int32_t keptx = goalx >= 0 ? goalx : x;
    const int32_t r = rowof(cursorpos);
    // One row less than the view, at least one, so a row stays in sight; a 200-pixel view of
    // 20-pixel rows pages 9 rows.
    const int32_t pagerows = std::max(1, viewhigh / rowhigh - 1);
    auto torow = [&](int32_t target) {
        target = std::clamp(target, 0, rowcount() - 1);
        setcursor(posatpoint(keptx, target * rowhigh), extend);
        goalx = keptx;
    };
    switch (how) {
    case tmove::left: setcursor(collapse ? selectionstart() : previouschar(cursorpos), extend); break;
    case tmove::right: setcursor(collapse ? selectionend() : nextchar(cursorpos), extend); break;
    case tmove::wordleft: {
        // Steps back one character and past any spaces; the test on the line's size keeps a line
        // end from being read as a byte. The move then lands at the start of the run found there.
        ttextpos p = previouschar(cursorpos);
        while (p > start() && p.column < size32(lines[static_cast<size_t>(p.line)].size()) &&
               charclass(static_cast<unsigned char>(lines[static_cast<size_t>(p.line)][static_cast<size_t>(p.column)])) == 0) {
            p = previouschar(p);
        }
        ttextpos from;
        ttextpos to;
        wordat(p, from, to);
        setcursor(from, extend);
        break;
    }
    case tmove::wordright: {
        ttextpos from;
        ttextpos to;
        const std::string& t = lines[static_cast<size_t>(cursorpos.line)];
        // At a line end the move goes to the next line's start. Otherwise it goes to the end of
        // the current run; in both cases any spaces that follow are skipped.
        if (cursorpos.column >= size32(t.size())) {
            to = nextchar(cursorpos);
        } else {
            wordat(cursorpos, from, to);
        }
        const std::string& u = lines[static_cast<size_t>(to.line)];
        while (to.column < size32(u.size()) && charclass(static_cast<unsigned char>(u[static_cast<size_t>(to.column)])) == 0) {
            to = nextchar(to);
        }
        setcursor(to, extend);
        break;
    }
    case tmove::up:
        // On the first row Up goes to the document start, and on the last row Down goes to the
        // end.
        if (r == 0) {
            setcursor(start(), extend);
        } else {
            torow(r - 1);
        }
        break;
    case tmove::down:
        if (r >= rowcount() - 1) {
            setcursor(end(), extend);
        } else {
            torow(r + 1);
        }
        break;
    // Home and End go to the ends of the cursor's row, not of the whole line.
    case tmove::home: setcursor(ttextpos{cursorpos.line, row(r).first}, extend); break;
    case tmove::end: setcursor(ttextpos{cursorpos.line, rowlast(r)}, extend); break;
    case tmove::pageup:
        // The view scrolls by the page first and the cursor follows by as many rows; showcursor
        // then makes sure it is in sight.
        setvpos(vposition - pagerows * rowhigh);
        torow(r - pagerows);
        break;
    case tmove::pagedown:
        setvpos(vposition + pagerows * rowhigh);
        torow(r + pagerows);
        break;
    case tmove::top: setcursor(start(), extend); break;
    case tmove::bottom: setcursor(end(), extend); break;
    }
    showcursor();
}

// ---- editing and undo ----------------------------------------------------------------

void ttextdoc::seteditlevel(int32_t value) { level = std::clamp(value, 0, 2); }

bool ttextdoc::insert(std::string_view text) {
    if (!editable()) return false;
    // Typed characters in a row undo together.
    const bool onechar = text.size() <= 4 && !text.empty() && text != "\n" && text.find('\r') == std::string_view::npos &&
                         text.find('\n') == std::string_view::npos && nextboundary(std::string(text), 0) == size32(text.size());
    const bool merge = onechar && typing && !hasselection() && undoenabled && !undos.empty() && undos.back().removed.empty() &&
                       afterinsert(undos.back().from, undos.back().inserted) == cursorpos;
    if (merge) {
        const ttextpos at = cursorpos;
        // replaceraw leaves the cursor after the text, which keeps the next merge test true.
        if (!replaceraw(at, at, text)) return false;
        undos.back().inserted += text;
        redos.clear();
        typing = true;
        showcursor();
        return true;
    }
    const bool done = replace(selectionstart(), selectionend(), text);
    // Only a single character that was inserted starts a run that later characters may join.
    typing = done && onechar;
    return done;
}

bool ttextdoc::backspace() {
    if (hasselection()) return deleteselection();
    if (cursorpos == start()) return false;
    // At column 0 the previous character is the line end above, so backspace joins the two lines.
    return replace(previouschar(cursorpos), cursorpos, "");
}

bool ttextdoc::del() {
    if (hasselection()) return deleteselection();
    if (cursorpos == end()) return false;
    return replace(cursorpos, nextchar(cursorpos), "");
}

bool ttextdoc::deleteselection() {
    if (!hasselection()) return false;
    return replace(selectionstart(), selectionend(), "");
}

bool ttextdoc::deleteall() {
    if (isempty()) return false;
    return replace(start(), end(), "");
}

bool ttextdoc::changecase(bool upper) {
    if (!hasselection() || !editable()) return false;
    const ttextpos from = selectionstart();
    // The selection is joined with "\n" so replace sees the same lines; the new text is selected
    // again afterwards.
    const std::string changed = upper ? uppercase(selectedtext("\n")) : lowercase(selectedtext("\n"));
    if (!replace(from, selectionend(), changed)) return false;
    select(from, afterinsert(from, changed));
    return true;
}

bool ttextdoc::replace(ttextpos from, ttextpos to, std::string_view text) {
    // Clamped and ordered positions. A change that neither removes nor inserts anything returns
    // false and records no step. The cursor and anchor from before are kept for undo.
    if (!editable()) return false;
    from = clamp(from);
    to = clamp(to);
    if (to < from) std::swap(from, to);
    tedit edit;
    edit.from = from;
    edit.removed = textrange(from, to, "\n");
    edit.inserted = joinlines(text);
    edit.cursorbefore = cursorpos;
    edit.anchorbefore = anchorpos;
    if (edit.removed.empty() && edit.inserted.empty()) return false;
    if (!replaceraw(from, to, edit.inserted)) return false;
    record(std::move(edit));
    typing = false;
    showcursor();
    return true;
}

// The text must hold only LF line ends. Example: from {2,5}, "ab\ncd" ends at {3,2}, and "xy" ends
// at {2,7}.
ttextpos ttextdoc::afterinsert(ttextpos from, std::string_view text) const {
    const std::vector<std::string_view> pieces = splitlines(text);
    if (pieces.size() == 1) return ttextpos{from.line, from.column + size32(text.size())};
    return ttextpos{from.line + static_cast<int32_t>(pieces.size()) - 1, size32(pieces.back().size())};
}

// Splices without clamping or recording, so from and to must be clamped and in order. Example:
// lines "hello", "world", from {0,2} to {1,3} with "X\nY" give "heX" and "Yld", and the cursor
// lands at {1,1}. `after` is taken before the suffix is appended, so it marks the end of the
// inserted text.
bool ttextdoc::replaceraw(ttextpos from, ttextpos to, std::string_view text) {
    const std::vector<std::string_view> pieces = splitlines(text);
    const std::string& firstline = lines[static_cast<size_t>(from.line)];
    const std::string& lastline = lines[static_cast<size_t>(to.line)];
    std::vector<std::string> made(pieces.begin(), pieces.end());
    made.front().insert(0, firstline, 0, static_cast<size_t>(from.column));
    const ttextpos after{from.line + static_cast<int32_t>(made.size()) - 1, size32(made.back().size())};
    made.back().append(lastline, static_cast<size_t>(to.column));

    const auto first = static_cast<ptrdiff_t>(from.line);
    const auto removedcount = static_cast<ptrdiff_t>(to.line - from.line + 1);
    const auto addedcount = static_cast<ptrdiff_t>(made.size());
    // Lines kept in place are overwritten; the rest are inserted or erased.
    const ptrdiff_t common = std::min(removedcount, addedcount);
    for (ptrdiff_t i = 0; i < common; ++i) lines[static_cast<size_t>(first + i)] = std::move(made[static_cast<size_t>(i)]);
    if (addedcount > removedcount) {
        lines.insert(lines.begin() + first + common, std::make_move_iterator(made.begin() + common),
                     std::make_move_iterator(made.end()));
        breaks.insert(breaks.begin() + first + common, static_cast<size_t>(addedcount - common), {});
        widths.insert(widths.begin() + first + common, static_cast<size_t>(addedcount - common), 0);
    } else if (removedcount > addedcount) {
        lines.erase(lines.begin() + first + common, lines.begin() + first + removedcount);
        breaks.erase(breaks.begin() + first + common, breaks.begin() + first + removedcount);
        widths.erase(widths.begin() + first + common, widths.begin() + first + removedcount);
    }
    cursorpos = anchorpos = after;
    goalx = -1;
    ++changecount;
    // Only the new lines are rewrapped; renumbering from from.line moves every later row.
    layoutlines(from.line, from.line + static_cast<int32_t>(addedcount));
    return true;
}

void ttextdoc::record(tedit edit) {
    // A new edit clears the redo stack even when undo is off.
    redos.clear();
    if (!undoenabled) return;
    if (undos.size() >= undolimit) undos.erase(undos.begin());
    undos.push_back(std::move(edit));
}

void ttextdoc::setundo(bool on) {
    undoenabled = on;
    if (!on) clearundo();
}

void ttextdoc::clearundo() {
    undos.clear();
    redos.clear();
    typing = false;
}

bool ttextdoc::undo() {
    if (undos.empty() || !editable()) return false;
    tedit edit = std::move(undos.back());
    undos.pop_back();
    // The inserted text now runs from edit.from to afterinsert of it; it is put back to the
    // removed text, and then the cursor and selection from before are restored.
    replaceraw(edit.from, afterinsert(edit.from, edit.inserted), edit.removed);
    cursorpos = clamp(edit.cursorbefore);
    anchorpos = clamp(edit.anchorbefore);
    redos.push_back(std::move(edit));
    typing = false;
    showcursor();
    return true;
}

bool ttextdoc::redo() {
    if (redos.empty() || !editable()) return false;
    tedit edit = std::move(redos.back());
    redos.pop_back();
    // Replays the edit: the removed text, now back in place, is replaced by the inserted text, and
    // the cursor ends after it.
    replaceraw(edit.from, afterinsert(edit.from, edit.removed), edit.inserted);
    undos.push_back(std::move(edit));
    typing = false;
    showcursor();
    return true;
}

// ---- scrolling -------------------------------------------------------------------

int32_t ttextdoc::maxvpos() const { return std::max(0, contentheight() - viewhigh); }

int32_t ttextdoc::maxhpos() const { return std::max(0, contentwidth() - viewwide); }

void ttextdoc::setvpos(int32_t value) {
    // Clamped to 0..maxvpos; a repaint is asked for only when the position changes.
    value = std::clamp(value, 0, maxvpos());
    if (value == vposition) return;
    vposition = value;
    mustpaint = true;
}

void ttextdoc::sethpos(int32_t value) {
    value = std::clamp(value, 0, maxhpos());
    if (value == hposition) return;
    hposition = value;
    mustpaint = true;
}

void ttextdoc::scrolled() {
    // Re-clamps both scroll positions after the content or the view changed size.
    setvpos(vposition);
    sethpos(hposition);
}

void ttextdoc::wheel(int32_t notches) {
    // One notch scrolls three rows, and positive notches scroll toward the top. It is computed in
    // 64 bits to keep a large count from overflowing.
    const int64_t next = int64_t{vposition} - int64_t{notches} * 3 * rowhigh;
    setvpos(static_cast<int32_t>(std::clamp<int64_t>(next, 0, INT32_MAX)));
}

void ttextdoc::showcursor() {
    int32_t x = 0;
    int32_t y = 0;
    pointof(cursorpos, x, y);
    // Vertically the view scrolls just far enough that the cursor's row shows.
    if (y < vposition) setvpos(y);
    else if (y + rowhigh > vposition + viewhigh) setvpos(y + rowhigh - viewhigh);
    // Sideways a quarter of the view is kept beside the cursor, so typing
    // on does not scroll at every character.
    const int32_t margin = viewwide / 4;
    // Example: a 400-pixel view keeps a 100-pixel margin, so a cursor at x 450 with the view at 0
    // scrolls it to 152.
    if (x < hposition) sethpos(x - margin);
    else if (x + 2 > hposition + viewwide) sethpos(x + 2 - viewwide + margin);
}

// ---- well-formed UTF-8 -----------------------------------------------------------

std::string wellformedutf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Each sequence is decoded and encoded again. When the bytes match they are kept; otherwise
    // the encoding of the decoded value goes in its place, and a surrogate or a value past
    // U+10FFFF encodes to nothing and drops out.
    for (size_t pos = 0; pos < text.size();) {
        const size_t from = pos;
        const uint32_t codepoint = platformutf8next(text, pos);
        // A well-formed sequence is kept byte for byte.
        const std::string encoded = utf8of(codepoint);
        if (encoded.size() == pos - from && text.compare(from, pos - from, encoded) == 0) {
            out.append(text, from, pos - from);
        } else {
            out += encoded;
        }
    }
    return out;
}
