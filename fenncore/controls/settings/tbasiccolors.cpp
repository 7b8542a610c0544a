// Section index:
//   colour generators
//   creation and rows
//   the scheme shown and storing it
//   geometry
//   paint
//   input
#include "fenncore/controls/settings/tbasiccolors.h"

#include "fenncore/controls/dialogs/colourdialogs.h"
#include "fenncore/controls/settings/colourpick.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/imaging/tfont.h"
#include "fenncore/system/systemsettings.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tinput.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>

// ---- colour generators ----------------------------------------------------------

namespace {

enum class ttone { plain, light, dark };

// What each generator entry derives, in entry order from generatorfirst.
enum class tgenerated : int32_t { frame, title, standard, all, darktitle, lighttitle };

// The first entries of the two sets of nine.
constexpr int32_t standardfirst = 50;
// Each set holds nine entries from its first one on, so the Standard set is entries 50..58 and the
// Title set is 100..108.
constexpr int32_t titlefirst = 100;

// Adds the three low bytes as a rough brightness for ordering two colours, ignoring the top byte.
// For example, 0x102030 gives 0x30 + 0x20 + 0x10 = 96.
int32_t channelsum(uint32_t c) {
    return static_cast<int32_t>((c & 0xFFu) + ((c >> 8) & 0xFFu) + ((c >> 16) & 0xFFu));
}

// Derives the two frame entries, 1 and 2, from shade(g, -80) and shade(g, 20). The swap keeps the
// one with the smaller channel sum in entry 1, whatever shade returns for very dark or very light
// input.
void deriveframe(tscheme& s, uint32_t g) {
    uint32_t a = shade(g, -80);
    uint32_t b = shade(g, 20);
    // Frame is the darker of the two.
    if (channelsum(a) > channelsum(b)) std::swap(a, b);
    // Masking to 24 bits matches what derivefromgenerator and setcolour do with their input
    // colour.
    s.entry[1] = a & 0xFFFFFFu;
    s.entry[2] = b & 0xFFFFFFu;
}

// The nine colours of a set from entry `first` on (standardfirst or titlefirst).
void deriveset(tscheme& s, int32_t first, uint32_t g, ttone tone) {
    // Only the background depends on the tone. A light set starts from shade(g, 30), a dark one
    // from shade(g, -40), and a plain one from the generator colour itself.
    const uint32_t background = tone == ttone::light ? shade(g, 30) : tone == ttone::dark ? shade(g, -40) : g;
    // Text is derived from the generator colour, not from the background, so it is the same in
    // every tone. The highlight follows from the text and is shifted further (20 instead of 10) in
    // the dark tone.
    const uint32_t text = shade(g, -120);
    const uint32_t highlight = shade(text, tone == ttone::dark ? 20 : 10);
    // The order matches the nine captions of the constructor: background, border, highlight,
    // hover, text, text highlight, text disable, disable, disable border. Highlight and hover get
    // the same colour.
    const uint32_t nine[9] = {
        background,
        shade(background, -30),
        highlight,
        highlight,
        text,
        shade(background, tone == ttone::dark ? 50 : 30),
        shade(background, -80),
        shade(background, -40),
        shade(background, -50),
    };
    // Writes entries first..first+8, so `first` must leave room for nine entries in the scheme.
    for (int32_t i = 0; i < 9; ++i) s.entry[static_cast<size_t>(first + i)] = nine[i] & 0xFFFFFFu;
}

} // namespace

