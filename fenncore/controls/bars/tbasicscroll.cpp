// Section index:
//   creation and destruction
//   fixed parts
//   side panel, pages, dialogs
//   layout
//   scrolling and input
//   timer work
#include "fenncore/controls/bars/tbasicscroll.h"

#include "fenncore/controls/base/scrollgeometry.h"
#include "fenncore/controls/bars/scrollparts.h"
#include "fenncore/controls/bars/tbasiccols.h"
#include "fenncore/controls/bars/tbasichead.h"
#include "fenncore/controls/text/tbasichelp.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/bars/tbasicstatus.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/controls/text/tlinetext.h"
#include "fenncore/controls/bars/tbasicscrollbar.h"
#include "fenncore/controls/bars/tbasictitle.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/system/keycodes.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tinput.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Fixed parts stacked from the top, in order, at the part width.
constexpr tscrollpart topparts[] = {tscrollpart::titlebar, tscrollpart::helpbar, tscrollpart::toptoolbar,
                                    tscrollpart::extrabar, tscrollpart::topbar};

// Every part stacked above or below the content at the part width.
constexpr tscrollpart stackedparts[] = {tscrollpart::titlebar,   tscrollpart::helpbar,       tscrollpart::toptoolbar,
                                        tscrollpart::extrabar,   tscrollpart::topbar,        tscrollpart::statusline,
                                        tscrollpart::bottomtoolbar, tscrollpart::bottombar};

// Turns a part kind into its position in parts, partslots and the per-part height arrays, which
// are all indexed this way.
int32_t index(tscrollpart kind) { return static_cast<int32_t>(kind); }

// A size below 0 is that percentage of the whole, else pixels times zoom.
int32_t sizevalue(int32_t value, int32_t whole, int32_t zoom) {
    // For example, -50 of a whole of 800 gives 400, while 390 at zoom 2 gives 780. The product is
    // taken in 64 bits so that a large whole times a percentage cannot overflow before the
    // division.
    return value < 0 ? static_cast<int32_t>(int64_t{whole} * -value / 100) : value * zoom;
}

} // namespace

// ---- creation and destruction ------------------------------------------------

tbasicscroll::tbasicscroll(tbasiccontrol* owner, bool ready, bool scrollbar) : tbasiccontrol(owner, false) {
    // Both constructors share init, so a container made under a control and one made directly
    // under the system start alike; setready runs only after init has built the scroll bar.
    init(scrollbar);
    if (ready) setready();
}

tbasicscroll::tbasicscroll(tbasicsystem* owner, bool ready, bool scrollbar) : tbasiccontrol(owner, false) {
    init(scrollbar);
    if (ready) setready();
}

void tbasicscroll::init(bool scrollbar) {
    // No part slot is recorded yet; existing() also needs a pointer in parts, so these -1 entries
    // alone never match a control.
    partslots.fill(-1);
    // Starting at the current time makes the first timerwork call run its signature checks at
    // once.
    nextcheck = msclock();
    withbar = scrollbar;
    standardcolours = true;
    setmargin(1);
    rounding = 3;
    setheight(5);
    // A container whose base failed gets no scroll bar at all.
    if (failed()) return;
    bar = new tbasicscrollbar(this);
    // Without a working bar the container still works, unscrolled: barwidth and scrollposition
    // both give 0 and arrange skips the bar block.
    if (bar->failed()) {
        delete bar;
        bar = nullptr;
        return;
    }
    bar->takeskeys = false;
    bar->arrowstep = 10;
    // arrange reads the bar's position as the content shift, so every move of the bar must lead to
    // a new layout and paint.
    bar->onposition = [this](tbasicscrollbar&) {
        requestlayout();
        requestpaint();
    };
}

tbasicscroll::~tbasicscroll() {
    // The base destructor frees the children in plain list order; the side
    // panel and the scroll bar go last, after the content that may use them.
    freeorder();
}

// The ordered freeing runs first, so the base's own freeing meets only the children that remain
// and finds the part tables already cleared.
void tbasicscroll::freechildren() {
    freeorder();
    tbasiccontrol::freechildren();
}

void tbasicscroll::freeorder() {
    // Without a system existing() cannot confirm the side panel, so nothing is freed here and the
    // base's plain order applies.
    if (system() == nullptr) return;
    tbasiccontrol* side = existing(tscrollpart::sidepanel);
    // Clearing the hook first means no position report during the teardown can ask this half-freed
    // container for a layout.
    if (bar != nullptr) bar->onposition = nullptr;
    // Walking from the last index down keeps the lower indices in place even if each deletion
    // takes a child out of the list.
    for (int32_t i = childcount() - 1; i >= 0; --i) {
        tbasiccontrol* c = child(i);
        if (c != nullptr && c != bar && c != side) delete c;
    }
    delete side;
    delete bar;
    bar = nullptr;
    // Emptying both tables keeps existing() and isfixedpart from handing out pointers to the
    // controls just freed.
    parts.fill(nullptr);
    partslots.fill(-1);
}

tbasicscroll* tbasiccontrol::addscroll(const std::string& helptextvalue) {
    // On failure the half-made container is deleted and nullptr returned, so a caller needs only a
    // null check.
    auto* made = new tbasicscroll(this);
    if (made->failed()) {
        delete made;
        return nullptr;
    }
    made->help = helptextvalue;
    made->setmargin(1);
    made->standardcolours = true;
    return made;
}

// ---- fixed parts ----------------------------------------------------------------

