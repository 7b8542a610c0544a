// Section index:
//   what the window remembers and holds while open
//   the frame-size hint
//   the pages: color, frame, font, settings, misc
//   storing a changed control
//   the timer hook
//   opening and closing
#include "fenncore/windows/toptionswindow.h"

#include "fenncore/controls/dialogs/dialogs.h"
#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/settings/schemeactions.h"
#include "fenncore/controls/settings/tbasiccolors.h"
#include "fenncore/controls/bars/tbasiccols.h"
#include "fenncore/controls/settings/tbasicint.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/bars/tbasicscroll.h"
#include "fenncore/controls/settings/tbasicsel.h"
#include "fenncore/controls/settings/tbasicset.h"
#include "fenncore/controls/settings/tbasictick.h"
#include "fenncore/controls/bars/tbasictitle.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/controls/dialogs/tdialogwindow.h"
#include "fenncore/controls/text/tlinetext.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/files/strint.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/colourschemes.h"
#include "fenncore/system/framestyles.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/pointerscheme.h"
#include "fenncore/system/systemsettings.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/windows/pointerprompt.h"

#include <algorithm>
#include <array>

// ---- what the window remembers and holds while open ------------------------------

namespace {

// A single instance lives for the program's lifetime. page and schemescroll carry over between
// openings, while parts and schemecolumns point at controls of the open window and are reset when
// it closes.
struct toptionsstate {
    bool open = false;
    std::string page = "color";
    int32_t schemescroll = 0;
    toptionsparts parts;
    // Due times of the two timer checks; showoptions zeroes them so the first tick runs both.
    int64_t nexteditorcheck = 0;
    int64_t nextlinkcheck = 0;
    tbasiccols* schemecolumns = nullptr;
    // Compared against settingsgeneration() by the timer; a difference means the settings changed
    // since the last sizing.
    int64_t sizedgeneration = -1;   // the settings the window was sized for
};

toptionsstate& state() {
    static toptionsstate s;
    return s;
}

} // namespace

const toptionsparts& optionsparts() { return state().parts; }

bool optionsopen() { return state().open; }

// Returns a copy, so the caller's string is unaffected by later calls to rememberoptions.
std::string optionspage() { return state().page; }

int32_t optionsschemescroll() { return state().schemescroll; }

void rememberoptions(const std::string& page, int32_t schemescroll) {
    // An empty page name falls back to the colour page, and a negative scroll is stored as 0.
    state().page = page.empty() ? std::string("color") : page;
    state().schemescroll = std::max(schemescroll, 0);
}

// ---- the frame-size hint ----------------------------------------------------------

std::string framesizehint() {
    // The hint appears only when a recommended size exists and the current frame size is below it.
    // For example, with best 20 and frame size 10 the result is "  (Best viewed at 20+)";
    // otherwise it is empty.
    const int32_t best = recommendedframesize();
    if (best > 0 && guisettings().framesize < best) return "  (Best viewed at " + std::to_string(best) + "+)";
    return {};
}

