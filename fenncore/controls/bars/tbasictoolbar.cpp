// Section index:
//   helpers
//   creation and destruction
//   adding links and panel links
//   state by command and by index
//   toolbar-wide settings
//   layout and measures
//   paint
//   input and shortcuts
//   running links and switching pages
//   timer step: flashing, countdowns, page and system links, signatures
//   links of a command table
#include "fenncore/imaging/tfont.h"
#include "fenncore/controls/bars/tbasictoolbar.h"

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/menus/menupopup.h"
#include "fenncore/controls/base/tcommand.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/controls/text/tlinetext.h"
#include "fenncore/data/tstr8.h"

#include "fenncore/files/settingsstores.h"
#include "fenncore/files/tvars8.h"
#include "fenncore/imaging/icons.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/keycodes.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tinput.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>

// ---- helpers -------------------------------------------------------------------

namespace {

// The filled part of a progress link: the accent lightened, unless a scheme
// makes that all but the bar's own colour (a light text colour on a light
// bar), when the bar's colour darkened shows the progress instead.
uint32_t progressfill(const tpaintinfo& pi) {
    // Each of the three colour bytes (shifts 0, 8 and 16) of the lightened accent is compared with
    // the bar's; the largest difference decides. Differences of 30, 20 and 10 give 30, below 40,
    // so the bar colour darkened by 50 is used.
    const uint32_t fill = shade(pi.accent, 50);
    int32_t apart = 0;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const int32_t a = static_cast<int32_t>((fill >> shift) & 0xFFu);
        const int32_t b = static_cast<int32_t>((pi.barbackground >> shift) & 0xFFu);
        apart = std::max(apart, std::abs(a - b));
    }
    return apart >= 40 ? fill : shade(pi.barbackground, -50);
}

bool startswith(const std::string& text, const std::string& prefix) {
    // Only the text is lowered, so the prefix must already be lower case: "Page:Main" matches
    // "page:".
    return text.size() >= prefix.size() && lowercase(text.substr(0, prefix.size())) == prefix;
}


// A caption marks its Alt letter with "&"; "&&" is a plain "&". Answers the
// caption without the marks and the position of the marked letter (-1 none).
std::string stripmarks(const std::string& caption, int32_t& marked) {
    std::string out;
    marked = -1;
    for (size_t i = 0; i < caption.size(); ++i) {
        // A lone "&" at the end stays as text, and only the first marked letter counts: "Sa&ve &&
        // &Quit" gives "Save & Quit" with the mark at 2.
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != '&' && marked < 0) marked = static_cast<int32_t>(out.size());
        }
        out += caption[i];
    }
    return out;
}

// The text a link shows: its caption without the marks and, while it
// counts down, the seconds left.
std::string linktext(const std::string& caption, int32_t countdown, int32_t& marked) {
    std::string text = stripmarks(caption, marked);
    // A countdown of 5 turns "Save" into "Save - 5s".
    if (countdown > 0) text += " - " + std::to_string(countdown) + "s";
    return text;
}

// In the layout "-" is a separator, "+" starts a new row and "*" draws a rule.
bool islayoutmark(const std::string& caption) { return caption == "-" || caption == "+" || caption == "*"; }

// The panel links switch to pages "plus~0" to "plus~6"; markpanel clamps to the same range.
constexpr int32_t pagepanels = 7;

// "More" drops its menu down, so it shows the caret that points down after
// its caption; a folded link that is on shows the tick menus use for a state.
constexpr ticon moreicon = icondown;
constexpr ticon tickicon = icontick20;

// What a link without a caption is called in the "More" menu: its hint up
// to the " | " that starts the longer help.
std::string hintname(const std::string& hint) {
    // "Open file | Opens a file from disk" gives "Open file"; a hint without "|" is used whole,
    // trimmed at both ends.
    std::string name = hint.substr(0, hint.find('|'));
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    const size_t first = name.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : name.substr(first);
}

} // namespace

// ---- creation and destruction ------------------------------------------------------

tbasictoolbar::tbasictoolbar(tbasiccontrol* owner, bool ready) : tbasiccontrol(owner, false) {
    init();
    if (ready && !failed()) setready();
}

tbasictoolbar::tbasictoolbar(tbasicsystem* owner, bool ready) : tbasiccontrol(owner, false) {
    init();
    if (ready && !failed()) setready();
}

void tbasictoolbar::init() {
    standardcolours = false;
    setmargin(2);
    fill = true;
    const int64_t now = msclock();
    // Both checks fall due at once so the first timer step reads the state; the first countdown
    // tick comes a second later.
    nextcheck = nextsystem = now;
    nextcountdown = now + 1000;
    // Starting from the current phase keeps the first step from counting as a blink change.
    seenblink = tbasicsystem::blinkphase();
    setupmore();
    if (!failed()) setheight(20);
}

void tbasictoolbar::setupmore() {
    // "More" has its own slot outside 0..count-1, so adding links never takes it; it gets an icon
    // only when the icon's size is known.
    tlink& more = links[morelink];
    more = tlink{};
    more.caption = "More";
    more.hint = "Show the links that do not fit";
    more.iconafter = true;
    int32_t w = 0;
    int32_t h = 0;
    if (iconsize(moreicon, w, h)) {
        more.icon = moreicon;
        more.iconsize = w;
    }
}

tbasictoolbar::~tbasictoolbar() {
    oncommand = nullptr;
    oncommandex = nullptr;
}

// ---- adding links and panel links ----------------------------------------------------

int32_t tbasictoolbar::addfull(const std::string& caption, int32_t icon, const std::string& hint,
                               const std::string& command, int32_t code) {
    // A full bar answers -1. Links are never removed one by one, so an index stays valid until
    // clearlinks.
    if (count >= maxlinks) return -1;
    const int32_t index = count++;
    tlink& link = links[index];
    link = tlink{};
    link.caption = caption;
    link.hint = hint;
    link.command = command;
    link.code = code;
    int32_t w = 0;
    int32_t h = 0;
    // Icon 0, or one whose size is unknown, leaves the link without an icon; the icon's width is
    // kept as its size in units.
    if (icon != 0 && iconsize(icon, w, h)) {
        link.icon = icon;
        link.iconsize = w;
    }
    linkschanged();
    return index;
}

int32_t tbasictoolbar::addlink(const std::string& caption, int32_t icon, const std::string& hint,
                               const std::string& command, int32_t code) {
    return addfull(caption, icon, hint, command, code);
}

int32_t tbasictoolbar::addpagelink(const std::string& caption, int32_t icon, int32_t width, const std::string& hint,
                                   const std::string& command, int32_t code) {
    const int32_t i = addfull(caption, icon, hint, command, code);
    if (i >= 0) {
        links[i].kind = tlinkkind::page;
        // A page link is boxed; its width is a minimum in units, or when negative a percent of the
        // inner width (see place).
        links[i].width = width;
        links[i].boxed = true;
    }
    return i;
}