tbasicscroll::tpartmakers& tbasicscroll::partmakers() {
    // A function-local static is built once, on the first call, and shared by every scroll
    // container; a maker changed through this reference changes it for all of them.
    static tpartmakers makers = standardpartmakers();
    return makers;
}

int32_t tbasicscroll::titlebarheight() const {
    // Uses existing rather than part, so asking for the height never creates a title bar.
    const tbasiccontrol* title = existing(tscrollpart::titlebar);
    return title != nullptr && title->visible() ? title->height() : 0;
}

tbasiccontrol* tbasicscroll::existing(tscrollpart kind) const {
    const int32_t k = index(kind);
    // A stored pointer counts only while the system still maps the recorded slot to that same
    // control. Once the part is freed elsewhere its slot no longer leads to it, and the part reads
    // as absent; the pointer is only compared, never followed.
    tbasiccontrol* p = parts[k];
    if (p == nullptr || system() == nullptr || system()->controlat(partslots[k]) != p) return nullptr;
    return p;
}

bool tbasicscroll::isfixedpart(const tbasiccontrol* control) const {
    if (control == nullptr) return false;
    // The scroll bar is not kept in parts but is still a fixed part, so it is never flowed as
    // content nor clipped to the content area.
    if (control == bar) return true;
    for (int32_t k = 0; k < scrollpartcount; ++k) {
        // Each entry is checked through existing, so a stale pointer left in parts does not make a
        // content child count as a part.
        if (parts[k] == control && existing(static_cast<tscrollpart>(k)) == control) return true;
    }
    return false;
}

void tbasicscroll::setfixedpart(tscrollpart kind, tbasiccontrol* control) {
    const int32_t k = index(kind);
    // Failed controls are refused, and every kind except builtinhelp must be a direct child;
    // builtinhelp is made inside the side panel, so its parent is that panel. Passing nullptr
    // clears the part and its slot.
    if (control != nullptr && control->failed()) return;
    if (control != nullptr && kind != tscrollpart::builtinhelp && control->parent() != this) return;
    // Recording the same control again, or clearing an absent part, asks for no layout.
    if (existing(kind) == control) return;
    parts[k] = control;
    partslots[k] = control != nullptr ? control->slot : -1;
    requestlayout();
    requestpaint();
}

// Each typed getter creates its part through part() when it is missing; dynamic_cast gives nullptr
// if the control made for that kind is of another type.
tbasichead* tbasicscroll::titlebar() { return dynamic_cast<tbasichead*>(part(tscrollpart::titlebar)); }

tbasichelp* tbasicscroll::helpbar() { return dynamic_cast<tbasichelp*>(part(tscrollpart::helpbar)); }

tbasictoolbar* tbasicscroll::toptoolbar() { return dynamic_cast<tbasictoolbar*>(part(tscrollpart::toptoolbar)); }

tbasictoolbar* tbasicscroll::bottomtoolbar() {
    return dynamic_cast<tbasictoolbar*>(part(tscrollpart::bottomtoolbar));
}

tbasictoolbar* tbasicscroll::extrabar() { return dynamic_cast<tbasictoolbar*>(part(tscrollpart::extrabar)); }

tbasicmenu* tbasicscroll::menu() { return dynamic_cast<tbasicmenu*>(part(tscrollpart::menu)); }

tbasicstatus* tbasicscroll::statusline() { return dynamic_cast<tbasicstatus*>(part(tscrollpart::statusline)); }

tbasiccontrol* tbasicscroll::part(tscrollpart kind) {
    // The order is: a part that still exists, then nothing for a failed container, then the kinds
    // built here, and only then the shared create hook.
    if (tbasiccontrol* p = existing(kind)) return p;
    if (failed()) return nullptr;
    switch (kind) {
    case tscrollpart::topbar: return topbar();
    case tscrollpart::bottombar: return bottombar();
    case tscrollpart::sidepanel: return sidepanel();
    case tscrollpart::columns: return columns();
    case tscrollpart::builtinhelp: return builtinhelp();
    default: break;
    }
    const tpartmakers& makers = partmakers();
    if (!makers.create) return nullptr;
    bool alive = true;
    // The hook's result is used only if alive stays true, the control did not fail and it was made
    // as a child of this container; otherwise nullptr is returned and nothing is recorded.
    tbasiccontrol* made = callhookfor<tbasiccontrol*>(*this, alive, nullptr, makers.create, *this, kind);
    if (!alive || made == nullptr || made->failed() || made->parent() != this) return nullptr;
    // The bottom toolbar gets standard colours and no margin whatever the maker set.
    if (kind == tscrollpart::bottomtoolbar) {
        made->standardcolours = true;
        made->setmargin(0);
    }
    setfixedpart(kind, made);
    return made;
}

tbasicscroll* tbasicscroll::makeinnerbar(tscrollpart kind) {
    if (tbasiccontrol* p = existing(kind)) return static_cast<tbasicscroll*>(p);
    if (failed()) return nullptr;
    // Top and bottom bars are nested containers without a scroll bar and with scrolling off and
    // fill set: heightfor measures their content, and their input passes wheel and keys on to this
    // container.
    auto* made = new tbasicscroll(this, true, false);
    if (made->failed()) {
        delete made;
        return nullptr;
    }
    made->setmargin(0);
    made->standardcolours = true;
    made->fill = true;
    made->setscrollingoff(true);
    setfixedpart(kind, made);
    return made;
}

tbasicscroll* tbasicscroll::topbar() { return makeinnerbar(tscrollpart::topbar); }

tbasicscroll* tbasicscroll::bottombar() { return makeinnerbar(tscrollpart::bottombar); }