namespace {

// Both frame-size sliders show the hint, one on the frame page and one on the settings page; a
// slot stays null when its page was not built.
void refreshhint() {
    const std::string hint = framesizehint();
    for (tbasicint* slider : state().parts.framesizes) {
        if (slider != nullptr) slider->setsuffix(hint);
    }
}

// ---- the pages: color, frame, font, settings, misc --------------------------------

struct tchoice {
    // caption is shown on the item, value is what the item carries, and help is its help text.
    const char* caption;
    const char* value;
    const char* help;
};

// Each value string equals the item's index, which is what storechoice stores for this choice.
constexpr tchoice zoomitems[] = {
    {"Automatic", "0",
     "Selected: Automatically match program size to monitor resolution | 100% for 1920x1080 \"2K\" monitor, 200% "
     "for 3840x2160 \"4K\" monitor and 400% for 7680x4320 \"8K\" monitor"},
    {"100%", "1", "Selected: Do not zoom program - use original size - 100%"},
    {"200%", "2", "Selected: Zoom program to 2x normal size - 200%"},
    {"300%", "3", "Selected: Zoom program to 3x normal size - 300%"},
    {"400%", "4", "Selected: Zoom program to 4x normal size - 400%"},
};

// Each value is the point size that storechoice stores for "fontsize" and "fontsize2".
constexpr tchoice sizeitems[] = {
    {"6", "6", "6pt"},    {"8", "8", "8pt"},    {"9", "9", "9pt"},    {"10", "10", "10pt"}, {"11", "11", "11pt"},
    {"12", "12", "12pt"}, {"14", "14", "14pt"}, {"16", "16", "16pt"}, {"22", "22", "22pt"}, {"24", "24", "24pt"},
};

constexpr const char* fontnames[] = {"Arial",     "MS Sans Serif", "Times New Roman", "Courier New",
                                     "System",    "Segoe UI",      "Tahoma",          "Verdana",
                                     "@MS Gothic", "DejaVu Sans",  "DejaVu Serif"};

constexpr tchoice featheritems[] = {
    {"Off", "0", "No font feathering"},
    {"Low", "1", "Subtle font feathering"},
    {"Medium", "2", "Additional font feathering"},
    {"High", "3", "Significant font feathering"},
    {"Ultra", "4", "Extreme font feathering"},
};

constexpr tchoice pointeritems[] = {
    {"Default", "default", ""}, {"Orange", "orange", ""}, {"Pink", "pink", ""},   {"Yellow", "yellow", ""},
    {"Purple", "purple", ""},   {"Navy", "navy", ""},     {"Green", "green", ""}, {"Grey", "grey", ""},
    {"Black", "black", ""},     {"White", "white", ""},
    {"Custom", "custom", "Custom Cursor.  Select once to use custom cursor.  Select again to choose cursor from disk."},
};

constexpr tchoice wineitems[] = {
    {"Automatic", "0", "Automatic Wine support"},
    {"Enable", "1", "Enable Wine support"},
    {"Disable", "2", "Disable Wine support"},
};

// key is both the settings name the state is read from and the one it is stored under; def is the
// state used when nothing is stored.
struct toption {
    const char* caption;
    const char* key;
    bool def;
    const char* help;
};

constexpr toption linkoptions[] = {
    {"Start button link", "startlink", false,
     "Selected: Place a link to this program on your Start button | Not Selected: Remove link from Start button"},
    {"Desktop link", "desktoplink", false,
     "Selected: Place a link to this program on your Desktop | Not Selected: Remove link from Desktop"},
};

constexpr toption generaloptions[] = {
    {"Curved Corners", "round", true, "Selected: Curved corners | Not Selected: Square corners"},
    {"Soft Close", "softclose", true, "Selected: Close dialog window(s) when clicked outside of"},
    {"Safe Area", "safearea", true, "Selected: Main window visible on screen at all times"},
    {"Show Splash", "splash", true, "Selected: Show artistic splash screen on program start"},
    {"Realtime Help", "realtimehelp", true, "Selected: Show realtime help"},
    {"On Top", "ontop", false, "Selected: Program appears on top of others"},
    {"Touch", "touch", false, "Selected: Enlarge controls for a touch screen"},
    {"Double Clicks", "doubleclicks", true,
     "Selected: Use single and double clicks | Not Selected: Use single clicks only"},
    {"Frame Maximised", "framemax", true,
     "Selected: Display frame when maximised | Not Selected: Hide frame when maximised"},
    {"Economy", "ecomode", false,
     "Selected: Reduce GUI repaints when idle - 2 fps when idle for 30+ seconds and 1 fps when idle for 10+ minutes"},
    {"32bit Graphics", "32bit", true,
     "Selected: 32bit graphics | Not Selected: 24bit graphics - faster and lighter on older machines"},
    {"Minimal Scrollbars", "minimalscroll", false, "Selected: Minimal scrollbars | Not Selected: Standard scrollbars"},
    {"Large Title", "headlarge", true, "Selected: Large window title | Not Selected: Small window title"},
    {"Center Title", "headcenter", false, "Selected: Center window title | Not Selected: Left align window title"},
    {"Assisted Scroll", "autoscroll", true,
     "Selected: Scroll further with less effort using assisted scroll | Not Selected: Unassisted manual scroll"},
};

constexpr toption effectoptions[] = {
    {"Special Colors", "specialcolors", true,
     "Selected: Show special indication colors on selected controls | Not Selected: Use system colors"},
    {"Enhanced", "enhanced", true,
     "Selected: Show visiual effects on controls | Not Selected: Show minimal visiual effects"},
    {"Curved Shading", "shaderound", true, "Selected: Curved shading | Not Selected: Flattened shading"},
    {"Colorise Images", "coloriseimages", false,
     "Selected: Show images in current color scheme colors | Not Selected: Show images normally"},
};

void reportto(tbasiccontrol* control) {
    if (control == nullptr) return;
    // Every control built here reports its changes to optionchanged, which stores them.
    control->onchange = [](tbasiccontrol& c) { optionchanged(c); };
}

tbasicsel* choice(tbasiccontrol& page, const std::string& caption, const std::string& key, const std::string& highlight,
                  const tchoice* items, size_t count, int32_t columns, const std::string& help = "") {
    // A null result means the page could not add the choice; callers check for it.
    tbasicsel* sel = page.addchoice(caption, help, "");
    if (sel == nullptr) return nullptr;
    for (size_t i = 0; i < count; ++i) sel->addchoiceitem(items[i].caption, items[i].value, items[i].help);
    sel->highlightname = highlight;
    sel->settingskey = key;
    // The items are added first so that the stored value of the key can select one of them.
    sel->setchoicefromkey(key, columns);
    sel->setfollowsettings(true);
    reportto(sel);
    return sel;
}

tbasicsel* fontchoice(tbasiccontrol& page, const std::string& caption, const std::string& key,
                      const std::string& highlight) {
    // The named fonts plus a final "Custom" item whose value is "*"; each named item stores the
    // font's name as its value.
    std::array<tchoice, std::size(fontnames) + 1> items{};
    for (size_t i = 0; i < std::size(fontnames); ++i) items[i] = tchoice{fontnames[i], fontnames[i], "Select font name"};
    items.back() = tchoice{"Custom", "*",
                           "Select once to use custom font.  Select again to choose font from list of available fonts"};
    tbasicsel* sel = choice(page, caption, key, highlight, items.data(), items.size(), 4);
    if (sel != nullptr) {
        sel->onpick = [](tbasicsel& s) {
            std::string caption;
            std::string value;
            // Acts only when "Custom" is picked again while already chosen; a first pick only
            // stores "*" through optionchanged.
            if (!s.repicked || !s.choiceitem(s.choice(), caption, value) || value != "*") return;
            // "Custom" picked while it was already the choice: which font
            // is the custom one.
            tbasicsystem* sys = s.system();
            if (sys == nullptr) return;
            const std::string customkey = s.settingskey + ".c";
            // The custom font lives under "<key>.c", starting from "Courier New" for the
            // text-entry font and "Arial" otherwise. It is stored only when a non-empty name was
            // chosen that differs from the stored one.
            std::string name = sysvars()->getsdef(customkey, s.settingskey == "fontname2" ? "Courier New" : "Arial");
            if (choosefont(*sys, name) && !name.empty() && sysvars()->gets(customkey) != name) {
                sysvars()->sets(customkey, name);
                markforapply();
            }
        };
    }
    return sel;
}

tbasicset* optionset(tbasiccontrol& page, const std::string& caption, const toption* items, size_t count,
                     int32_t columns) {
    tbasicset* set = page.addoptions(caption, "");
    if (set == nullptr) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        // The key the state is read from is also the name it is stored
        // under, so every option shows what it stores.
        set->setitem(static_cast<int32_t>(i), items[i].caption, items[i].key, items[i].def, items[i].help, items[i].key);
    }
    set->setcolumns(columns);
    set->setfollowsettings(true);
    reportto(set);
    return set;
}