void derivefromgenerator(tscheme& scheme, int32_t generator, uint32_t colour) {
    // A generator index outside the six generator entries leaves the scheme untouched.
    if (generator < generatorfirst || generator >= generatorfirst + generatorcount) return;
    colour &= 0xFFFFFFu;
    // The generator's own entry keeps the colour it was given, so its swatch shows what the
    // derived entries came from.
    scheme.entry[static_cast<size_t>(generator)] = colour;
    // The offset from generatorfirst picks the tgenerated case. For example, generatorfirst + 4 is
    // darktitle: frame colours, a dark Title set and a light Standard set.
    switch (static_cast<tgenerated>(generator - generatorfirst)) {
    case tgenerated::frame: deriveframe(scheme, colour); break;
    case tgenerated::title: deriveset(scheme, titlefirst, colour, ttone::plain); break;
    case tgenerated::standard: deriveset(scheme, standardfirst, colour, ttone::plain); break;
    case tgenerated::all:
        deriveframe(scheme, colour);
        deriveset(scheme, titlefirst, colour, ttone::plain);
        deriveset(scheme, standardfirst, colour, ttone::plain);
        break;
    case tgenerated::darktitle:
        deriveframe(scheme, colour);
        deriveset(scheme, titlefirst, colour, ttone::dark);
        deriveset(scheme, standardfirst, colour, ttone::light);
        break;
    case tgenerated::lighttitle:
        deriveframe(scheme, colour);
        deriveset(scheme, titlefirst, colour, ttone::light);
        deriveset(scheme, standardfirst, colour, ttone::dark);
        break;
    }
}

// ---- creation and rows ------------------------------------------------------------

tbasiccolors::tbasiccolors(tbasiccontrol* owner, bool ready) : tbasiccontrol(owner, false) {
    // These are set before the failed() check. A failed control returns here with no rows, and
    // addschemeeditor then deletes it.
    standardcolours = true;
    setmargin(1);
    fullwidth = true;
    if (failed()) return;

    // The nine captions and helps follow the order in which deriveset writes a set, so the row at
    // position i of a set shows entry first + i.
    static const char* const ninecaptions[9] = {"Background", "Border",        "Highlight", "Hover",         "Text",
                                                "Text Highlight", "Text Disable", "Disable", "Disable Border"};
    static const char* const ninehelps[9] = {"background color", "border color",        "highlight color",
                                             "hover color",      "text color",          "text highlight color",
                                             "text disable color", "disable color",     "disable border color"};
    // A row with entry 0 is a heading; paint draws it bold over a rule and input skips it. Rows
    // appear top to bottom in the order added here: 4 headings plus 2 + 9 + 9 + 6 entry rows make
    // 30 rows, well under maxrows.
    addrow("Frame Colors", 0, "Window frame colors");
    addrow("Frame", 1, "Frame color");
    addrow("Frame 2", 2, "Frame color 2");
    addrow("Title Colors", 0, "Title colors");
    for (int32_t i = 0; i < 9; ++i) addrow(ninecaptions[i], titlefirst + i, std::string("Title ") + ninehelps[i]);
    addrow("Standard Colors", 0, "Standard colors");
    for (int32_t i = 0; i < 9; ++i)
        addrow(ninecaptions[i], standardfirst + i, std::string("Standard ") + ninehelps[i]);
    addrow("Special Color Generators", 0, "Color Generators");
    addrow("Frame", generatorfirst, "Select a single color and generate all Frame colors automatically");
    addrow("Title", generatorfirst + 1, "Select a single color and generate all Title colors automatically");
    addrow("Standard", generatorfirst + 2, "Select a single color and generate all Standard colors automatically");
    addrow("All in one", generatorfirst + 3,
           "Select a single color and generate all Frame, Title and Standard colors automatically");
    addrow("Dark + Light", generatorfirst + 4,
           "Select a single color and generate all Frame, Title (darker) and Standard (lighter) colors automatically");
    addrow("Light + Dark", generatorfirst + 5,
           "Select a single color and generate all Frame, Title (lighter) and Standard (darker) colors automatically");
    if (ready) setready();
}

void tbasiccolors::addrow(const std::string& caption, int32_t entry, const std::string& rowhelp) {
    // Rows past maxrows are dropped without notice.
    if (static_cast<int32_t>(rows.size()) >= maxrows) return;
    trow r;
    r.caption = caption;
    r.help = rowhelp;
    r.entry = entry;
    rows.push_back(std::move(r));
}

int32_t tbasiccolors::rowof(int32_t entry) const {
    // Entry 0 and below are never looked up, so heading rows are never returned. When two rows
    // share an entry, the first one wins.
    if (entry <= 0) return -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].entry == entry) return static_cast<int32_t>(i);
    return -1;
}

int32_t tbasiccolors::hoveredrow() const {
    // Returns the first row whose press reports hovering.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].press.hovered) return static_cast<int32_t>(i);
    return -1;
}

