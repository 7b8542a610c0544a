// Section index:
//   the guide's markup
//   creation and destruction
//   topics
//   menu and commands
//   timer work
//   showing and hiding
#include "fenncore/windows/tmainhelp.h"

#include "fenncore/controls/dialogs/dialogs.h"
#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/text/tbasickel.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/directive.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/files/tvars8.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/systemsettings.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/windows/tbasicprg2.h"

#include <algorithm>

// ---- the guide's markup -----------------------------------------------------------

namespace {

// Strips blanks from both ends: spaces and tabs at the front, and spaces, tabs and carriage
// returns at the back, so "  a b\r" becomes "a b" while inner blanks stay.
std::string_view trimmed(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
}

// The heading level of a line ("## Title" is 2), 0 for none.
int32_t headinglevel(std::string_view line, std::string_view& title) {
    // Counts the leading '#' characters. A heading needs one to five of them, then a blank, then
    // at least one more character. So "###### x" and "##" give 0 and are read as text. The title
    // is trimmed and is only written when the result is above 0.
    size_t hashes = 0;
    while (hashes < line.size() && line[hashes] == '#') ++hashes;
    if (hashes == 0 || hashes > 5 || hashes >= line.size() || line[hashes] != ' ') return 0;
    title = trimmed(line.substr(hashes + 1));
    return static_cast<int32_t>(hashes);
}

// "1. Step" starts a numbered item, which keeps its number.
bool numbered(std::string_view line) {
    // The digits must be followed by ". " with something after it: "12. Step" is numbered, but
    // "12." and "1.5" are not.
    size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    return digits > 0 && digits + 1 < line.size() && line[digits] == '.' && line[digits + 1] == ' ';
}

} // namespace

// Builds the lines and their styles side by side. Every push to lines is paired with one push to
// doc.styles, so style i always belongs to line i of the joined text.
thelpdocument parsehelp(std::string_view source) {
    thelpdocument doc;
    std::vector<std::string> lines;
    std::string paragraph;
    bool open = false;   // a paragraph or list item takes continuation lines
    bool item = false;   // the open one is a list item
    // Flushes the paragraph or list item being collected as one body line. When nothing is open it
    // adds nothing, so a heading right after a blank line adds no empty line.
    const auto close = [&] {
        if (open) {
            lines.push_back(paragraph);
            doc.styles.push_back(0);
        }
        paragraph.clear();
        open = false;
    };
    // Adds an empty separator line only after a non-empty one. A run of blank lines therefore
    // collapses to one, and the document never starts with a blank line.
    const auto blank = [&] {
        if (!lines.empty() && !lines.back().empty()) {
            lines.emplace_back();
            doc.styles.push_back(0);
        }
    };
    size_t at = 0;
    // The loop always ends at the break below. The `<=` lets it read the text after the last
    // newline, so a source ending in '\n' yields one final empty line, which the trailing-blank
    // trim removes.
    while (at <= source.size()) {
        size_t end = source.find('\n', at);
        if (end == std::string_view::npos) end = source.size();
        const std::string_view raw = source.substr(at, end - at);
        at = end + 1;
        // Lines are sorted by their trimmed form, but the untrimmed raw line is kept because list
        // items take a continuation line only when it is indented.
        const std::string_view line = trimmed(raw);
        std::string_view title;
        if (line.empty()) {
            close();
            blank();
        } else if (const int32_t level = headinglevel(line, title); level > 0) {
            close();
            lines.emplace_back(title);
            doc.styles.push_back(static_cast<uint8_t>(level));
        } else if (line.size() >= 2 && line[0] == '-' && line[1] == ' ') {
            close();
            // The "- " marker is replaced by a bullet prefix followed by the item's trimmed text.
            paragraph = "\xE2\x80\xA2 ";
            paragraph += trimmed(line.substr(2));
            open = item = true;
        } else if (numbered(line)) {
            close();
            paragraph = std::string(line);
            open = item = true;
        } else if (open && (!item || raw.front() == ' ' || raw.front() == '\t')) {
            // A plain paragraph takes every following line; a list item
            // only its indented ones.
            paragraph += ' ';
            // Continuation lines are joined with a single space, so "Some text" followed by "more"
            // becomes "Some text more". The viewer rewraps the result at its own width.
            paragraph += line;
        } else {
            // A line that continues nothing starts a new plain paragraph; an unindented line after
            // a list item also ends that item here.
            close();
            paragraph = std::string(line);
            open = true;
            item = false;
        }
        // Stops after the line that reached the end of the source, since `at` would otherwise step
        // past it.
        if (end == source.size()) break;
    }
    close();
    // Drops trailing blank lines together with their styles, keeping the two vectors the same
    // length.
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
        doc.styles.pop_back();
    }
    // Lines are joined with '\n', so line i of the text lines up with style i, which the viewer
    // uses to style headings.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) doc.text += '\n';
        doc.text += lines[i];
    }
    return doc;
}