tbasicint* slider(tbasiccontrol& page, const std::string& caption, const std::string& help,
                  const std::string& highlight, int32_t low, int32_t high, int32_t def, const std::string& key) {
    // settingskey is set as well, because optionchanged stores a number under that field.
    tbasicint* number = page.addnumberkey(caption, help, highlight, low, high, def, def, key);
    if (number == nullptr) return nullptr;
    number->settingskey = key;
    number->setfollowsettings(true);
    reportto(number);
    return number;
}

tbasictoolbar* pagebar(tbasiccontrol& page, const std::string& title) {
    // Returns null when the toolbar fails; every caller checks for that or ignores the result.
    auto* bar = new tbasictoolbar(&page);
    if (bar->failed()) {
        delete bar;
        return nullptr;
    }
    bar->settitle(title, false, false);
    // Toolbar presses reach optionchanged, which sends them to toolbarcommand.
    bar->oncommand = [](tbasictoolbar& b) { optionchanged(b); };
    return bar;
}

tbasicmenu* settinglist(tbasiccontrol& owner, const std::string& help, const std::string& key) {
    auto* list = new tbasicmenu(&owner);
    if (list->failed()) {
        delete list;
        return nullptr;
    }
    // The list stays open after a choice, so it can work as a page control rather than a popup.
    list->closeonchoose = false;
    list->help = help;
    list->settingskey = key;
    list->settingsname = key;
    list->setcursorlist();
    // A choice reaches optionchanged, which stores the chosen item's command under settingskey.
    list->onchoose = [](tbasicmenu& m) { optionchanged(m); };
    return list;
}