std::string tbasiccolors::helptext() const {
    // While a row is hovered, its help replaces the control's own help. Without a hovered row, the
    // base help shows.
    const int32_t hovered = hoveredrow();
    if (hovered >= 0) return rows[static_cast<size_t>(hovered)].help;
    return tbasiccontrol::helptext();
}

// ---- the scheme shown and storing it --------------------------------------------------

bool tbasiccolors::load(const std::string& schemename) {
    tscheme found;
    // For an unknown name, neither the name nor the colours change.
    if (!findscheme(schemename, found)) return false;
    // The name is taken even when the colours equal those shown, so later stores go to the newly
    // loaded scheme. A repaint is asked only when some entry differs.
    name = schemename;
    if (found.entry != colours.entry) {
        colours = found;
        requestpaint();
    }
    return true;
}

uint32_t tbasiccolors::colour(int32_t entry) const {
    // An entry that schemeentry rejects reads as 0, which cannot be told apart from a stored 0.
    if (!schemeentry(entry)) return 0;
    return colours.entry[static_cast<size_t>(entry)];
}

void tbasiccolors::setcolour(int32_t entry, uint32_t value, tchange how) {
    if (!schemeentry(entry)) return;
    value &= 0xFFFFFFu;
    const uint32_t before = colours.entry[static_cast<size_t>(entry)];
    // A generator entry derives others. A drag calls this on every move with the same picked
    // pixel, so a drag derives only on a change. A chosen or program colour derives even when it
    // is equal, which rewrites derived entries edited since. For example, choosing the generator's
    // current colour again regenerates all of its sets.
    if (entry >= generatorfirst) {
        if (how == tchange::dragged && value == before) return;
        derivefromgenerator(colours, entry, value);
    } else {
        // An unchanged value on a plain entry neither repaints nor stores.
        if (value == before) return;
        colours.entry[static_cast<size_t>(entry)] = value;
    }
    // Every accepted change is stored at once; there is no separate save step.
    requestpaint();
    store();
}

bool tbasiccolors::settext(const std::string& pasted, std::string& message) {
    tscheme read;
    // A failed read leaves the colours untouched and only sets the message. A successful read
    // replaces the whole scheme, which is then stored under the current name.
    if (!readscheme(pasted, 0, read)) {
        message = "Unknown format";
        return false;
    }
    colours = read;
    requestpaint();
    store();
    return true;
}

void tbasiccolors::store() {
    bool changed = false;
    std::string message;
    // Built-in schemes are shown, never written; storescheme refuses them.
    if (!storescheme(name, decimalform(colours), changed, message) || !changed) return;
    // Only a store that reports a change is counted, marks the settings for apply and calls
    // onstored. A refused or unchanged store does none of these.
    ++storecount;
    if (applyonstore) markforapply();
    callhook(*this, onstored, *this);
}

// ---- geometry -----------------------------------------------------------------------------

int32_t tbasiccolors::rowheight() const {
    const int32_t z = zoom();
    // The height is at least the font height plus 8, and at least 24 per zoom step; with touch it
    // is at least 30 per zoom step. For example, at zoom 2 with font height 20: max(28, 48) = 48,
    // and with touch max(48, 60) = 60.
    int32_t h = std::max(colourset().fontheight + 8, 24 * z);
    if (guisettings().touch) h = std::max(h, 30 * z);
    return h;
}

trect tbasiccolors::rowrect(int32_t index) const {
    // An index out of range gives a rectangle whose right and bottom lie before its left and top.
    if (index < 0 || index >= rowcount()) return trect{0, 0, -1, -1};
    const int32_t bw = borderwidth();
    const int32_t h = rowheight();
    // Rows stack from the top border without gaps. For example, with border 1 and height 24, row 3
    // spans y 73..96.
    const int32_t top = bw + index * h;
    return trect{bw, top, width() - 1 - bw, top + h - 1};
}

int32_t tbasiccolors::rowat(int32_t x, int32_t y) const {
    const int32_t bw = borderwidth();
    // Points in the left, right or top border hit no row.
    if (x < bw || x > width() - 1 - bw || y < bw) return -1;
    // Integer division maps y to a row, and max(…, 1) keeps the divisor positive. For example,
    // with border 1 and height 24, y 50 gives 49 / 24 = row 2. A point below the last row gives
    // -1.
    const int32_t index = (y - bw) / std::max(rowheight(), 1);
    return index < rowcount() ? index : -1;
}