int32_t tbasictoolbar::addlinkex(const std::string& caption, int32_t icon, bool iconafter, const std::string& hint,
                                 const std::string& command, int32_t code) {
    const int32_t i = addfull(caption, icon, hint, command, code);
    if (i >= 0) links[i].iconafter = iconafter;
    return i;
}

int32_t tbasictoolbar::addlinkfull(const std::string& caption, int32_t icon, bool iconafter, bool shown, bool enabled,
                                   const std::string& hint, const std::string& command, int32_t code) {
    const int32_t i = addfull(caption, icon, hint, command, code);
    if (i >= 0) {
        links[i].iconafter = iconafter;
        links[i].shown = shown;
        links[i].enabled = enabled;
    }
    return i;
}

int32_t tbasictoolbar::addtimedlink(const std::string& caption, int32_t icon, int32_t seconds,
                                    const std::string& hint, const std::string& command, int32_t code) {
    const int32_t i = addfull(caption, icon, hint, command, code);
    // Negative seconds become 0, which means no countdown.
    if (i >= 0) links[i].countdown = std::max(seconds, 0);
    return i;
}

// Layout marks take a slot each and count against maxlinks like any link.
int32_t tbasictoolbar::addseparator() { return addfull("-", 0, "", "", 0); }

int32_t tbasictoolbar::addrule() { return addfull("*", 0, "", "", 0); }

int32_t tbasictoolbar::addbreak() { return addfull("+", 0, "", "", 0); }

int32_t tbasictoolbar::addoptionslink(const std::string& command) {
    // An empty command falls back to "sys:options".
    return addfull("Options", iconoptions20, "Show Options | Adjust coloring, font size and various settings",
                   command.empty() ? "sys:options" : command, 0);
}

int32_t tbasictoolbar::addhelplink() { return addfull("Help", iconhelp20, "Show / Hide Built-in Help", "sys:help", 0); }

void tbasictoolbar::clearlinks() {
    // Every slot, "More" included, is wiped, so setupmore rebuilds "More"; the cached index,
    // layout, keyed link and last run all pointed at old slots and are reset.
    for (tlink& link : links) link = tlink{};
    setupmore();
    count = 0;
    cache = -1;
    laid = tlayout{};
    keyindex = -1;
    lastrun = -1;
    linkschanged();
}

void tbasictoolbar::addpanellinks(int32_t icon, const std::string& captionpattern, bool withmarks, bool topoffset,
                                  const std::string& hintpattern) {
    auto fillin = [](std::string pattern, int32_t n) {
        const std::string number = std::to_string(n);
        // Every "%0%" is replaced; the search resumes after the inserted number. "Panel %0%" with
        // n = 3 gives "Panel 3".
        for (size_t at = pattern.find("%0%"); at != std::string::npos; at = pattern.find("%0%", at + number.size())) {
            pattern.replace(at, 3, number);
        }
        return pattern;
    };
    const std::string captions = captionpattern.empty() ? "Panel %0%" : captionpattern;
    const std::string hints = hintpattern.empty() ? "Show panel %0%" : hintpattern;
    for (int32_t n = 1; n <= pagepanels; ++n) {
        // Captions count from 1 while page names count from 0, so "Panel 1" opens "plus~0"; -10
        // makes each at least a tenth of the inner width.
        addpagelink(fillin(captions, n), icon == 0 ? iconpanel20 : icon, -10, fillin(hints, n),
                    "page:plus~" + std::to_string(n - 1), 0);
    }
    if (withmarks) {
        addrule();
        addbreak();
    }
    if (topoffset) settopoffset(6);
}

void tbasictoolbar::markpanel() {
    int32_t panel = 0;
    // Only the nearest ancestor with pages is read. "plus~4" gives 4, "plus~9" and "plus~123" give
    // 6, and any page not of the form "plus~" and digits leaves 0.
    for (const tbasiccontrol* c = parent(); c != nullptr; c = c->parent()) {
        if (!c->haspages()) continue;
        const std::string page = c->currentpage();
        if (startswith(page, "plus~")) {
            const std::string digits = page.substr(5);
            if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](unsigned char d) { return std::isdigit(d); })) {
                panel = digits.size() > 2 ? 6 : std::clamp(std::stoi(digits), 0, 6);
            }
        }
        break;
    }
    const std::string wanted = "page:plus~" + std::to_string(panel);
    for (int32_t i = 0; i < count; ++i) {
        // Only panel links are touched: the one for the current panel is marked, the others
        // unmarked, and other links keep their marks.
        if (startswith(links[i].command, "page:plus~")) links[i].marked = lowercase(links[i].command) == wanted;
    }
}

// ---- state by command and by index ---------------------------------------------------

int32_t tbasictoolbar::find(const std::string& command) const {
    const std::string key = lowercase(command);
    auto matches = [&](int32_t i) {
        const tlink& link = links[i];
        // Empty slots, with neither caption nor icon, never match; the match ignores case.
        return (!link.caption.empty() || link.icon != 0) && lowercase(link.command) == key;
    };
    // The last found slot is tried first; otherwise the scan answers the first matching slot and
    // remembers it.
    if (cache >= 0 && cache < count && matches(cache)) return cache;
    for (int32_t i = 0; i < count; ++i) {
        if (matches(i)) {
            cache = i;
            return i;
        }
    }
    return -1;
}

int32_t tbasictoolbar::findcommand(const std::string& command) const { return find(command); }

void tbasictoolbar::setenabled(const std::string& command, bool value) { setenabledat(find(command), value); }

void tbasictoolbar::setshown(const std::string& command, bool value) {
    const int32_t i = find(command);
    if (i < 0) return;
    links[i].shown = value;
    // Showing or hiding changes the layout, so a layout kept from the container's ask may not be
    // reused.
    laidforcontainer = false;
}

void tbasictoolbar::setdown(const std::string& command, bool value) { setdownat(find(command), value); }

void tbasictoolbar::setmarked(const std::string& command, bool value) { setmarkedat(find(command), value); }

void tbasictoolbar::setflashing(const std::string& command, bool value) { setflashingat(find(command), value); }

void tbasictoolbar::setcaption(const std::string& command, const std::string& caption) {
    const int32_t i = find(command);
    if (i < 0) return;
    links[i].caption = caption;
    laidforcontainer = false;
}

void tbasictoolbar::setprogress(const std::string& command, double percent) {
    const int32_t i = find(command);
    if (i < 0) return;
    // NaN or infinity gives 0; anything else is clamped to 0..100. The first call turns the link
    // into a progress bar and repaints.
    const double value = std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : 0.0;
    if (!links[i].progressbar) {
        links[i].progressbar = true;
        requestpaint();
    }
    if (value == links[i].progress) return;
    // Only a visible step repaints: the status window sets progress far more
    // often than the bar could show a difference.
    const bool visible = std::floor(value) != std::floor(links[i].progress);
    links[i].progress = value;
    if (visible) requestpaint();
}

void tbasictoolbar::setprogress(const std::string& command, int64_t value, int64_t maximum) {
    // A maximum below 1 shows 0%. Otherwise the value is clamped to 0..maximum: 30 of 120 gives
    // 25%.
    if (maximum < 1) {
        setprogress(command, 0.0);
        return;
    }
    setprogress(command, 100.0 * static_cast<double>(std::clamp<int64_t>(value, 0, maximum)) / static_cast<double>(maximum));
}