void section(tbasiccontrol& page, const std::string& caption) { page.addtitle(ttitlestyle::heading, caption, ""); }

void buildcolorpage(tbasicscroll& page) {
    toptionsparts& parts = state().parts;
    if (tbasictoolbar* bar = pagebar(page, "Color Schemes")) {
        bar->addlink("Menu", iconmenu20, "Show Color Schemes menu", "options.menu");
        bar->addlink("Copy", iconcopy20, "Copy color scheme to Clipboard", "options.copycols");
        bar->addlink("Paste and Use", iconpaste20, "Paste color scheme from Clipboard and use", "options.pastecols");
        bar->addlink("Darken", iconless20, "Darken color scheme colors", "options.darken");
        bar->addlink("Brighten", iconmore20, "Brighten color scheme colors", "options.brighten");
        parts.schemebar = bar;
    }
    // If the columns fail, the page keeps only its toolbar; schemecolumns stays null and
    // fitcolourcolumns does nothing.
    auto* columns = new tbasiccols(&page);
    if (columns->failed()) {
        delete columns;
        return;
    }
    // The columns take what the page leaves below its toolbar (see
    // fitcolourcolumns); the list scrolls its rows, the editor's column
    // scrolls the editor.
    state().schemecolumns = columns;
    if (tbasicscroll* left = columns->column(0, 50, false)) {
        parts.schemelist = settinglist(*left, "Select color scheme", "colorname");
        if (parts.schemelist != nullptr) {
            parts.schemelist->fill = true;
            parts.schemelist->visiblerows = 3;
        }
        // Registering the list in schemeviews lets buildschemelist fill it after every page is
        // built.
        schemeviews().schemes = parts.schemelist;
    }
    if (tbasicscroll* right = columns->column(1, 50, true)) {
        auto* editor = new tbasiccolors(right);
        if (editor->failed()) {
            delete editor;
        } else {
            editor->fill = true;
            // The editor starts on the stored scheme, or the default one; the timer reloads it
            // whenever the stored name changes.
            editor->load(sysvars()->getsdef("colorname", defaultschemename));
            parts.schemeeditor = editor;
            schemeviews().editor = editor;
        }
    }
}