namespace {

// A function-local static shared by every help panel. It must be set before a panel is built,
// because the constructor parses it only once.
std::string& guidesource() {
    static std::string source;
    return source;
}

// The viewer of the help: a read-only text viewer that the panel stretches
// down to its bottom.
class thelpviewer : public tbasickel {
public:
    using tbasickel::tbasickel;
    int32_t heightfor(int32_t) const override { return 1; }
};

constexpr uint32_t white = 0x00FFFFFF;
constexpr uint32_t black = 0x00000000;

} // namespace

// Panels built earlier keep the text they parsed at construction; only panels made after this call
// show the new markup.
void tmainhelp::setdocument(std::string source) { guidesource() = std::move(source); }

const std::string& tmainhelp::document() { return guidesource(); }

// ---- creation and destruction --------------------------------------------------------

tmainhelp::tmainhelp(tbasiccontrol* owner) : tbasicscroll(owner, true, false) {
    // If the base scroll control failed, nothing is built and both the toolbar and the viewer stay
    // null.
    if (failed()) return;
    isbuilding = true;
    // Starting the timer at the current clock lets the first timerwork call check the settings at
    // once.
    nexttimer = msclock();
    fill = true;
    fullwidth = true;
    setmargin(0);
    setscrollingoff(true);
    help = "Built-in Help";
    try {
        toolbar = toptoolbar();
        if (toolbar != nullptr) {
            toolbar->addlink("Help Topics", iconbook20, "Show Help Topics list", "topics");
            // The topics link stays hidden until buildtopics finds at least one heading.
            toolbar->setshown("topics", false);
            toolbar->addlink("Menu", iconmenu20, "Show menu", "menu");
            toolbar->addlink("B/W", iconbw20, "Switch between program colors and high-contrast black and white", "bw");
            toolbar->addlink("", iconless20, "Decrease text size", "smaller");
            toolbar->addlink("", iconmore20, "Increase text size", "larger");
            toolbar->addlink("Hide", iconhide20, "Hide Built-in Help", "closehelp");
        }

        // If the viewer fails it is deleted and textviewer stays null; every method that uses it
        // checks for null first.
        auto* made = new thelpviewer(static_cast<tbasiccontrol*>(this));
        if (made->failed()) {
            delete made;
        } else {
            textviewer = made;
            made->fill = true;
            made->fullwidth = true;
            made->help = "Corvane Help";
            made->setcaption("Corvane Help");
            made->setfontmode(2, 1);
            made->setundo(false);
            made->enhancedcopyitems = false;
            made->setwrapstyle(twrapstyle::words);
            made->seteditlevel(1);
            // The content is set before the line styles so that each style index refers to an
            // existing line.
            const thelpdocument doc = parsehelp(document());
            tstr8 text;
            text.settext(doc.text);
            made->setcontent(&text);
            made->setlinestyles(doc.styles);
            made->takefocus();
        }
        // Must run after the content and styles are set, because topics are read from the viewer's
        // styled lines.
        buildtopics();
        if (toolbar != nullptr) {
            // Toolbar presses go through linkcommand, which opens the menu or the topics popup and
            // passes every other link name to menuchosen.
            toolbar->oncommand = [this](tbasictoolbar& bar) { linkcommand(bar.resultcommand); };
        }
        // shownbw starts at -1, so this first call always applies the stored high-contrast state.
        followsettings();
    } catch (...) {
        // A help panel that failed to build shows what it has.
    }
    // Cleared even when an exception ended the build early.
    isbuilding = false;
}

tmainhelp::~tmainhelp() {
    // The callback captures this, so it is cleared before the panel goes away and the toolbar can
    // never call into a destroyed panel.
    if (toolbar != nullptr) toolbar->oncommand = nullptr;
}

int32_t tmainhelp::heightfor(int32_t) const { return 1; }

// ---- topics ---------------------------------------------------------------------------

void tmainhelp::buildtopics() {
    // Every line with a style above 0 (a heading) becomes a topic "position|title". The position
    // is the line's first character offset plus one, so a heading starting at offset 40 is stored
    // as "41|Title".
    topiclist.clear();
    if (textviewer != nullptr) {
        const ttextdoc& doc = textviewer->document();
        for (int32_t line = 0; line < doc.linecount(); ++line) {
            if (textviewer->linestyle(line) <= 0) continue;
            const std::string& text = doc.line(line);
            std::string title;
            title.reserve(text.size());
            // Tabs and other control characters show as blanks.
            for (const char c : text) title += static_cast<unsigned char>(c) < 32 ? ' ' : c;
            const int64_t position = doc.tooffset(ttextpos{line, 0}) + 1;
            topiclist.push_back(std::to_string(position) + "|" + title);
        }
    }
    // The topics link is shown only while there is at least one topic.
    if (toolbar != nullptr) toolbar->setshown("topics", !topiclist.empty());
}