void tbasictoolbar::setenabledat(int32_t index, bool value) {
    // The setters by index accept any slot below maxlinks, while the getters below answer only for
    // slots below count.
    if (index >= 0 && index < maxlinks) links[index].enabled = value;
}

void tbasictoolbar::setdownat(int32_t index, bool value) {
    if (index >= 0 && index < maxlinks) links[index].down = value;
}

void tbasictoolbar::setmarkedat(int32_t index, bool value) {
    if (index >= 0 && index < maxlinks) links[index].marked = value;
}

void tbasictoolbar::setflashingat(int32_t index, bool value) {
    if (index >= 0 && index < maxlinks) links[index].flashing = value;
}

std::string tbasictoolbar::shownstring() const {
    // One character per slot, "1" for shown, including unused slots.
    std::string out(maxlinks, '0');
    for (int32_t i = 0; i < maxlinks; ++i) out[i] = links[i].shown ? '1' : '0';
    return out;
}

int32_t tbasictoolbar::codeat(int32_t index) const { return index >= 0 && index < count ? links[index].code : 0; }

std::string tbasictoolbar::commandat(int32_t index) const {
    return index >= 0 && index < count ? links[index].command : std::string();
}

std::string tbasictoolbar::captionat(int32_t index) const {
    return index >= 0 && index < count ? links[index].caption : std::string();
}

bool tbasictoolbar::enabledat(int32_t index) const { return index >= 0 && index < count && links[index].enabled; }

bool tbasictoolbar::shownat(int32_t index) const { return index >= 0 && index < count && links[index].shown; }

bool tbasictoolbar::downat(int32_t index) const { return index >= 0 && index < count && links[index].down; }

bool tbasictoolbar::markedat(int32_t index) const { return index >= 0 && index < count && links[index].marked; }

bool tbasictoolbar::flashingat(int32_t index) const { return index >= 0 && index < count && links[index].flashing; }

double tbasictoolbar::progressat(int32_t index) const { return index >= 0 && index < count ? links[index].progress : 0; }

int32_t tbasictoolbar::countdownat(int32_t index) const {
    return index >= 0 && index < count ? links[index].countdown : 0;
}

trect tbasictoolbar::linkrect(int32_t index) const {
    // "More" may be asked for too; a link not laid out answers the empty rectangle {0, 0, -1, -1}.
    if (index < 0 || (index >= count && index != morelink) || !laid.places[index].laidout) return trect{0, 0, -1, -1};
    return laid.places[index].rect;
}

std::string tbasictoolbar::showncaption(int32_t index) const {
    if (index < 0 || index >= count) return "";
    int32_t marked = -1;
    // The caption as drawn: marks removed and any countdown appended.
    return linktext(links[index].caption, links[index].countdown, marked);
}

int32_t tbasictoolbar::hoverlink() const {
    for (int32_t i = 0; i < count; ++i) {
        // Links are searched before "More"; the first hovered one is answered.
        if (links[i].press.hovered) return i;
    }
    return links[morelink].press.hovered ? morelink : -1;
}

int32_t tbasictoolbar::pressedlink() const {
    for (int32_t i = 0; i < count; ++i) {
        if (links[i].press.held) return i;
    }
    return links[morelink].press.held ? morelink : -1;
}

// ---- toolbar-wide settings -----------------------------------------------------------

void tbasictoolbar::settitle(const std::string& text, bool large, bool centred) {
    titletext = text;
    titlekind = ttitlekind::heading;
    titlelarge = large;
    centredseparators = centred;
    // A titled bar keeps a one-pixel margin; the links start after the title (see place).
    setmargin(1);
    linkschanged();
}

void tbasictoolbar::seticonsize(int32_t value) {
    // Each toolbar-wide measure is clamped and relays the links, since each one changes their
    // sizes.
    iconsizeunits = std::clamp(value, 1, 256);
    linkschanged();
}

void tbasictoolbar::setextraheight(int32_t value) {
    extraunits = std::clamp(value, 0, 256);
    linkschanged();
}

void tbasictoolbar::setgap(int32_t value) {
    gapunits = std::clamp(value, 0, 256);
    linkschanged();
}

void tbasictoolbar::setboxinset(int32_t value) {
    insetunits = std::clamp(value, 0, 64);
    linkschanged();
}

void tbasictoolbar::settopoffset(int32_t value) {
    topunits = std::clamp(value, 0, 64);
    linkschanged();
}

void tbasictoolbar::setboxed(bool value) {
    boxedall = value;
    linkschanged();
}

void tbasictoolbar::setcentredseparators(bool value) {
    centredseparators = value;
    linkschanged();
}

void tbasictoolbar::setdownlookshot(bool value) {
    // Only the look changes, so a repaint is enough and is asked for only on a change.
    if (value == downhot) return;
    downhot = value;
    requestpaint();
}

// ---- layout and measures -------------------------------------------------------------

int32_t tbasictoolbar::linkheight() const {
    const int32_t z = zoom();
    const tguisettings& s = guisettings();
    const int32_t textheight = colourset().fontheight;
    // Zoom 1, icon 20, text height 16, no touch, no top, extra or box gives 20; boxing all with an
    // inset of 3 gives 26.
    return topunits * z + std::max({iconsizeunits * z, textheight, s.touch ? 26 * z : 0}) + extraunits * z +
           (boxedall ? 2 * insetunits * z : 0);
}

int32_t tbasictoolbar::headingsize() const {
    const int32_t textheight = colourset().fontheight;
    return titlelarge ? textheight * 3 / 2 : textheight;
}

int32_t tbasictoolbar::titlewidth() const {
    if (titlekind != ttitlekind::heading || titletext.empty()) return 0;
    const tvirtualinfo& set = colourset();
    // The title's width uses the heading font, half as large again when the title is large.
    const tfont heading{set.fontname, titlelarge ? set.font.size * 3 / 2 : set.font.size, 0, 0};
    return textwidth(heading, titletext);
}

bool tbasictoolbar::takespart(const tlink& link) const {
    // Hidden links take no room; shown layout marks always do; other links need a caption or an
    // icon with a known size.
    if (!link.shown) return false;
    if (islayoutmark(link.caption)) return true;
    return !link.caption.empty() || (link.icon != 0 && link.iconsize > 0);
}

int32_t tbasictoolbar::naturalwidth(const tlink& link) const {
    const int32_t z = zoom();
    const bool boxed = boxedall || link.boxed;
    const int32_t inset = boxed ? insetunits * z : 0;
    const int32_t iconw = link.icon != 0 ? link.iconsize * z : 0;
    const int32_t textw = measuredtext(link);
    // Zoom 1, inset 3, icon 20 and text 40 give 3 + 20 + 4 + 40 + 3 = 70; the 4-unit gap appears
    // only when both icon and text are there.
    return inset + iconw + (iconw > 0 && textw > 0 ? 4 * z : 0) + textw + inset;
}