void buildframepage(tbasicscroll& page) {
    toptionsparts& parts = state().parts;
    // The frame page's toolbar only carries a title; its pointer is not kept.
    pagebar(page, "Frame Styles");
    parts.framelist = settinglist(page, "Select frame", "framename");
    if (parts.framelist != nullptr) parts.framelist->visiblerows = 10;
    schemeviews().frames = parts.framelist;
    section(page, "Frame Options");
    // Slot 0 of framesizes gets the frame-size hint.
    parts.framesizes[0] = slider(page, "Size", "Adjust Frame Size", "yellow", 0, 72, 32, "bordersize");
    slider(page, "Sparkle", "Adjust Sparkle", "blue", 0, 20, 10, "sparkle");
}

void buildfontpage(tbasicscroll& page) {
    section(page, "Font");
    choice(page, "Zoom", "zoom", "red", zoomitems, std::size(zoomitems), 0);
    choice(page, "Font Size", "fontsize", "orange", sizeitems, std::size(sizeitems), 5);
    fontchoice(page, "Font Name", "fontname", "green");
    choice(page, "Font Feathering", "fontfeather", "yellow", featheritems, std::size(featheritems), 0);
    fontchoice(page, "Font Name 2 (Text Entry)", "fontname2", "blue");
    choice(page, "Font Size 2 (Text Entry)", "fontsize2", "yellow", sizeitems, std::size(sizeitems), 5);
}

void buildsettingspage(tbasicscroll& page) {
    toptionsparts& parts = state().parts;
    // The program-link options are left out in store mode.
    if (!storemode()) optionset(page, "Program Links", linkoptions, std::size(linkoptions), 2);
    parts.options = optionset(page, "Options", generaloptions, std::size(generaloptions), 3);
    optionset(page, "Effects", effectoptions, std::size(effectoptions), 3);
    slider(page, "Sparkle", "Adjust Sparkle", "blue", 0, 20, 10, "sparkle");
    // Slot 1 of framesizes, the settings page's copy of the frame-size slider, also gets the hint.
    parts.framesizes[1] = slider(page, "Frame Size", "Adjust Frame Size", "yellow", 0, 72, 32, "bordersize");
    slider(page, "Scrollbar Size", "Adjust Scrollbar Size", "purple", 5, 72, 20, "scrollsize");
    if (tbasicsel* sel = choice(page, "Cursor", "cursorname", "green", pointeritems, std::size(pointeritems), 4)) {
        sel->onpick = [](tbasicsel& s) {
            std::string caption;
            std::string value;
            // Only a repeated pick of "Custom" asks for a pointer file; the first pick is stored
            // through optionchanged and setpointerscheme.
            if (!s.repicked || !s.choiceitem(s.choice(), caption, value) || value != "custom") return;
            // "Custom" picked while it was already the scheme: which file
            // the custom pointer comes from.
            if (tbasicsystem* sys = s.system()) pointercommand(*sys, "custom.prompt");
        };
    }
}

void buildmiscpage(tbasicscroll& page) {
    // Wine runs Windows programs on other systems; this build runs natively
    // and never under Wine, so the setting is only kept.
    choice(page, "Wine (not detected)", "winemode", "red", wineitems, std::size(wineitems), 0,
           "Wine support | Wine (www.winehq.org) runs Windows programs on Linux and macOS. This copy runs natively, "
           "so the setting is kept in the settings file and has no effect here");
}

// The scheme columns fill the colour page below its toolbar; where the page
// is too low for that, they keep room for a few rows of the list and the
// page scrolls.
void fitcolourcolumns(tbasiccontrol& page) {
    // fitcolourcolumns works on the pointers kept while the colour page was built; it does nothing
    // if the columns or the list are missing.
    tbasiccols* columns = state().schemecolumns;
    tbasicmenu* list = state().parts.schemelist;
    tbasictoolbar* bar = state().parts.schemebar;
    if (columns == nullptr || list == nullptr) return;
    const int32_t bw = page.borderwidth();
    const int32_t width = std::max(page.width() - 2 * bw, 0);
    // The room below the toolbar, inside the page's borders. The toolbar's height is taken at the
    // page's inner width.
    const int32_t room = page.height() - 2 * bw - (bar != nullptr ? bar->heightfor(width) : 0);
    // The list's borders plus six rows. With a page height of 100, borders of 2 and a 40-pixel
    // bar, room is 56; a list with border 1 and 20-pixel rows needs 122, so 122 is used and the
    // page scrolls.
    const int32_t fewest = 2 * list->borderwidth() + 6 * list->rowheight();
    const int32_t height = std::max(room, fewest);
    // Layout is requested only when the height actually changes, so the repeated onarrange calls
    // settle.
    if (columns->minheight != height) {
        columns->minheight = height;
        columns->requestlayout();
    }
}