tbasicscroll* tbasicscroll::sidepanel() {
    if (tbasiccontrol* p = existing(tscrollpart::sidepanel)) return static_cast<tbasicscroll*>(p);
    if (failed()) return nullptr;
    // The side panel has its own scroll bar but starts with scrolling off; its visibility follows
    // sideshown, so a panel made while hidden stays hidden.
    auto* made = new tbasicscroll(this, true, true);
    if (made->failed()) {
        delete made;
        return nullptr;
    }
    made->setmargin(0);
    made->setscrollingoff(true);
    made->setvisible(sideshown);
    setfixedpart(tscrollpart::sidepanel, made);
    return made;
}

tbasiccols* tbasicscroll::columns() {
    if (tbasiccontrol* p = existing(tscrollpart::columns)) return static_cast<tbasiccols*>(p);
    if (failed()) return nullptr;
    auto* made = new tbasiccols(this);
    if (made->failed()) {
        delete made;
        return nullptr;
    }
    setfixedpart(tscrollpart::columns, made);
    return made;
}

tbasiccols* tbasicscroll::fillcolumns() {
    tbasiccols* cols = columns();
    // The columns are made if needed before being switched to filling; nullptr comes back when
    // they cannot be made.
    if (cols != nullptr) cols->setfillcolumns();
    return cols;
}

tbasiccontrol* tbasicscroll::builtinhelp() {
    if (tbasiccontrol* p = existing(tscrollpart::builtinhelp)) return p;
    const tpartmakers& makers = partmakers();
    if (failed() || !makers.create) return nullptr;
    // Opens a hidden side panel that keeps at least half the inner width for content, asks for 390
    // pixels and uses a gap of 2. At zoom 1 with 1000 inner pixels the panel gets 392; with 600 it
    // gets 300.
    if (!sideshown) setsidepanel(-50, 390, true, sidefullheight, 2);
    tbasicscroll* side = sidepanel();
    if (side == nullptr) return nullptr;
    bool alive = true;
    // The side panel is passed as the parent, which is why setfixedpart does not make builtinhelp
    // a direct child of this container.
    tbasiccontrol* made = callhookfor<tbasiccontrol*>(*this, alive, nullptr, makers.create, *side, tscrollpart::builtinhelp);
    if (!alive || made == nullptr || made->failed()) return nullptr;
    setfixedpart(tscrollpart::builtinhelp, made);
    return made;
}

// ---- side panel, pages, dialogs -------------------------------------------------

void tbasicscroll::setsidepanel(int32_t minimum, int32_t width, bool shown, bool fullheight, int32_t gap) {
    // Sizes below -100 mean more than the whole, so they are raised to -100; the gap is kept
    // between 0 and 30 unzoomed pixels.
    minimum = std::max(minimum, -100);
    width = std::max(width, -100);
    gap = std::clamp(gap, 0, 30);
    tbasiccontrol* side = existing(tscrollpart::sidepanel);
    const bool shownnow = side != nullptr && side->visible();
    // The shown flag is compared with the panel's actual visibility, so asking to show a panel
    // hidden elsewhere is not skipped.
    if (minimum == contentminimum && width == sidewidthvalue && shown == shownnow && fullheight == sidefullheight &&
        gap == sidegap) {
        return;
    }
    contentminimum = minimum;
    sidewidthvalue = width;
    sidefullheight = fullheight;
    sidegap = gap;
    // showsidepanel creates the panel when it is to be shown and leaves an absent one absent when
    // it is to be hidden.
    showsidepanel(shown);
    requestlayout();
    requestpaint();
}

void tbasicscroll::showsidepanel(bool value) {
    // The wish is kept even when the panel cannot be made, and sidepanel() reads it when it later
    // makes one.
    sideshown = value;
    tbasiccontrol* side = value ? sidepanel() : existing(tscrollpart::sidepanel);
    if (side == nullptr || side->visible() == value) return;
    side->setvisible(value);
    requestlayout();
    requestpaint();
}

bool tbasicscroll::haspages() const {
    for (int32_t i = 0; i < childcount(); ++i) {
        const tbasiccontrol* c = child(i);
        // Any child with a page name counts; the page names need not match the current page.
        if (c != nullptr && !c->pagename.empty()) return true;
    }
    return false;
}

void tbasicscroll::setpage(const std::string& name) {
    // Names compare in lowercase, so "Log" and "LOG" choose the same page; an empty name chooses
    // "user".
    std::string key = lowercase(name);
    if (key.empty()) key = "user";
    // Choosing the current page again changes nothing, so visibility set elsewhere since then is
    // not undone.
    if (key == page) return;
    page = key;
    bool changed = false;
    for (int32_t i = 0; i < childcount(); ++i) {
        tbasiccontrol* c = child(i);
        // Children without a page name are never hidden or shown here. For example, with pages
        // "Main" and "Log", setpage("LOG") shows Log and hides Main.
        if (c == nullptr || c->pagename.empty()) continue;
        const bool shown = lowercase(c->pagename) == key;
        if (c->visible() != shown) {
            c->setvisible(shown);
            changed = true;
        }
    }
    if (changed) {
        requestlayout();
        requestpaint();
    }
}