int32_t tbasictoolbar::measuredtext(const tlink& link) const {
    int32_t marked = -1;
    const std::string text = linktext(link.caption, link.countdown, marked);
    const tvirtualinfo& set = colourset();
    const tfont& font = bold ? set.boldfont : set.font;
    // Every layout and every paint needs the widths; the text is measured
    // again only when the text or the font changed.
    std::string key = text;
    // The key holds the text, font name, size and style, so a countdown tick or a new font
    // measures again.
    key += '|' + font.name + '|' + std::to_string(font.size) + '|' + std::to_string(font.style);
    if (key != link.measurekey) {
        link.measurekey = std::move(key);
        link.measured = textwidth(font, text);
    }
    return link.measured;
}

int32_t tbasictoolbar::allowedrows() const {
    // With no room given there is no row limit, passed to the flow as 0.
    if (roomgiven == anyroom) return 0;
    const int32_t z = zoom();
    // Rows of `linkheight` with 2 * zoom between them.
    return std::max(1, (roomgiven - 2 * borderwidth() + 2 * z) / (linkheight() + 2 * z));
}

void tbasictoolbar::place(int32_t width) const {
    const int32_t z = zoom();
    const int32_t bw = borderwidth();
    // right is inclusive: width 200 and border 1 give right 198 and an inner width of 198.
    const int32_t right = width - 1 - bw;
    const int32_t innerwidth = std::max(right - bw + 1, 0);
    const int32_t lh = linkheight();
    tflowframe frame;
    // With a heading title the first link starts 5 + title width + 10 zoom units past the border.
    frame.left = bw + (titlekind == ttitlekind::heading && !titletext.empty() ? 5 + titlewidth() + 10 * z : 0);
    frame.right = right;
    frame.top = bw;
    frame.itemheight = lh;
    frame.itemtop = topunits * z;
    frame.rowstep = lh + 2 * z;
    frame.gap = gapunits * z;
    frame.separatorwidth = 10 * z;
    frame.centredseparators = centredseparators;
    frame.allowedrows = allowedrows();
    frame.morewidth = naturalwidth(links[morelink]);
    std::vector<tflowitem> items(static_cast<size_t>(count));
    // The natural widths are kept apart from the flow widths to centre page-link contents later.
    std::array<int32_t, maxlinks> natural{};
    for (int32_t i = 0; i < count; ++i) {
        const tlink& link = links[i];
        tflowitem& item = items[static_cast<size_t>(i)];
        if (!takespart(link)) {
            item.kind = tflowkind::absent;
        } else if (link.caption == "+") {
            item.kind = tflowkind::newrow;
        } else if (link.caption == "*") {
            item.kind = tflowkind::rule;
        } else if (link.caption == "-") {
            item.kind = tflowkind::separator;
        } else {
            natural[i] = naturalwidth(link);
            item.width = natural[i];
            if (link.width > 0) item.width = std::max(item.width, link.width * z);
            // Inner width 400 and width -10 give at least 40 pixels; percents above 100 count as
            // 100.
            if (link.width < 0) item.width = std::max(item.width, innerwidth * std::min(-link.width, 100) / 100);
        }
    }
    const tflowresult flow = flowlayout(items, frame);
    for (int32_t i = 0; i < count; ++i) {
        const tflowplace& from = flow.places[static_cast<size_t>(i)];
        tplace& to = laid.places[i];
        to = tplace{};
        to.folded = from.folded;
        if (!from.placed) continue;
        to.rect = from.rect;
        to.row = from.row;
        to.laidout = true;
        // A page link widened beyond its content centres it: a rect of 60 with content of 40 gives
        // an offset of 10.
        to.offset = links[i].kind == tlinkkind::page ? (from.rect.width() - natural[i]) / 2 : 0;
    }
    // Unused slots are cleared so paint and hit tests skip them; "More" is laid out only when the
    // flow folded something.
    for (int32_t i = count; i < maxlinks; ++i) laid.places[i] = tplace{};
    tplace& more = laid.places[morelink];
    more = tplace{};
    if (flow.foldfrom >= 0) {
        more.rect = flow.more;
        more.row = flow.morerow;
        more.laidout = true;
    }
    laid.marks = flow.marks;
    laid.rows = flow.rows;
    laid.foldcut = flow.foldfrom;
    laid.width = width;
    laid.room = roomgiven;
    laid.zoom = z;
    // Width, room, zoom and settings generation are stored for laidfor to compare.
    laid.generation = settingsgeneration();
    ++placements;
}

bool tbasictoolbar::laidfor(int32_t width, int32_t room) const {
    // The zoom and the settings' generation stand for what the links are
    // measured with: a new font or frame lays them out again.
    return laidforcontainer && laid.width == width && laid.room == room && laid.zoom == zoom() &&
           laid.generation == settingsgeneration();
}

int32_t tbasictoolbar::heightfor(int32_t width) const {
    if (fill) {
        // Only the container's own asks may reuse a layout; any other ask
        // means something may have changed.
        laidforcontainer = false;
        // Only a filling bar lays out its links here; otherwise heightofrows counts one row.
        place(width);
    }
    return heightofrows();
}

int32_t tbasictoolbar::heightofrows() const {
    const int32_t rows = fill ? laid.rows : 1;
    const int32_t z = zoom();
    const int32_t bw = borderwidth();
    // Two rows with border 1, link height 20 and zoom 1 give 2 + 40 + 2 = 42.
    int32_t h = 2 * bw + rows * linkheight() + 2 * z * (rows - 1);
    if (titlekind == ttitlekind::heading) {
        int32_t least = titlelarge ? 32 : 20;
        // A titled bar keeps the heading minimum, 20 (32 large), raised for touch to 26 (32) zoom
        // units.
        if (guisettings().touch) least = std::max(least, (titlelarge ? 32 : 26) * z);
        h = std::max(h, least + 2 * bw);
    }
    return std::max(h, minheight);
}

int32_t tbasictoolbar::heightwithin(int32_t width, int32_t room) {
    // The room is stored before the layout, as allowedrows reads it.
    roomgiven = room;
    // A container asks twice while it shares its height out, and its
    // arrange places the bar at the width it asked about.
    if (laidfor(width, room)) return heightofrows();
    const int32_t h = heightfor(width);
    // Only a filling bar marks the layout as reusable by the second ask and by arrange.
    laidforcontainer = fill;
    return h;
}

void tbasictoolbar::arrange() {
    // The bar now has the width it was placed at by its container or by
    // the window; the links follow it, unless the container's ask just
    // laid them out for this width and room.
    if (fill && !laidfor(width(), roomgiven)) place(width());
    // Cleared after use, so the next ask lays out afresh.
    laidforcontainer = false;
    tbasiccontrol::arrange();
}