// ---- storing a changed control ----------------------------------------------------

// Stores `value` under `key`; true when the store changed.
bool store(const std::string& key, const std::string& value) {
    // An empty key is never stored.
    if (key.empty()) return false;
    tvars8& vars = *sysvars();
    // A value equal to the one stored reports no change, so markforapply is skipped. A key that is
    // not yet present is always written.
    if (vars.has(key) && vars.gets(key) == value) return false;
    vars.sets(key, value);
    return true;
}

bool storeflag(const std::string& key, bool on) { return store(key, on ? "1" : "0"); }

bool storechoice(tbasicsel& sel) {
    const std::string& key = sel.settingskey;
    std::string caption;
    std::string value;
    if (!sel.choiceitem(sel.choice(), caption, value)) return false;
    if (key == "fontsize" || key == "fontsize2") {
        // A value that matches no size item stores 8 points; a matching one, such as "14", stores
        // its own number.
        int32_t points = 8;
        for (const tchoice& item : sizeitems) {
            if (value == item.value) points = strint(item.value);
        }
        return store(key, std::to_string(points));
    }
    // The pointer scheme setter stores the setting itself, and its result is used as the change
    // flag.
    if (key == "cursorname") return setpointerscheme(value);
    // Font names are stored as the item's value, which is "*" for the custom item.
    if (key == "fontname" || key == "fontname2") return store(key, value);
    // Other choices store the chosen index, so the "200%" zoom item is stored as "2".
    return store(key, std::to_string(sel.choice()));
}

void toolbarcommand(tbasictoolbar& bar) {
    tbasicsystem* sys = bar.system();
    // Commands are ignored without a system. Names not listed here do nothing.
    if (sys == nullptr) return;
    const std::string command = bar.resultcommand;
    if (command == "defaults") {
        // Sent by the "Restore Defaults..." link of the dialog's button bar.
        restoredefaults();
    } else if (command == "options.menu") {
        showschemeoptions(*sys, &bar);
    } else if (command == "options.copycols") {
        schemeaction(*sys, "copy");
    } else if (command == "options.pastecols") {
        schemeaction(*sys, "pasteuse");
    } else if (command == "options.darken") {
        schemeaction(*sys, "darken");
    } else if (command == "options.brighten") {
        schemeaction(*sys, "brighten");
    }
}

} // namespace

void optionchanged(tbasiccontrol& control) {
    bool changed = false;
    // Toolbars only run commands and never set changed. The type checks are tried in order, and
    // the first that matches handles the control.
    if (auto* bar = dynamic_cast<tbasictoolbar*>(&control)) {
        toolbarcommand(*bar);
    } else if (auto* list = dynamic_cast<tbasicmenu*>(&control)) {
        const std::string& key = list->settingskey;
        // Only these list keys are stored; a list with any other key changes nothing.
        if (key == "colorname" || key == "fontname" || key == "fontname2" || key == "framename") {
            tmenuitem item;
            if (list->item(list->chosenindex, item) && !item.command.empty()) {
                // A scheme that cannot be read is refused where it is picked;
                // the list goes back to the scheme in use.
                if (key == "colorname" && list->system() != nullptr && !schemepickable(*list->system(), item.command)) {
                    // Puts the list's selection back on the stored scheme.
                    list->loadselection();
                } else {
                    changed = store(key, item.command);
                }
            }
        }
    } else if (auto* tick = dynamic_cast<tbasictick*>(&control)) {
        changed = storeflag(tick->settingskey, tick->istick());
    } else if (auto* number = dynamic_cast<tbasicint*>(&control)) {
        changed = store(number->settingskey, std::to_string(number->value()));
    } else if (auto* set = dynamic_cast<tbasicset*>(&control)) {
        // Slots without a key or a name are skipped. storeflag comes before `|| changed` so that
        // every slot is stored, even after an earlier one changed.
        for (int32_t i = 0; i < tbasicset::maxitems; ++i) {
            const std::string name = set->itemname(i);
            if (!set->itemkey(i).empty() && !name.empty()) changed = storeflag(name, set->itemstate(i)) || changed;
        }
    } else if (auto* sel = dynamic_cast<tbasicsel*>(&control)) {
        changed = storechoice(*sel);
    }
    // Changes are marked for applying, and the hint is refreshed every time, since the frame size
    // may have moved.
    if (changed) markforapply();
    refreshhint();
}