void tmainhelp::topicmenu(tstr8& menu) const {
    beginmenu(menu);
    // Reads the number before '|'; a topic whose number cannot be read falls back to 1, the start
    // of the text.
    const auto positionof = [](const std::string& topic) {
        const size_t bar = topic.find('|');
        try {
            return std::stoi(topic.substr(0, bar));
        } catch (...) {
            return 1;
        }
    };
    // When the guide does not begin with a heading, a "Start of Help" item is added. Its value is
    // 1 + topicvalue (101), which showtopic turns back into position 1.
    if (!topiclist.empty() && positionof(topiclist.front()) != 1) {
        additemvalue(menu, iconup20, 1 + topicvalue, true, menunoshortcut, 100, "Start of Help",
                     "Scroll to beginning of help", "help.topic");
    }
    for (const std::string& topic : topiclist) {
        const size_t bar = topic.find('|');
        const std::string title = bar == std::string::npos ? std::string() : topic.substr(bar + 1);
        // Topics with no '|' or an empty title get no menu item.
        if (title.empty()) continue;
        additemvalue(menu, iconhelpdoc20, positionof(topic) + topicvalue, true, menunoshortcut, 100, title,
                     "Select help topic to view", "help.topic");
    }
}

void tmainhelp::showtopic(int32_t position) {
    if (textviewer == nullptr) return;
    ttextdoc& doc = textviewer->document();
    // The position is clamped to at least 1 and made zero-based. The cursor goes to the start of
    // that line, and the vertical scroll is set to that row times the row height so the line sits
    // at the top.
    const ttextpos at = doc.fromoffset(std::max(position, 1) - 1);
    const ttextpos start{at.line, 0};
    doc.setcursor(start, false);
    textviewer->setvpos(doc.rowof(start) * doc.rowheight());
    textviewer->takefocus();
}

void tmainhelp::showtopics() {
    tbasicsystem* s = system();
    // With no system or no topics there is nothing to pop up.
    if (s == nullptr || topiclist.empty()) return;
    tstr8 menu;
    topicmenu(menu);
    finishmenu(menu);
    tpopupoptions options;
    options.help = "Select a help topic to view";
    tmenuchoice choice;
    // Item values carry position + topicvalue, so a chosen value of 141 scrolls to position 41.
    if (showlist(*s, menu, "help.viewer", toolbar, "Help Topics", options, choice) && choice.command == "help.topic") {
        showtopic(choice.value - topicvalue);
    }
}

// ---- menu and commands -------------------------------------------------------------------

void tmainhelp::buildmenu(const std::string& name, tstr8& menu, std::string& title, int32_t& iconalign) {
    // Only the panel menu named "menu" is built here; other names leave the menu untouched.
    if (name != "menu") return;
    title = "mainhelp.1";
    const tvars8& store = *sysvars();
    const int32_t none = menunoshortcut;
    addheading(menu, 0, "Edit Options", "");
    if (textviewer != nullptr) {
        // The viewer's own items without its "Edit" heading, which the
        // heading above replaces.
        tstr8 own;
        std::string owntitle;
        // The viewer builds into a copy of the alignment, so its build cannot change the caller's
        // value.
        int32_t ownalign = iconalign;
        beginmenu(own);
        textviewer->buildmenu("kel.1", own, owntitle, ownalign);
        finishmenu(own);
        tmenuitem item;
        for (int32_t i = 0; i < menucount(own); ++i) {
            // Skips items that cannot be read, and the viewer's opening heading, so its items fall
            // under "Edit Options".
            if (!menuitem(own, i, item) || (i == 0 && item.heading)) continue;
            addmenuitem(menu, item);
        }
    }
    addheading(menu, 0, "Settings", "");
    additem(menu, iconmore20, "Increase Text Size", true, none, 100, "larger", "Increase text size");
    additem(menu, iconless20, "Decrease Text Size", true, none, 100, "smaller", "Decrease text size");
    additem(menu, store.getbdef("help.bw", false) ? 61 : 62, "High-Contrast Black and White", true, none, 100,
            "toggle.helpbw", "Ticked: Show help in high-contrast black and white");
    // The tick mirrors the stored "help.max" flag each time the menu is built.
    const ticon fullheight = store.getbdef("help.max", false) ? icontick20 : iconuntick20;
    additem(menu, fullheight, "Full Height Help", true, none, 100, "helpmax.toggle", "Toggle full height help display");
    additem(menu, iconhide20, "Hide Help", true, none, 100, "closehelp", "Hide Built-in Help");
}