tbasicscroll* tbasicscroll::addpage(const std::string& name, const std::string& topcaption, bool scrollingoff,
                                    int32_t topoffset, int32_t icon, const std::string& hint,
                                    const std::string& bottomcaption) {
    if (failed()) return nullptr;
    // Each page is a filling container with its own scroll bar, added as a child; until a page is
    // first chosen every page stays visible.
    auto* made = new tbasicscroll(this, true, true);
    if (made->failed()) {
        delete made;
        return nullptr;
    }
    made->fill = true;
    made->setscrollingoff(scrollingoff);
    made->contenttopoffset = topoffset;
    made->pagename = name;
    // A page added after a page was chosen waits until it is chosen itself.
    if (!page.empty()) made->setvisible(lowercase(name) == page);
    const tpartmakers& makers = partmakers();
    const std::string command = "page:" + name;
    // A caption makes toptoolbar() create the toolbar if needed; the link runs the command "page:"
    // followed by the name as given, not lowercased.
    if (!topcaption.empty() && makers.addlink) {
        if (tbasictoolbar* bar = toptoolbar()) makers.addlink(*bar, topcaption, icon, hint, command, 0, 0);
    }
    if (!bottomcaption.empty() && makers.addlink) {
        if (tbasictoolbar* bar = bottomtoolbar()) makers.addlink(*bar, bottomcaption, icon, hint, command, 0, 0);
    }
    return made;
}

void tbasicscroll::fittocontent() {
    // fill must be set before heightfor is called, or it would return the present height instead
    // of measuring content.
    minheight = 2;
    resizable = false;
    fill = true;
    const trect b = bounds();
    const int32_t h = heightfor(width());
    // Bounds are inclusive, so a top of 100 and a height of 240 give a bottom of 339.
    setbounds(trect{b.left, b.top, b.right, b.top + h - 1});
    if (system() != nullptr) system()->centrewindow(this);
    requestlayout();
    requestpaint();
}

void tbasicscroll::makedialog(const trect& rect, int32_t titlepicture, int32_t okcountdown, int32_t cancelcountdown,
                              bool scrollingoff, bool withtitle, const std::string& caption) {
    // The result fields are reset, so a dialog shown again starts with no answer from its previous
    // showing.
    setlayer(layermodal);
    rounding = 1;
    framestyle = 1;
    resizable = true;
    closeonescape = true;
    closeonenter = true;
    resultcode = 0;
    resultcommand.clear();
    resultvalue = unsetvalue;
    setscrollingoff(scrollingoff);
    const tpartmakers& makers = partmakers();
    if (withtitle) {
        // The title bar is created only when asked for, and its picture and caption are set only
        // when the settitle maker exists.
        if (tbasichead* title = titlebar()) {
            if (makers.settitle) makers.settitle(*title, titlepicture, caption);
            title->setvisible(true);
        }
    }
    // Called for its side effect: the help bar is created if it does not exist yet.
    helpbar();
    setbounds(rect);
    requestlayout();
    requestpaint();
    takefocus();
    // A negative countdown means no button, and the bottom toolbar is made only if a button is
    // wanted. OK is added before Cancel; both use the command "dlg:" and differ only in caption,
    // icon and the value after the command.
    if (okcountdown >= 0 && makers.addlink) {
        if (tbasictoolbar* links = bottomtoolbar()) makers.addlink(*links, "OK", iconyes20, "OK", "dlg:", 1, okcountdown);
    }
    if (cancelcountdown >= 0 && makers.addlink) {
        if (tbasictoolbar* links = bottomtoolbar()) {
            makers.addlink(*links, "Cancel", iconclose20, "Cancel", "dlg:", 0, cancelcountdown);
        }
    }
}

// Returns false at once when the container has no system.
bool tbasicscroll::showmodal() { return system() != nullptr && system()->showmodal(this); }

// ---- layout ----------------------------------------------------------------------

int32_t tbasicscroll::borderwidth() const {
    // A maximised base window fills the screen; its frame would only waste
    // room unless the user asked for it.
    if (layer() == layerbase && parent() == nullptr && system() != nullptr && system()->ismaximised() &&
        !guisettings().framemax) {
        return 0;
    }
    return tbasiccontrol::borderwidth();
}

int32_t tbasicscroll::barwidth() const {
    // Room for the bar is taken only when the container was built with one, scrolling is on and
    // the bar exists; otherwise the content gets that width.
    return withbar && !nobarscroll && bar != nullptr ? bar->preferredwidth(0) : 0;
}

int32_t tbasicscroll::sidepanelwidth(int32_t innerwidth) const {
    const tbasiccontrol* side = existing(tscrollpart::sidepanel);
    if (side == nullptr || !side->visible()) return 0;
    const int32_t z = zoom();
    // The gap is counted in the panel's width here and left empty by arrange. For example, inner
    // 1000, zoom 1, width 390, gap 2, minimum -50: wanted is 392, keep is 500, so the panel gets
    // 392.
    const int32_t wanted = sizevalue(sidewidthvalue, innerwidth, z) + sidegap * z;
    const int32_t keep = sizevalue(contentminimum, innerwidth, z);
    // The panel never takes the content below its kept minimum, and a negative remainder gives 0,
    // not a negative width.
    return std::max(0, std::min(wanted, innerwidth - keep));
}

bool tbasicscroll::iscontent(const tbasiccontrol* c) const { return c != nullptr && !isfixedpart(c); }

namespace {

bool isheading(const tbasiccontrol* c) {
    // Only titles in the heading style count; other titles flow like any content.
    const auto* title = dynamic_cast<const tbasictitle*>(c);
    return title != nullptr && title->style() == ttitlestyle::heading;
}

// One placed content child, relative to the content area's top-left.
struct tplacement {
    tbasiccontrol* control;
    trect rect;
};

// Reused between passes so that a layout allocates nothing once warm.
std::vector<tplacement> placements;

} // namespace