int32_t tbasictoolbar::preferredwidth(int32_t available) const {
    const int32_t z = zoom();
    int32_t total =
        2 * borderwidth() + (titlekind == ttitlekind::heading && !titletext.empty() ? 5 + titlewidth() + 10 * z : 0);
    for (int32_t i = 0; i < count; ++i) {
        const tlink& link = links[i];
        if (!takespart(link) || link.caption == "+" || link.caption == "*") continue;
        // Row breaks and rules add no width; a separator adds 10 zoom units, a link its natural
        // width plus the gap. Links of 50 and 30 with gap 4, a separator and border 1 give 2 + 54
        // + 34 + 10 = 100.
        total += link.caption == "-" ? 10 * z : naturalwidth(link) + gapunits * z;
    }
    return std::clamp(std::max(total, minwidth), 0, std::max(available, 0));
}

// ---- paint ---------------------------------------------------------------------------

void tbasictoolbar::paint() {
    const tpaintinfo pi = barpaintinfo();
    const tguisettings& s = guisettings();
    const tvirtualinfo& set = colourset();
    const int32_t z = zoom();
    if (pi.rounded && parent() != nullptr && layer() == layercontrol) fillrect(pi.local, parent()->paintinfo().background);
    if (titlekind == ttitlekind::heading && s.enhanced) {
        fillrect(pi.local, shade(pi.background, -10), pi.rounded, "g50");
    } else {
        // A titled bar under enhanced shading takes the heading look; other bars fill with the
        // bar's own background.
        fillrect(pi.local, pi.barbackground, pi.rounded, s.shading, pi.background);
    }
    if (titlekind == ttitlekind::heading && !titletext.empty()) {
        const tfont heading{set.fontname, titlelarge ? set.font.size * 3 / 2 : set.font.size, 0, pi.text};
        const int32_t th = headingsize();
        // The title is centred by the heading size, not the link font.
        const int32_t y = pi.inner.top + (pi.inner.bottom - pi.inner.top + 1 - th) / 2;
        drawtext(pi.inner, pi.inner.left + 5, y, heading, pi.feather, titletext, pi.text);
    }
    // Rules run across the inner width; separators are vertical lines at the places the flow gave.
    for (const tflowmark& m : laid.marks) {
        if (m.rule) {
            hline(pi.inner.left, pi.inner.right, m.top, pi.border);
        } else {
            vline(m.x, m.top, m.bottom, pi.border);
        }
    }
    const bool focused = isfocus();
    const tfont& font = bold ? set.boldfont : set.font;
    // The links, then "More" when they fold.
    for (int32_t i = 0; i <= count; ++i) {
        const int32_t index = i < count ? i : morelink;
        const tlink& link = links[index];
        const tplace& at = laid.places[index];
        if (!at.laidout) continue;
        const bool linkenabled = link.enabled && pi.enabled;
        // Hot follows the pointer, while down also covers a link set down by code.
        const bool hot = link.press.hovered || (link.press.held);
        const bool down = (link.press.held) || link.down;
        const bool keyed = focused && index == keyindex;
        tpaintinfo lpi = pi;
        if (!link.enabled) {
            lpi.enabled = false;
            lpi.border = set.disableborder;
            lpi.text = set.textdisable;
        }
        // A marked link is drawn as a box even when boxing is off.
        const bool boxed = boxedall || link.boxed || link.marked;
        // A box not hot is filled like a checked thing; the outline below
        // still asks for hot, down or marked.
        const tstatecolours sc = statecolours(lpi, hot, link.press.held, boxed || down, keyed);
        if (link.progressbar) {
            const int32_t w = at.rect.right - at.rect.left + 1;
            // At 37.5% of an 80-pixel link, lround(30.0) = 30 pixels are filled from the left.
            const auto filled = static_cast<int32_t>(std::lround(w * link.progress / 100.0));
            fillrect(at.rect, pi.barbackground, pi.rounded);
            if (filled > 0) {
                fillrect(trect{at.rect.left, at.rect.top, at.rect.left + filled - 1, at.rect.bottom},
                         progressfill(pi), pi.rounded);
            }
            if (keyed) outline(at.rect, sc.border, pi.rounded);
        } else if (boxed) {
            if (linkenabled) {
                // A boxed link gets an outline when hot, keyed, or down or marked while the bar is
                // enabled; otherwise only its fill.
                const bool outlined = hot || (pi.enabled && (down || link.marked)) || keyed;
                if (outlined) {
                    fillandoutline(at.rect, sc.background, sc.border, pi.rounded);
                } else {
                    fillrect(at.rect, sc.background, pi.rounded);
                }
            } else {
                fillrect(at.rect, set.disableborder, pi.rounded);
            }
        } else if (linkenabled && ((down && !downhot) || link.marked || keyed || hot)) {
            if (hot) fillrect(at.rect, sc.background, pi.rounded);
            if (!hot && (down || link.marked || keyed)) outline(at.rect, sc.border, pi.rounded);
            if (hot) outline(at.rect, sc.border, pi.rounded);
        }
        // Disabled wins over hot, marked and hot-looking down; a resting box gets a text colour
        // read against its fill.
        uint32_t textcol = pi.text;
        if (!linkenabled) {
            textcol = set.textdisable;
        } else if (hot || link.marked || (down && downhot)) {
            textcol = sc.text;
        } else if (boxed && !link.progressbar) {
            textcol = contrasting(pi.text, sc.background);
        }
        const bool boxinset = boxedall || link.boxed;
        const int32_t inset = boxinset ? insetunits * z : 0;
        // A held or down link shifts its content 2 zoom units right and down.
        const int32_t shift = down ? 2 * z : 0;
        const int32_t left = at.rect.left + at.offset + inset + shift;
        const int32_t top = at.rect.top + shift;
        const int32_t h = at.rect.bottom - at.rect.top + 1;
        const int32_t iconw = link.icon != 0 ? link.iconsize * z : 0;
        int32_t markedat = -1;
        const std::string text = linktext(link.caption, link.countdown, markedat);
        const int32_t textw = measuredtext(link);
        // A flashing link hides its icon during the blink phase; its text stays.
        const bool iconshows = iconw > 0 && !(link.flashing && blink);
        // A held link draws its content shifted; the text may run into the
        // gap after the link rather than lose its last letter.
        const trect content{at.rect.left, at.rect.top, at.rect.right + shift, at.rect.bottom};
        // Draws the icon and the text within `clip` in `colour`; the icon
        // only when its middle lies inside, as an icon cannot be cut.
        auto drawcontent = [&](const trect& clip, uint32_t colour) {
            int32_t x = left;
            auto drawlinkicon = [&](int32_t atx) {
                // Testing the icon's middle sends it whole to one side of a progress split.
                if (!iconshows || atx + iconw / 2 < clip.left || atx + iconw / 2 > clip.right) return;
                const int32_t iy = top + (h - iconw) / 2;
                // "Colorise Images": a resting icon takes the scheme's accent;
                // a hot or disabled one keeps the colour of its state.
                const bool colourised = s.coloriseimages && linkenabled && !hot && !link.marked;
                drawicon(trect{atx, iy, atx + iconw - 1, iy + iconw - 1}, link.icon,
                         colourised ? contrasting(pi.accent, pi.barbackground) : colour, !linkenabled);
            };
            if (!link.iconafter) {
                drawlinkicon(x);
                // An icon before the text moves the text right by the icon and, when there is
                // text, a 4-unit gap.
                if (iconw > 0) x += iconw + (textw > 0 ? 4 * z : 0);
            }
            if (textw > 0) {
                const int32_t ty = top + (h - pi.lineheight) / 2;
                drawtext(clip, x, ty, font, pi.feather, text, colour);
                if (markedat >= 0 && markedat < static_cast<int32_t>(text.size())) {
                    // The Alt letter is underlined from the width of the text before it, at least
                    // one pixel wide, on the last text row but not below the link.
                    const int32_t ux = x + textwidth(font, text.substr(0, static_cast<size_t>(markedat)));
                    const int32_t uw = std::max(textwidth(font, text.substr(static_cast<size_t>(markedat), 1)), 1);
                    hline(std::max(ux, clip.left), std::min(ux + uw - 1, clip.right),
                          std::min(ty + pi.lineheight - 1, at.rect.bottom), colour);
                }
                x += textw + (iconw > 0 ? 4 * z : 0);
            }
            if (link.iconafter) drawlinkicon(x);
        };
        if (link.progressbar && linkenabled) {
            // Over the filled part the content takes the colour that reads
            // on the fill, over the rest the one that reads on the bar, so a
            // caption half covered by the progress stays legible throughout.
            const int32_t w = at.rect.right - at.rect.left + 1;
            // edge is the last filled pixel: left 10, width 80 and 25% give 10 + 20 - 1 = 29, so
            // 10..29 uses the fill colour and 30 onwards the bar colour.
            const int32_t edge = at.rect.left + static_cast<int32_t>(std::lround(w * link.progress / 100.0)) - 1;
            const uint32_t onbar = contrasting(textcol, pi.barbackground);
            const uint32_t onfill = contrasting(textcol, progressfill(pi));
            if (edge >= content.left) drawcontent(trect{content.left, content.top, edge, content.bottom}, onfill);
            if (edge < content.right) drawcontent(trect{edge + 1, content.top, content.right, content.bottom}, onbar);
        } else {
            drawcontent(content, textcol);
        }
        if (keyed && linkenabled) focusring(at.rect);
    }
    if (pi.borderwidth > 0) band(pi.local, pi.border, pi.rounded, pi.borderwidth, shade(pi.accent, -20));
}