// ---- the timer hook ---------------------------------------------------------------

namespace {

// The window's size: 460 x 460 scaled by the zoom and the font, plus the
// frame on both sides, centred and within the client area. It is sized
// again whenever the settings change while it is open, so a new zoom or
// font never leaves the pages squeezed into the old size.
void sizewindow(tbasiccontrol& window) {
    tbasicsystem* sys = window.system();
    if (sys == nullptr) return;
    int32_t width = 460;
    int32_t height = 460;
    // A 460 x 460 window scaled by the zoom and the font; the frame is then added on both sides.
    tbasicsystem::scalesize(width, height);
    width += 2 * guisettings().framesize;
    height += 2 * guisettings().framesize;
    // The client area counts as at least 16 x 16, and the window is clamped between 16 and the
    // client size. For example, 936 x 936 on a 1920 x 1080 client gives left 492 and top 72.
    const int32_t cw = std::max(sys->clientwidth(), 16);
    const int32_t ch = std::max(sys->clientheight(), 16);
    width = std::clamp(width, 16, cw);
    height = std::clamp(height, 16, ch);
    const int32_t left = (cw - width) / 2;
    const int32_t top = (ch - height) / 2;
    // The rectangle's right and bottom are inclusive, hence the -1. Layout is requested only when
    // the bounds actually changed.
    if (window.setbounds(trect{left, top, left + width - 1, top + height - 1})) window.requestlayout();
    // Records the settings generation the window was sized for; the timer sizes it again when the
    // generation moves on.
    state().sizedgeneration = settingsgeneration();
}

void optionstimer(tbasicsystem& sys) {
    toptionsstate& s = state();
    const int64_t now = msclock();
    const std::string scheme = sysvars()->getsdef("colorname", defaultschemename);
    // The window is not resized while settings are being applied.
    if (s.sizedgeneration != settingsgeneration() && !applyingsettings() && s.parts.window != nullptr) {
        sizewindow(*s.parts.window);
    }
    if (now >= s.nexteditorcheck) {
        // The editor check runs at most every 100 ms: it reloads the editor when the stored scheme
        // changed and enables it only for an editable scheme.
        s.nexteditorcheck = now + 100;
        // Only a custom slot or a scheme file takes the editor's colours.
        if (auto* editor = dynamic_cast<tbasiccolors*>(s.parts.schemeeditor)) {
            if (editor->schemename() != scheme) editor->load(scheme);
            editor->setenabled(editablescheme(scheme));
        }
        // The hint is left alone while settings are being applied.
        if (!applyingsettings()) refreshhint();
    }
    if (now >= s.nextlinkcheck) {
        // The toolbar check runs every 500 ms. Paste is enabled only when the host has clipboard
        // text, and darken and brighten only while the pasted scheme is in use; the name is
        // compared in lowercase.
        s.nextlinkcheck = now + 500;
        if (tbasictoolbar* bar = s.parts.schemebar) {
            const bool pasted = lowercase(scheme) == pastedschemekey;
            bar->setenabled("options.pastecols", sys.host() != nullptr && sys.host()->hasclipboardtext());
            bar->setenabled("options.brighten", pasted);
            bar->setenabled("options.darken", pasted);
        }
    }
}

} // namespace

// ---- opening and closing ----------------------------------------------------------