int32_t tbasicscroll::flow(int32_t width, int32_t originx, int32_t originy, int32_t shift, bool place) const {
    width = std::max(width, 0);
    // Nested containers flow inside this one's flow: each keeps its own
    // stretch of the shared list.
    const size_t first = placements.size();
    // A fixed area is one whose content does not scroll: scrolling is off or the container has no
    // bar.
    const bool fixedarea = nobarscroll || !withbar;
    // Lays the children out in rows; with `dropheadings` the headings take
    // no room.
    const auto layout = [&](bool dropheadings) {
        int32_t x = 0;
        int32_t rowtop = 0;
        int32_t rowheight = 0;
        bool firstonrow = true;
        for (int32_t i = 0; i < childcount(); ++i) {
            tbasiccontrol* c = child(i);
            // Hidden children and fixed parts take no room in the flow.
            if (c == nullptr || !c->visible() || !iscontent(c)) continue;
            const int32_t lg = std::max(c->leftgap, 0);
            int32_t bg = std::max(c->bottomgap, 0);
            if (c->fullwidth) {
                // A full-width child closes any open row and takes a row of its own.
                if (!firstonrow) rowtop += rowheight;
                const int32_t w = std::max(width - lg, 0);
                int32_t h = std::max(c->heightfor(w), 0);
                if (dropheadings && isheading(c)) h = bg = 0;
                placements.push_back({c, trect{lg, rowtop, lg + w - 1, rowtop + h - 1}});
                rowtop += h + bg;
                x = 0;
                rowheight = 0;
                firstonrow = true;
                continue;
            }
            // The preferred width is asked for with both gaps taken off, is raised to minwidth and
            // is then kept within the whole width.
            const int32_t w = std::clamp(std::max(c->preferredwidth(width - 2 * lg), c->minwidth), 0, width);
            int32_t h = std::max(c->heightfor(w), 0);
            if (dropheadings && isheading(c)) h = bg = 0;
            // A child wraps when it would reach or pass the right edge. With width 300 and gap 10,
            // children of width 100 go at 10 and 120, and the third, 220 + 110 = 330, starts a new
            // row; a child ending exactly at 300 wraps too.
            if (!firstonrow && x + lg + w >= width) {
                rowtop += rowheight;
                x = 0;
                rowheight = 0;
            }
            placements.push_back({c, trect{x + lg, rowtop, x + lg + w - 1, rowtop + h - 1}});
            x += lg + w;
            // A row is as tall as its tallest child including that child's bottom gap.
            rowheight = std::max(rowheight, h + bg);
            firstonrow = false;
        }
        // The total is the top of the last row plus its height, which is the height the content
        // needs.
        return rowtop + rowheight;
    };
    int32_t total = layout(false);
    if (place && fixedarea && placements.size() > first && placements.back().control->fill) {
        // A filling last child that would get less than three rows of text
        // in an area that does not scroll takes the room of the headings as
        // well: a list or a log squeezed to one row is of no use, a heading
        // above it hardly missed. The next layout in a larger area shows the
        // headings again.
        const int32_t room = std::max(content.height(), 0) + shift - placements.back().rect.top;
        bool headings = false;
        for (size_t i = first; i < placements.size() && !headings; ++i) headings = isheading(placements[i].control);
        if (headings && room < keptcontentroom(guisettings().rowheight)) {
            // Only this container's stretch is dropped before the second pass, so the stretches of
            // outer flows stay as they were.
            placements.resize(first);
            total = layout(true);
        }
    }
    if (place && placements.size() > first) {
        // A filling last child reaches down to the end of a content area that
        // does not scroll; in such an area nothing reaches past that end.
        tplacement& last = placements.back();
        if (last.control->fill && fixedarea) {
            // The end row is content.height() - 1 plus the shift, so a filling child reaches the
            // visible bottom at any shift.
            last.rect.bottom = std::max(last.rect.bottom, content.height() - 1 + shift);
        }
        if (fixedarea) {
            const int32_t end = std::max(content.height(), 0) + shift;
            for (size_t i = first; i < placements.size(); ++i) {
                trect& r = placements[i].rect;
                // For a content height of 200 and no shift, a child at 180..259 becomes 180..199,
                // and a child at 220..260 becomes 200..199, which is empty.
                r.top = std::min(r.top, end);
                r.bottom = std::min(r.bottom, end - 1);
            }
        }
        for (size_t i = first; i < placements.size(); ++i) {
            const trect& r = placements[i].rect;
            // Flow positions become absolute ones: with origin (10, 50), shift 30 and a flow top
            // of 40, the child's top is 60.
            placements[i].control->setbounds(
                trect{originx + r.left, originy + r.top - shift, originx + r.right, originy + r.bottom - shift});
        }
    }
    // Trimming back to the stretch's start leaves the shared list as the caller's flow had it.
    placements.resize(first);
    return total;
}