// ---- input and shortcuts -------------------------------------------------------------

bool tbasictoolbar::hittable(int32_t index) const {
    const tlink& link = links[index];
    // A slot is hittable only when laid out, shown and holding a caption or icon; folded links are
    // not.
    return laid.places[index].laidout && link.shown && (!link.caption.empty() || link.icon != 0);
}

bool tbasictoolbar::selectable(int32_t index) const {
    // "More" is allowed beside the real links; slots between count and morelink are not.
    return index >= 0 && (index < count || index == morelink) && hittable(index) && links[index].enabled;
}

void tbasictoolbar::movekeylink(int32_t direction) {
    // The keys walk positions 0..count, the last one being "More".
    const int32_t positions = count + 1;
    auto linkof = [&](int32_t position) { return position == count ? morelink : position; };
    int32_t at = keyindex == morelink ? count : keyindex;
    // With no valid keyed link the walk starts just outside the row, so its first step lands on
    // the first or the last position.
    if (at < 0 || at >= positions) at = direction > 0 ? -1 : positions;
    for (int32_t step = 0; step < positions; ++step) {
        at += direction;
        if (at < 0) at = positions - 1;
        if (at >= positions) at = 0;
        // The walk wraps at both ends and stops at the first selectable link; after a full round
        // without one it stops anywhere.
        if (selectable(linkof(at))) break;
    }
    const int32_t i = linkof(std::clamp(at, 0, count));
    // Nothing changes when no link is selectable or the walk came back to the same link.
    if (!selectable(i) || i == keyindex) return;
    keyindex = i;
    hoverhelp = links[i].hint;
    requestpaint();
}

bool tbasictoolbar::tabstop() const {
    for (int32_t i = 0; i < count; ++i) {
        if (selectable(i)) return true;
    }
    return selectable(morelink);
}

void tbasictoolbar::focuschanged() {
    tbasicsystem* s = system();
    if (isfocus() && s != nullptr && s->tabbing()) {
        // Only focus reached by tabbing picks a link for the keys, the first selectable one when
        // the kept one no longer is.
        if (!selectable(keyindex)) {
            keyindex = -1;
            movekeylink(1);
        }
    }
    requestpaint();
}

void tbasictoolbar::resetpresses() {
    for (int32_t i = 0; i < count; ++i) links[i].press.reset(*this);
    links[morelink].press.reset(*this);
}

bool tbasictoolbar::input(const tinput& event) {
    tbasicsystem* s = system();
    if (s == nullptr) return false;
    bool claimed = false;
    if (event.iskey()) {
        // Keys act only with focus on an enabled bar and without Ctrl or Alt, which go to
        // shortcut.
        if (isfocus() && tbasiccontrol::enabled() && (event.key & (keycode::ctrlbit | keycode::altbit)) == 0) {
            const int32_t key = event.keyonly();
            if (key == keycode::left || key == keycode::right) {
                movekeylink(key == keycode::left ? -1 : 1);
                claimed = true;
            } else if (tpress::keyclick(*this, event) && selectable(keyindex)) {
                runlink(keyindex);
                claimed = true;
            }
        }
    } else if (event.kind != tinputkind::wheel) {
        int32_t ran = -1;
        // Every slot up to "More" is updated; unused, unhittable or disabled ones lose any press.
        // Only the first link whose press completed without a drag runs.
        for (int32_t i = 0; i <= morelink; ++i) {
            tlink& link = links[i];
            if ((i >= count && i != morelink) || !hittable(i) || !link.enabled) {
                link.press.reset(*this);
                continue;
            }
            if (link.press.update(*this, event, laid.places[i].rect) && !event.dragstarted && ran < 0) ran = i;
        }
        // Hover help follows the pointer only when it moves without the left button held.
        if (!event.leftheld() && event.kind != tinputkind::press) {
            const int32_t hover = hoverlink();
            hoverhelp = hover >= 0 ? links[hover].hint : std::string();
        }
        if (ran >= 0) {
            // The command may free the bar; only touch it while it lives.
            const tcontrolguard guard(*this);
            keyindex = ran;
            runlink(ran);
            if (!guard.alive()) return false;
            resetpresses();
            requestpaint();
        }
    }
    // The input hook hears every event, claimed or not.
    callhook(*this, oninput, *s, event);
    return claimed;
}

bool tbasictoolbar::modalallows() const {
    tbasicsystem* s = system();
    if (s == nullptr) return false;
    // The topmost visible modal window decides: the bar acts only inside it; with no modal window
    // it always acts.
    for (int32_t p = s->stackcount() - 1; p >= 0; --p) {
        const tbasiccontrol* w = s->controlat(s->stackentry(p));
        if (w == nullptr || !w->visible() || w->layer() != layermodal) continue;
        return windowof() == w;
    }
    return true;
}