int32_t tbasiccolors::heightfor(int32_t) const {
    // The width is ignored: the height is both borders plus every row, and never below minheight.
    // For example, 30 rows of 24 with border 1 give 722.
    return std::max(2 * borderwidth() + rowcount() * rowheight(), minheight);
}

int32_t tbasiccolors::preferredwidth(int32_t available) const {
    const tvirtualinfo& set = colourset();
    int32_t widest = 0;
    // Headings are measured in the bold font they are drawn in; entry rows use the regular font.
    for (const trow& r : rows) widest = std::max(widest, textwidth(r.entry == 0 ? set.boldfont : set.font, r.caption));
    // The sum is the borders, a swatch area as wide as a row is high, a 12-per-zoom gap, the
    // widest caption, and 160 per zoom for the help text.
    const int32_t w = 2 * borderwidth() + rowheight() + 12 * zoom() + widest + 160 * zoom();
    // The result is clamped to `available`, so it may end up below minwidth. A negative
    // `available` gives 0.
    return std::clamp(std::max(w, minwidth), 0, std::max(available, 0));
}

// ---- paint --------------------------------------------------------------------------------

void tbasiccolors::paint() {
    const tpaintinfo pi = paintinfo();
    const tvirtualinfo& set = colourset();
    // A rounded control on the control layer first paints its rectangle in the parent's
    // background, so the corners outside the rounding match the parent.
    if (pi.rounded && parent() != nullptr && layer() == layercontrol)
        fillrect(pi.local, parent()->paintinfo().background);
    fillrect(pi.local, pi.background, pi.rounded);

    const int32_t z = zoom();
    const int32_t h = rowheight();
    const int32_t pad = 4 * z;
    // The swatch is a square filling the row less the padding above and below, at least 4 pixels.
    // For example, at zoom 1 with height 24: pad 4, swatch 16.
    const int32_t swatch = std::max(h - 2 * pad, 4);
    int32_t captionwidth = 0;
    // Only entry rows in the regular font set the caption column, so every help text starts at one
    // x. Headings are drawn from the left padding and are not counted.
    for (const trow& r : rows)
        if (r.entry != 0) captionwidth = std::max(captionwidth, textwidth(set.font, r.caption));
    const int32_t captionx = pi.borderwidth + pad + swatch + 2 * pad;
    const int32_t helpx = captionx + captionwidth + 4 * pad;
    // Rows wholly above the clip top are skipped. For example, with clip top 100, border 1 and
    // height 24: 99 / 24 = 4, so rows 0..3 are not drawn.
    const int32_t firstrow = std::max((cliptop() - pi.borderwidth) / std::max(h, 1), 0);

    for (int32_t i = firstrow; i < rowcount(); ++i) {
        const trow& r = rows[static_cast<size_t>(i)];
        const trect rr = rowrect(i);
        // Drawing stops at the first row that starts below the clip area's bottom, taken as the
        // clip top plus the clip height.
        if (rr.top > cliptop() + cliprect().bottom - cliprect().top) break;
        const int32_t ty = rr.top + (h - pi.lineheight) / 2;
        if (r.entry == 0) {
            // A heading: bold caption over a rule.
            drawtext(rr, pi.borderwidth + pad, ty, set.boldfont, pi.feather, r.caption, pi.text);
            hline(rr.left + pad, rr.right - pad, rr.bottom - 1, pi.border);
            continue;
        }
        // Only a hovered or held row gets a rounded fill behind it. The caption colour follows the
        // same state.
        const tstatecolours sc = statecolours(pi, r.press.hovered, r.press.held, false, false);
        if (r.press.hovered || r.press.held) fillrect(rr, sc.background, true);
        const int32_t sx = pi.borderwidth + pad;
        const int32_t sy = rr.top + (h - swatch) / 2;
        fillandoutline(trect{sx, sy, sx + swatch - 1, sy + swatch - 1}, colour(r.entry), shade(pi.border, -60), true);
        drawtext(rr, captionx, ty, set.font, pi.feather, r.caption, sc.text);
        // A description is shown whole or not at all: a narrow editor
        // leaves it to the help bar, which shows it for the row under the
        // pointer, instead of cutting it off.
        if (helpx + textwidth(set.font, r.help) <= rr.right - pad) {
            drawtext(trect{helpx, rr.top, rr.right - pad, rr.bottom}, helpx, ty, set.font, pi.feather, r.help,
                     pi.disabledtext);
        }
    }
    // The border band is drawn last, over the edges of the rows.
    if (pi.borderwidth > 0) band(pi.local, pi.border, pi.rounded, pi.borderwidth, shade(pi.background, -20));
}