void tbasicscroll::arrange() {
    const int32_t bw = borderwidth();
    const trect b = bounds();
    const trect inner{b.left + bw, b.top + bw, b.right - bw, b.bottom - bw};
    const int32_t iw = std::max(inner.width(), 0);
    const int32_t z = zoom();
    const int32_t side = sidepanelwidth(iw);
    const int32_t barw = barwidth();
    const int32_t contentw = std::max(0, iw - barw - side);
    // With a full-height side panel the stacked parts stop at its left edge; otherwise they span
    // the whole inner width and the panel fits between them.
    const int32_t partw = sidefullheight ? iw - side : iw;
    const tpartheights heights = shareheights(partw, inner.height());

    // Where the window is too low for all its parts, the title bar keeps
    // its height first, then the bottom parts, then the other top parts;
    // each part gets no more than is left, so parts never overlap and none
    // runs out of the container.
    const int32_t titleh = std::clamp(heights[index(tscrollpart::titlebar)], 0, std::max(inner.height(), 0));
    int32_t bottomh = 0;
    for (tscrollpart kind : {tscrollpart::statusline, tscrollpart::bottomtoolbar, tscrollpart::bottombar}) {
        const tbasiccontrol* p = existing(kind);
        if (p == nullptr || !p->visible()) continue;
        // The bottom toolbar's height includes the gap kept below it, as stackup does.
        bottomh += heights[index(kind)] + (kind == tscrollpart::bottomtoolbar ? bottomtoolbargap * z : 0);
    }
    // For an inner area from 0 to 299, a 30-pixel title and 400 pixels of bottom parts, the bottom
    // parts get 270 and toplimit is 29, so the title keeps 30 and the other top parts get 0.
    const int32_t toplimit = inner.bottom - std::min(bottomh, std::max(inner.height() - titleh, 0));
    int32_t y = inner.top;
    for (tscrollpart kind : topparts) {
        tbasiccontrol* p = existing(kind);
        if (p == nullptr || !p->visible()) continue;
        const int32_t h = std::clamp(heights[index(kind)], 0, std::max(toplimit - y + 1, 0));
        p->setbounds(trect{inner.left, y, inner.left + partw - 1, y + h - 1});
        y += h;
    }
    // The menu takes the content width, not the part width, so it stops at the scroll bar and the
    // side panel.
    if (tbasiccontrol* p = existing(tscrollpart::menu); p != nullptr && p->visible()) {
        const int32_t h = std::clamp(p->heightfor(contentw), 0, std::max(toplimit - y + 1, 0));
        p->setbounds(trect{inner.left, y, inner.left + contentw - 1, y + h - 1});
        y += h;
    }
    const int32_t topbottom = y;

    int32_t yb = inner.bottom;
    // Each bottom part first takes its gap below, then its height, and both are capped by what is
    // left above the top parts, so no bottom part rises over them.
    auto stackup = [&](tscrollpart kind, int32_t gapbelow) {
        tbasiccontrol* p = existing(kind);
        if (p == nullptr || !p->visible()) return;
        yb -= std::min(gapbelow, std::max(yb - topbottom + 1, 0));
        const int32_t h = std::clamp(heights[index(kind)], 0, std::max(yb - topbottom + 1, 0));
        p->setbounds(trect{inner.left, yb - h + 1, inner.left + partw - 1, yb});
        yb -= h;
    };
    // The status line sits lowest, then the bottom toolbar with its gap, then the bottom bar.
    stackup(tscrollpart::statusline, 0);
    stackup(tscrollpart::bottomtoolbar, bottomtoolbargap * z);
    stackup(tscrollpart::bottombar, 0);
    const int32_t sidebottom = yb;
    if (tbasiccontrol* cols = existing(tscrollpart::columns); cols != nullptr && cols->visible()) {
        const int32_t room = std::max(yb - y + 1, 0);
        // Columns that want to fill take their own height; otherwise they take all the room left,
        // and the content area is then empty. They span the bar's width too, up to the side panel.
        const int32_t h = cols->wantsfill() ? std::clamp(cols->heightfor(contentw), 0, room) : room;
        cols->setbounds(trect{inner.left, yb - h + 1, inner.left + iw - side - 1, yb});
        yb -= h;
    }

    // The content top is pushed down by contenttopoffset, so that band is left free of content.
    content = trect{inner.left, topbottom + contenttopoffset, inner.left + contentw - 1, yb};
    // A bottom of top - 1 is an empty area with height 0; the area never has a negative height.
    if (content.bottom < content.top - 1) content.bottom = content.top - 1;

    if (tbasiccontrol* p = existing(tscrollpart::sidepanel); p != nullptr && p->visible()) {
        const int32_t top = sidefullheight ? inner.top : topbottom;
        const int32_t bottom = sidefullheight ? inner.bottom : sidebottom;
        // The panel starts after the gap, at the right of the inner area, and reaches over the
        // bottom parts only at full height.
        p->setbounds(trect{inner.right - side + 1 + sidegap * z, top, inner.right, bottom});
    }

    // The measuring pass gives the content's full height; with 900 rows and a 300-pixel area the
    // maximum is 600.
    const int32_t rows = flow(contentw, 0, 0, 0, false);
    const int32_t maximum = nobarscroll ? 0 : std::max(0, rows - std::max(content.height(), 0));
    int32_t position = 0;
    if (bar != nullptr) {
        // A position asked for by scrollto wins over the bar's position once; INT32_MIN marks that
        // none is waiting.
        const int32_t wanted = pendingscroll != INT32_MIN ? pendingscroll : bar->position();
        pendingscroll = INT32_MIN;
        // The bar's report would only ask for this arrange once more.
        auto hook = std::move(bar->onposition);
        bar->onposition = nullptr;
        // The position is read back after the range is set, so the shift used below is whatever
        // the bar kept within the new range.
        bar->setrange(wanted, 0, maximum);
        bar->onposition = std::move(hook);
        position = bar->position();
        bar->setbounds(trect{content.right + 1, content.top, content.right + barw, content.bottom});
        bar->setvisible(withbar && !nobarscroll);
        // The bar is disabled, but still shown, when the content fits.
        bar->setenabled(maximum > 0);
    }
    // The placing pass uses the bar's position as the shift, so content scrolled off the top gets
    // negative offsets and is cut by childclip.
    lastflowheight = rows;
    flow(contentw, content.left, content.top, position, true);
    tbasiccontrol::arrange();
}