void showoptions(tbasicsystem& sys) {
    toptionsstate& s = state();
    // Re-entry guard: while the window is open, further calls return at once.
    if (s.open) return;
    s.open = true;
    // Zeroed due times make the first timer tick run both checks.
    s.nexteditorcheck = 0;
    s.nextlinkcheck = 0;
    try {
        tdialogwindow dialog(sys, dialogrect(sys, 1, 1), iconoptions20, "Options", true);
        tbasicscroll* window = dialog.window();
        if (window != nullptr) {
            sizewindow(*window);
            s.parts.window = window;
            // Enter chooses in the lists and choices here; OK and Escape
            // close the window.
            window->closeonenter = false;
            dialog.addbutton(tdialogbutton{"OK", iconyes20, 300, "Close window", dialogokvalue});
            if (tbasictoolbar* buttons = dialog.buttons()) {
                buttons->addlink("Restore Defaults...", iconrefresh20, "Restore default settings", "defaults");
                buttons->oncommand = [](tbasictoolbar& b) { optionchanged(b); };
            }
            struct tpage {
                const char* name;
                const char* caption;
                int32_t picture;
                const char* title;
                void (*build)(tbasicscroll&);
                bool scrolls;
            };
            const tpage pages[] = {
                {"color", "Color", iconcolor20, "Color Schemes", buildcolorpage, true},
                {"frame", "Frame", iconframe20, "Frame Styles", buildframepage, true},
                {"font", "Font", iconfont20, "Font", buildfontpage, true},
                {"settings", "Settings", iconsettings20, "General Settings", buildsettingspage, true},
                {"misc", "Miscellaneous", iconoptions20, "Miscellaneous Settings", buildmiscpage, true},
            };
            std::string opening = "color";
            for (const tpage& p : pages) {
                // The miscellaneous page is left out in store mode.
                if (std::string(p.name) == "misc" && storemode()) continue;
                tbasicscroll* page = window->addpage(p.name, p.caption, !p.scrolls, 0, p.picture, p.title);
                if (page == nullptr) continue;
                p.build(*page);
                // The remembered page is matched in lowercase. If it names no page that was built,
                // the window opens on the colour page.
                if (lowercase(s.page) == p.name) opening = p.name;
            }
            // Runs after every page is built, so the lists registered in schemeviews exist to be
            // filled.
            buildschemelist();
            // A page is as tall as the window's content area and scrolls
            // what does not fit itself, rather than running out of the
            // window at its natural height.
            window->onarrange = [](tbasiccontrol& w) {
                const trect area = static_cast<tbasicscroll&>(w).contentarea();
                for (int32_t i = 0; i < w.childcount(); ++i) {
                    tbasiccontrol* page = w.child(i);
                    if (page == nullptr || !page->visible() || page->pagename.empty()) continue;
                    // Only visible children with a page name are pages; each one is given the
                    // whole content area.
                    page->setbounds(area);
                    if (page->pagename == "color") fitcolourcolumns(*page);
                }
            };
            window->setpage(opening);
            // The list's selection and scroll position are restored from the values kept at the
            // last closing.
            if (s.parts.schemelist != nullptr) {
                s.parts.schemelist->loadselection();
                s.parts.schemelist->scrollto(s.schemescroll);
            }
            refreshhint();
            // sys is captured by reference; it outlives the timer because the dialog runs and ends
            // within this call.
            window->ontimer = [&sys](tbasiccontrol&) { optionstimer(sys); };
            dialog.run();
            // Page and scroll are remembered only while the dialog still has its window.
            if (dialog.window() != nullptr) {
                rememberoptions(window->currentpage(),
                                s.parts.schemelist != nullptr ? s.parts.schemelist->scrollposition() : s.schemescroll);
            }
        }
    } catch (...) {
    }
    // The controls are gone once the dialog ends, so every pointer to them and the scheme views
    // are cleared. The window is then marked closed, and the settings are applied again.
    s.parts = toptionsparts{};
    s.schemecolumns = nullptr;
    schemeviews() = tschemeviews{};
    s.open = false;
    reapply();
}