bool tbasictoolbar::shortcut(int32_t code) {
    // Only Alt without Ctrl and a letter A..Z counts.
    if ((code & keycode::altbit) == 0 || (code & keycode::ctrlbit) != 0) return false;
    const int32_t key = keyof(code);
    if (key < keycode::altletter + 'A' || key > keycode::altletter + 'Z') return false;
    if (!isdisplayed() || !tbasiccontrol::enabled() || !modalallows()) return false;
    const char letter = static_cast<char>(key - keycode::altletter);
    for (int32_t i = 0; i < count; ++i) {
        // A folded link needs no room for its shortcut.
        const bool folded = laid.places[i].folded && links[i].shown && links[i].enabled;
        if (!selectable(i) && !folded) continue;
        int32_t markedat = -1;
        const std::string text = stripmarks(links[i].caption, markedat);
        // The marked letter is compared in upper case; the first matching link runs.
        if (markedat < 0 || std::toupper(static_cast<unsigned char>(text[static_cast<size_t>(markedat)])) != letter) continue;
        runlink(i);
        return true;
    }
    return false;
}

// ---- running links and switching pages -----------------------------------------------

void tbasictoolbar::report() {
    tbasicsystem* s = system();
    if (s == nullptr) return;
    s->beginbusy();
    // The second hook hears of the command only while the first one left
    // the bar alive.
    if (callhook(*this, oncommand, *this)) callhook(*this, oncommandex, *this, "", resultvalue, resultcommand, resultcode);
    s->endbusy();
}

void tbasictoolbar::runlink(int32_t index) {
    tbasicsystem* s = system();
    // "More" opens its menu even though it lies outside 0..count-1.
    if (index == morelink && s != nullptr && tbasiccontrol::enabled()) {
        openmore();
        return;
    }
    if (s == nullptr || !tbasiccontrol::enabled() || index < 0 || index >= count) return;
    const tlink& link = links[index];
    if (!link.enabled || !link.shown) return;
    // The results are set before the command runs, so the hooks read this link's code and command.
    lastrun = index;
    tableran = false;
    resultcode = link.code;
    resultcommand = link.command;
    resultvalue = unsetvalue;
    // The command is copied, as running it may change the links.
    const std::string command = link.command;
    const std::string key = lowercase(command);
    bool reported = false;
    // A popup this link opens hangs below the link rather than over it, or
    // below "More" while the link is folded there.
    const tbasicsystem::tpartanchor outer = s->partanchor;
    const tplace& own = laid.places[index];
    const tplace& place = own.folded && laid.places[morelink].laidout ? laid.places[morelink] : own;
    if (!place.rect.isempty() && place.laidout) {
        const trect b = bounds();
        s->partanchor = {trect{b.left + place.rect.left, b.top + place.rect.top, b.left + place.rect.right,
                               b.top + place.rect.bottom},
                         s->modaldepth()};
    }
    // "page:plus~2" switches the pages to "plus~2", keeping the name's case.
    if (startswith(key, "page:")) {
        switchpage(command.substr(5));
    } else if (startswith(key, "dlg:")) {
        // Only the topmost visible modal window is closed, taking the link's code and the command
        // after "dlg:".
        for (int32_t p = s->stackcount() - 1; p >= 0; --p) {
            tbasiccontrol* w = s->controlat(s->stackentry(p));
            if (w == nullptr || !w->visible() || w->layer() != layermodal) continue;
            w->resultcode = link.code;
            w->resultcommand = command.substr(4);
            w->setvisible(false);
            break;
        }
    } else if (key == "sys:ontop") {
        std::string message;
        ontopcommand(*s).run("", message);
        // Due at once, so the next timer step shows the new state of the link.
        nextsystem = msclock();
    } else if (key == "sys:max") {
        s->togglemaximise(!s->ismaximised());
        nextsystem = msclock();
    } else if (startswith(key, "sys:")) {
        // The splash, the about panel and the built-in help are the
        // system's own; the options window and the other system panels are
        // the program's, and the system passes those on.
        s->systemcommand(key);
    } else if (commandtable != nullptr) {
        // Run here rather than in a function of its own: this is the whole
        // way from the click to the command.
        const tcontrolguard guard(*this);
        bool found = false;
        // Busy as while a reported command runs: a job's modal steps see
        // the same state whichever way the click reached it.
        s->beginbusy();
        // The table catches the command's own failures; what is left came
        // out of its result hook, and is reported as the bar's hook.
        runreported([&] { commandtable->runreported(command, found); },
                    [&guard](const char* failure) { reporthookfailure(guard, failure); });
        s->endbusy();
        if (!guard.alive()) {
            s->partanchor = outer;
            return;
        }
        // tableran tells the hooks whether the table knew the command.
        tableran = found;
        reported = true;
    } else {
        reported = true;
    }
    // Page, dialog and system commands reach the hooks only with alwaysnotify set.
    if (reported || alwaysnotify) report();
    s->partanchor = outer;
}

void tbasictoolbar::openmore() {
    tbasicsystem* s = system();
    const tplace& more = laid.places[morelink];
    if (s == nullptr || !more.laidout) return;
    tstr8 menu;
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        const tlink& link = links[i];
        // Only folded links go into the menu; one with no caption is named from its hint.
        if (!laid.places[i].folded) continue;
        std::string caption = showncaption(i);
        if (caption.empty()) caption = hintname(link.hint);
        // The item's code is the link's index plus one: code 0 is no choice.
        any |= additem(menu, link.marked || link.down ? tickicon : link.icon, caption, link.enabled, menunoshortcut,
                       i + 1, link.command, link.hint);
    }
    // No menu shows when nothing was added.
    if (!any) return;
    const tbasicsystem::tpartanchor outer = s->partanchor;
    const trect b = bounds();
    s->partanchor = {trect{b.left + more.rect.left, b.top + more.rect.top, b.left + more.rect.right,
                           b.top + more.rect.bottom},
                     s->modaldepth()};
    const tcontrolguard guard(*this);
    tmenuchoice choice;
    const bool chosen = showpopupmenu(*s, menu, tpopupoptions{}, nullptr, choice);
    s->partanchor = outer;
    // The menu ran a modal loop in which the bar may have gone.
    if (!guard.alive()) return;
    // The code is checked against count again, as the links may have changed while the menu ran.
    if (chosen && choice.code >= 1 && choice.code <= count) runlink(choice.code - 1);
}

void tbasictoolbar::switchpage(const std::string& name) {
    tbasicsystem* s = system();
    if (s == nullptr) return;
    const std::string key = lowercase(name);
    std::vector<tbasiccontrol*> switched;
    for (tbasiccontrol* c = parent(); c != nullptr; c = c->parent()) {
        // Unlike markpanel, every ancestor with pages that is not already on the page is switched.
        if (!c->haspages() || lowercase(c->currentpage()) == key) continue;
        c->setpage(name);
        switched.push_back(c);
    }
    // A panel page is switched in every page holder that owns a "plus~" page, each holder once.
    if (startswith(key, "plus~")) {
        for (int32_t i = 0; i < s->controlcount(); ++i) {
            const tbasiccontrol* c = s->controlat(i);
            if (c == nullptr || !startswith(c->pagename, "plus~")) continue;
            tbasiccontrol* holder = c->parent();
            if (holder == nullptr || !holder->haspages()) continue;
            if (std::find(switched.begin(), switched.end(), holder) != switched.end()) continue;
            if (lowercase(holder->currentpage()) != key) holder->setpage(name);
            switched.push_back(holder);
        }
    }
    if (!switched.empty()) linkschanged();
}