tbasicscroll::tpartheights tbasicscroll::shareheights(int32_t partw, int32_t innerheight) const {
    // The title bar always keeps its height; a toolbar among the parts takes
    // no more than its share of what is below it, nor so much that the
    // content keeps fewer than three rows beside all the other parts. While
    // one toolbar is measured the others count with their share alone, which
    // can only make it fold sooner. A container not sized yet says nothing
    // about the room there will be, so its toolbars take what they need.
    tpartheights heights{};
    const tbasiccontrol* title = existing(tscrollpart::titlebar);
    const int32_t titleh = title != nullptr && title->visible() ? std::max(title->heightfor(partw), 0) : 0;
    heights[index(tscrollpart::titlebar)] = titleh;
    const int32_t below = innerheight - titleh;
    std::array<tbasictoolbar*, scrollpartcount> bars{};
    std::array<int32_t, scrollpartcount> shares{};
    int32_t total = titleh;
    for (tscrollpart kind : stackedparts) {
        const int32_t k = index(kind);
        tbasiccontrol* p = existing(kind);
        if (kind == tscrollpart::titlebar || p == nullptr || !p->visible()) continue;
        auto* bar = dynamic_cast<tbasictoolbar*>(p);
        if (bar != nullptr && bar->foldpercent > 0 && below > 0) {
            bars[k] = bar;
            // A fold percent above 100 counts as 100. With an inner height of 600 and a 40-pixel
            // title, below is 560, and a toolbar at 25 percent gets a share of 140.
            shares[k] = below * std::min(bar->foldpercent, 100) / 100;
            heights[k] = std::max(bar->heightwithin(partw, shares[k]), 0);
        } else if (bar != nullptr) {
            // Toolbars without a fold percent, or in a container with no room yet, are measured
            // with no limit.
            heights[k] = std::max(bar->heightwithin(partw, tbasictoolbar::anyroom), 0);
        } else {
            heights[k] = std::max(p->heightfor(partw), 0);
        }
        total += heights[k];
    }
    const int32_t kept = keptcontentroom(guisettings().rowheight);
    for (int32_t k = 0; k < scrollpartcount; ++k) {
        if (bars[k] == nullptr) continue;
        const int32_t others = total - heights[k];
        // The second pass limits each toolbar by what the others and the kept content room leave.
        // With total 210, this toolbar at 140 and a kept room of 60, the limit is min(140, 600 -
        // 70 - 60) = 140.
        heights[k] = std::max(bars[k]->heightwithin(partw, std::min(shares[k], innerheight - others - kept)), 0);
    }
    return heights;
}

int32_t tbasicscroll::heightfor(int32_t width) const {
    // A container that does not fill keeps its present height, raised to minheight, whatever the
    // width.
    if (!fill) return std::max(height(), minheight);
    const int32_t bw = borderwidth();
    const int32_t iw = std::max(width - 2 * bw, 0);
    const int32_t side = sidepanelwidth(iw);
    const int32_t contentw = std::max(0, iw - barwidth() - side);
    const int32_t partw = sidefullheight ? iw - side : iw;
    // The toolbars' shares are worked out from the present height, not from a height for the given
    // width.
    const tpartheights heights = shareheights(partw, height() - 2 * bw);
    // The sum is kept in 64 bits, so many tall parts cannot overflow before the cap below.
    int64_t total = 2 * bw + contenttopoffset;
    for (tscrollpart kind : stackedparts) total += heights[index(kind)];
    if (const tbasiccontrol* p = existing(tscrollpart::bottomtoolbar); p != nullptr && p->visible()) {
        total += bottomtoolbargap * zoom();
    }
    if (const tbasiccontrol* p = existing(tscrollpart::menu); p != nullptr && p->visible()) {
        total += std::max(p->heightfor(contentw), 0);
    }
    // Only columns that want to fill add their height; columns that take all the room add nothing.
    if (const tbasiccontrol* p = existing(tscrollpart::columns); p != nullptr && p->visible() && p->wantsfill()) {
        total += std::max(p->heightfor(contentw), 0);
    }
    total += flow(contentw, 0, 0, 0, false);
    // The result never exceeds the system's client height and never falls below minheight.
    if (system() != nullptr) total = std::min<int64_t>(total, system()->clientheight());
    return static_cast<int32_t>(std::max<int64_t>(total, minheight));
}

int32_t tbasicscroll::contenttop() const {
    // The offset of the content's top from the container's top, read from the visible bar; 0
    // without one.
    if (bar == nullptr || !bar->visible()) return 0;
    return bar->bounds().top - bounds().top;
}

trect tbasicscroll::childclip(const tbasiccontrol& c) const {
    if (isfixedpart(&c)) return tbasiccontrol::childclip(c);
    // Content children are cut to the content area, so scrolled rows never draw over the fixed
    // parts or the bar.
    return content;
}

// ---- scrolling and input ------------------------------------------------------------

int32_t tbasicscroll::scrollposition() const { return bar != nullptr ? bar->position() : 0; }

int32_t tbasicscroll::scrollmaximum() const { return bar != nullptr ? bar->maximum() : 0; }

void tbasicscroll::scrollto(int32_t position) {
    // The wish is kept for arrange as well, because the bar clamps to its present range, which may
    // be too small before the content has been laid out again.
    pendingscroll = position;
    if (bar != nullptr) bar->setposition(position);
    requestlayout();
}