// ---- input --------------------------------------------------------------------------------

void tbasiccolors::choose(int32_t index) {
    tbasicsystem* s = system();
    if (s == nullptr) return;
    const int32_t entry = rows[static_cast<size_t>(index)].entry;
    // The colour travels as int32_t because the chooser takes an int32_t reference; setcolour
    // masks it back to 24 bits.
    auto chosen = static_cast<int32_t>(colour(entry));
    // The chooser runs a modal loop in which this editor may go.
    const tcontrolguard guard(*this);
    bool confirmed = false;
    if (choosehook) {
        bool alive = true;
        confirmed = callhookfor(*this, alive, false, choosehook, *s, chosen);
    } else {
        // A chooser that fails counts as cancelled: the release that opened
        // it is handled all the same and goes to no other control.
        try {
            confirmed = choosecolour(*s, chosen);
        } catch (...) {
        }
    }
    // When cancelled, or when the editor went away during the chooser, nothing changes. Otherwise
    // the change arrives as chosen, so a generator derives even for an unchanged colour.
    if (!confirmed || !guard.alive()) return;
    setcolour(entry, static_cast<uint32_t>(chosen), tchange::chosen);
}

bool tbasiccolors::input(const tinput& event) {
    tbasicsystem* s = system();
    // Keys are never claimed; only pointer events reach the rows.
    if (s == nullptr || event.iskey()) return false;
    bool washeld = false;
    // washeld records whether any row was held before this event, which tells a new press from a
    // continued one.
    for (const trow& r : rows) washeld = washeld || r.press.held;
    int32_t clicked = -1;
    int32_t held = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        trow& r = rows[i];
        // Heading rows take no presses.
        if (r.entry == 0) continue;
        // Every entry row's press sees each event. The last row reporting a click, and the last
        // row held, win.
        if (r.press.update(*this, event, rowrect(static_cast<int32_t>(i)))) clicked = static_cast<int32_t>(i);
        if (r.press.held) held = static_cast<int32_t>(i);
    }
    // A new press clears the drag mark that an earlier press left behind.
    if (!washeld && held >= 0) draggedrow = -1;   // a new press

    // A press that left its row picks the colour under the pointer.
    if (held >= 0 && event.leftheld() && !rows[static_cast<size_t>(held)].press.hovered) {
        draggedrow = held;
        uint32_t picked = 0;
        // The pointer position is offset by the control's bounds before the pixel is read. When
        // the read fails, the row keeps its colour. Every move while outside repicks, and
        // setcolour skips unchanged picks.
        if (screencolour(*s, bounds().left + event.at.x, bounds().top + event.at.y, picked))
            setcolour(rows[static_cast<size_t>(held)].entry, picked, tchange::dragged);
    }
    if (clicked >= 0) {
        // A row whose press was dragged out opens no chooser on release, even when the pointer
        // came back over it. A plain click opens the chooser. Either way the release is claimed.
        const bool wasdrag = draggedrow == clicked;
        draggedrow = -1;
        if (!wasdrag) choose(clicked);
        return true;
    }
    // With no row held and the button up, any drag mark left over is cleared.
    if (held < 0 && !event.leftheld()) draggedrow = -1;
    // The event is claimed while a row is held.
    return held >= 0;
}

// ---- factory ------------------------------------------------------------------------------

tbasiccolors* tbasiccontrol::addschemeeditor(const std::string& helptext) {
    auto* editor = new tbasiccolors(this);
    // A failed editor is deleted here and nullptr is returned; a successful one gets the given
    // help.
    if (editor->failed()) {
        delete editor;
        return nullptr;
    }
    editor->help = helptext;
    return editor;
}