// ---- timer step: flashing, countdowns, page and system links, signatures ------------

bool tbasictoolbar::countdowns() {
    const int64_t now = msclock();
    // Countdowns tick once per second; false means the bar was freed.
    if (now < nextcountdown) return true;
    nextcountdown = now + 1000;
    // A disabled or modal-blocked bar pauses its countdowns, but the second still passes.
    if (!tbasiccontrol::enabled() || !modalallows()) return true;
    const tcontrolguard guard(*this);
    for (int32_t i = 0; i < count; ++i) {
        tlink& link = links[i];
        if (!link.enabled || !link.shown || link.countdown <= 0) continue;
        // The shown seconds change the text width, so the layout cannot be reused.
        laidforcontainer = false;
        // A countdown of 3 runs its link on the third tick.
        if (--link.countdown == 0) {
            runlink(i);
            // The command's hook may have freed the bar.
            if (!guard.alive()) return false;
        }
    }
    return true;
}

void tbasictoolbar::pagelinks() {
    const tbasiccontrol* holder = parent();
    while (holder != nullptr && !holder->haspages()) holder = holder->parent();
    if (holder == nullptr) return;
    const std::string page = lowercase(holder->currentpage());
    for (int32_t i = 0; i < count; ++i) {
        // A page link shows down while the nearest page holder shows its page, compared without
        // case.
        if (startswith(links[i].command, "page:")) links[i].down = lowercase(links[i].command.substr(5)) == page;
    }
}

void tbasictoolbar::systemlinks() {
    tbasicsystem* s = system();
    const int32_t ontop = find("sys:ontop");
    if (ontop >= 0) {
        // The on-top link is marked and flashes while the stored "ontop" flag is set.
        const bool on = sysvars()->getbdef("ontop", false);
        links[ontop].marked = on;
        links[ontop].flashing = on;
    }
    const int32_t max = find("sys:max");
    if (max >= 0 && s != nullptr) links[max].down = s->ismaximised();
}

std::string tbasictoolbar::linksignature(const tlink& link) const {
    std::string sig;
    // Progress is left out, as setprogress repaints by itself; caption and hint lengths keep the
    // "_" joins unambiguous.
    for (const int32_t v : {static_cast<int32_t>(link.kind), link.width, 1, int32_t{link.marked}, int32_t{link.enabled},
                            int32_t{link.shown}, int32_t{link.flashing}, int32_t{link.down}, int32_t{link.boxed},
                            int32_t{link.iconafter}, link.icon, static_cast<int32_t>(link.caption.size())}) {
        sig += std::to_string(v) + "_";
    }
    sig += link.caption + "_" + std::to_string(link.countdown) + "_" + std::to_string(link.hint.size()) + "_" + link.hint;
    return sig;
}

std::string tbasictoolbar::barsignature() const {
    const tguisettings& s = guisettings();
    std::string sig;
    // The rows and fold point of the last layout are included, so a layout that changed them is
    // followed by another one.
    for (const int32_t v : {int32_t{s.touch}, int32_t{centredseparators}, int32_t{boxedall}, int32_t{s.round},
                            int32_t{tbasiccontrol::enabled()}, int32_t{standardcolours}, borderwidth(),
                            colourset().fontheight, iconsizeunits, extraunits, laid.rows, gapunits, topunits,
                            insetunits, static_cast<int32_t>(titlekind), int32_t{titlelarge}, zoom(), foldpercent,
                            laid.foldcut}) {
        sig += std::to_string(v) + "_";
    }
    return sig + titletext;
}

void tbasictoolbar::timerwork() {
    // What changed since the container's last ask is only found below, so
    // no layout is reused across a timer step.
    laidforcontainer = false;
    bool relay = false;
    bool repaint = false;
    const bool phase = tbasicsystem::blinkphase();
    if (phase != seenblink) {
        seenblink = phase;
        bool anyflashing = false;
        // Only a flashing link that can be hit makes the bar blink; the repaint comes only when
        // the blink state flips.
        for (int32_t i = 0; i < count && !anyflashing; ++i) anyflashing = links[i].flashing && hittable(i);
        const bool now = anyflashing && phase;
        if (now != blink) {
            blink = now;
            repaint = true;
        }
    }
    const int64_t now = msclock();
    if (now >= nextsystem) {
        // The system links are read every 500 ms.
        nextsystem = now + 500;
        systemlinks();
    }
    if (now >= nextcheck || forcecheck) {
        nextcheck = now + 250;
        forcecheck = false;
        // The countdowns come first: a run that freed the bar ends the step before any field is
        // read.
        if (!countdowns()) return;
        pagelinks();
        // Every slot is checked, "More" and unused ones included.
        for (int32_t i = 0; i < maxlinks; ++i) {
            std::string sig = linksignature(links[i]);
            if (sig != links[i].signature) {
                links[i].signature = std::move(sig);
                relay = true;
            }
        }
        std::string sig = barsignature();
        if (sig != barsig) {
            barsig = std::move(sig);
            relay = true;
        }
    }
    if (relay) ++timerlayouts;
    if (relay || repaint) ++timerpaints;
    // A change of any signature asks for layout and paint, a blink change for paint only.
    requestupdate(relay, relay || repaint, width());
}

// ---- links of a command table ------------------------------------------------------------

int32_t tbasictoolbar::addcommand(const tcommand& command) {
    // A command link has code 0 and gets the command's state at once.
    const int32_t index = addfull(command.currentcaption(), command.icon, command.hint, command.name, 0);
    if (index >= 0) showcommand(command);
    return index;
}

void tbasictoolbar::showcommand(const tcommand& command) {
    bool changed = false;
    const bool on = command.checked();
    std::string argument;
    for (int32_t i = 0; i < count; ++i) {
        tlink& link = links[i];
        // Every link whose command this command answers is updated, not just the first.
        if (link.command.empty() || !command.answers(link.command, argument)) continue;
        link.enabled = command.enabled();
        link.shown = command.shown();
        link.caption = command.currentcaption();
        // Only a toggle marks its links, and flashes them when it blinks while on.
        if (command.istoggle()) {
            link.marked = on;
            link.flashing = on && command.blinkswhenon;
        }
        // The timer's look would find the same change later; the signature
        // taken now spares it a second layout.
        std::string sig = linksignature(link);
        if (sig == link.signature) continue;
        link.signature = std::move(sig);
        changed = true;
    }
    // The update is asked for only when a link's signature changed.
    if (changed) requestupdate(true, true, width());
}