void tbasicscroll::scrollby(int32_t amount) {
    if (bar == nullptr || amount == 0) return;
    // The sum is made in 64 bits and clamped, so a large step from a large position cannot
    // overflow.
    bar->setposition(static_cast<int32_t>(std::clamp<int64_t>(int64_t{bar->position()} + amount, INT32_MIN, INT32_MAX)));
}

// For a height of 400 and steppercent 10 a step is 40 pixels; it is never below 1.
int32_t tbasicscroll::stepsize() const { return std::max(1, height() * steppercent / 100); }

int32_t tbasicscroll::pagesize() const { return std::max(1, height() * pagepercent / 100); }

void tbasicscroll::setscrollbar(bool value) {
    // Only a change asks for a layout; the bar's room and visibility are set in arrange.
    if (value == withbar) return;
    withbar = value;
    requestlayout();
}

void tbasicscroll::setscrollingoff(bool value) {
    if (value == nobarscroll) return;
    nobarscroll = value;
    requestlayout();
}

bool tbasicscroll::input(const tinput& event) {
    const int32_t wheel = event.kind == tinputkind::wheel ? event.wheel : 0;
    const int32_t key = event.iskey() ? event.keyonly() : keycode::none;
    const bool pressing = event.kind == tinputkind::press;
    // A container with nothing to scroll (scrolling off, or content that
    // fits) leaves the wheel, keys and drags to the one around it, so a page
    // inside a scrolling window does not swallow them.
    const bool canscroll = !nobarscroll && scrollmaximum() > 0;
    const bool starting = wheel != 0 || key != keycode::none || pressing;
    // pressedhere keeps a drag that started here with this container even after its content stops
    // scrolling.
    if (!canscroll && !pressedhere && starting && parent() != nullptr) return tbasiccontrol::input(event);
    if (wheel != 0) {
        if (enabled()) {
            // A positive wheel value moves the content toward its start, one step for each unit.
            scrollby(-wheel * stepsize());
            addflick(70 * wheel);
        }
    } else if (key != keycode::none) {
        if (enabled()) {
            switch (key) {
            case keycode::up:
            case keycode::left: scrollby(-stepsize()); break;
            case keycode::down:
            case keycode::right: scrollby(stepsize()); break;
            case keycode::home: scrollto(0); break;
            // End scrolls to the maximum as it stands, which the next arrange applies even if the
            // range changes first.
            case keycode::end: scrollto(scrollmaximum()); break;
            case keycode::pageup: scrollby(-pagesize()); break;
            case keycode::pagedown: scrollby(pagesize()); break;
            default: break;
            }
        }
    } else if (pressing) {
        // A press records the position the drag starts from and stops any flick that is running.
        scrollatpress = scrollposition();
        pressedhere = true;
        stopflick();
    } else if (pressedhere && event.kind == tinputkind::drag && (event.button == 1 || event.button == 3)) {
        // The content follows the pointer.
        if (event.moved && bar != nullptr) {
            // The content follows the pointer: pressed at y 200, now at 150, from position 100,
            // the new position is 150.
            bar->setposition(scrollatpress + (event.pressedat.y - event.at.y));
            boost();
        }
    } else if (pressedhere && event.kind != tinputkind::leave) {
        pressedhere = false;
        if (event.button == 1 && event.dragstarted) startflick(3000, true, false);
    }
    // The base handles the event as well, and this container reports every event it reaches as
    // handled.
    tbasiccontrol::input(event);
    return true;
}

// ---- timer work -------------------------------------------------------------------

void tbasicscroll::timerwork() {
    const int64_t now = msclock();
    if (now >= nextcheck) {
        // The signatures are compared at most every 250 milliseconds, not on every timer call.
        nextcheck = now + 250;
        // A change of colour mode or border width, such as a base window being maximised, asks for
        // a paint.
        std::string sig = std::to_string(standardcolours) + "|" + std::to_string(borderwidth());
        if (sig != paintsignature) {
            paintsignature = std::move(sig);
            requestpaint();
        }
        // Children shown or hidden change the flow as much as added ones.
        // The hash wraps on purpose: unsigned arithmetic keeps that defined.
        uint64_t shown = 0;
        for (int32_t i = 0; i < childcount(); ++i) {
            const tbasiccontrol* c = child(i);
            if (c != nullptr && c->visible()) shown = shown * 31u + static_cast<uint64_t>(c->slot) + 1u;
        }
        sig.clear();
        for (int64_t v : {int64_t{scrollposition()}, int64_t{scrollmaximum()}, int64_t{width()}, int64_t{height()},
                          int64_t{childchanges}, int64_t{parentslot}, static_cast<int64_t>(shown >> 1)}) {
            sig += std::to_string(v);
            sig += '|';
        }
        if (sig != layoutsignature) {
            layoutsignature = std::move(sig);
            requestlayout();
            requestpaint();
        }
    }
    if (flickspeed != 0 && bar != nullptr) {
        // A flick stops as soon as scrolling is off, even in the middle of a move.
        if (nobarscroll) {
            stopflick();
            return;
        }
        int32_t direction = 0;
        int32_t next = bar->position();
        // flickstep works out the next position and direction; stopflickat then ends the flick at
        // either end of the range, 0 or the maximum.
        if (flickstep(bar->position(), stepsize(), direction, next)) bar->setposition(next);
        stopflickat(bar->position(), direction, bar->maximum(), 0);
    }
}