bool tmainhelp::menuchosen(const std::string&, int32_t value, const std::string& chosen, int32_t) {
    try {
        // Topic items carry their position plus topicvalue in their value.
        if (chosen == "help.topic") {
            showtopic(value - topicvalue);
            return true;
        }
        return command(chosen);
    } catch (...) {
        // A command that failed was still this panel's to run.
        return true;
    }
}

bool tmainhelp::command(const std::string& name) {
    tvars8& store = *sysvars();
    if (name == "help") {
        directive("showhelp", tbasicsystem::productname, true);
    } else if (name.rfind("kel.", 0) == 0) {
        if (textviewer != nullptr) textviewer->menuchosen("kel.1", 0, name, 0);
    } else if (name == "closehelp") {
        showbuiltinhelp(false);
    } else if (name == "smaller" || name == "larger") {
        // Changes the viewer's text step by one in either direction.
        if (textviewer != nullptr) textviewer->settextstep(textviewer->textstep() + (name == "larger" ? 1 : -1));
    } else if (name == "toggle.helpbw") {
        store.setb("help.bw", !store.getbdef("help.bw", false));
        markforapply();
        // Applies the new colours at once rather than waiting for the next timer check.
        followsettings();
    } else if (name == "helpmax.toggle") {
        store.setb("help.max", !store.getbdef("help.max", false));
        markforapply();
        // Shows the help again in its current shown state, so the side panel is laid out with the
        // new full-height flag.
        showbuiltinhelp(store.getbdef("help.show", false));
    } else {
        return false;
    }
    return true;
}

void tmainhelp::linkcommand(const std::string& name) {
    if (name == "menu") {
        showmenunamed("menu");
    } else if (name == "topics") {
        showtopics();
    } else {
        // The "bw" link maps to the high-contrast toggle; every other link name, such as
        // "closehelp", "smaller" or "larger", is sent as a command as it is.
        menuchosen("", 0, name == "bw" ? "toggle.helpbw" : name, 0);
    }
}

// ---- timer work ------------------------------------------------------------------------

void tmainhelp::followsettings() {
    const bool bw = sysvars()->getbdef("help.bw", false);
    // shownbw holds the last state applied (-1 before any), so colours are only reset when
    // "help.bw" actually changes.
    if (static_cast<int32_t>(bw) == shownbw) return;
    shownbw = bw ? 1 : 0;
    if (textviewer != nullptr) {
        // High contrast is the document's own black on white; otherwise
        // the page follows the colour scheme.
        textviewer->backcolour = bw ? white : static_cast<uint32_t>(unsetvalue);
        textviewer->textcolour = bw ? black : static_cast<uint32_t>(unsetvalue);
        textviewer->headingcolour = bw ? black : static_cast<uint32_t>(unsetvalue);
        textviewer->setshadedpage(false);
        textviewer->requestpaint();
    }
    if (toolbar != nullptr) {
        toolbar->setmarked("bw", bw);
        // The B/W link is marked and flashes for as long as high contrast is on.
        toolbar->setflashing("bw", bw);
    }
}

// After the base work, the high-contrast setting is rechecked at most once every timerms (200 ms),
// so a change made elsewhere shows within that time.
void tmainhelp::timerwork() {
    tbasicscroll::timerwork();
    const int64_t now = msclock();
    if (now < nexttimer) return;
    // The next check is counted from now, not from the old due time, so missed ticks never pile
    // up.
    nexttimer = now + timerms;
    try {
        followsettings();
    } catch (...) {
    }
}

// ---- showing and hiding ------------------------------------------------------------------

void showbuiltinhelp(bool flag) {
    tbasicprg2* program = currentwindowprogram();
    tbasicscroll* root = program != nullptr ? program->rootcontainer() : nullptr;
    tbasicsystem* s = program != nullptr ? program->system() : nullptr;
    // Without a program, root container or system, nothing is shown, hidden or stored.
    if (root == nullptr || s == nullptr) return;
    tvars8& store = *sysvars();
    const bool full = store.getbdef("help.max", false);
    if (flag) {
        // Without a help panel the side panel would stand empty.
        root->setsidepanel(-50, 390, root->builtinhelp() != nullptr, full, 2);
    } else if (root->haspart(tscrollpart::sidepanel)) {
        // Keys must not go on to a hidden viewer.
        tbasiccontrol* side = root->sidepanel();
        // Walks up from the focused control. If any ancestor is the side panel, focus moves to the
        // root before the panel is hidden.
        for (const tbasiccontrol* c = s->focuscontrol(); c != nullptr; c = c->parent()) {
            if (c == side) {
                s->focusto(root);
                break;
            }
        }
        root->setsidepanel(-50, 390, false, full, 2);
    }
    // The shown state is stored only when it differs and the system has started, so calls made
    // during startup leave "help.show" as it is.
    if (flag != store.getbdef("help.show", false) && s->started()) {
        store.setb("help.show", flag);
        markforapply();
    }
}
