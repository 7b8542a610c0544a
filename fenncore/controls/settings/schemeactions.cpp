// Section index:
//   the scheme list and the frame list
//   the options menu
//   actions
#include "fenncore/controls/settings/schemeactions.h"

#include "fenncore/controls/dialogs/dialogs.h"
#include "fenncore/controls/dialogs/filedialogs.h"
#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/menus/menupopup.h"
#include "fenncore/controls/settings/tbasiccolors.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/files/paths.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/platform/platformshell.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/platform/tplatformfolder.h"
#include "fenncore/system/colourschemes.h"
#include "fenncore/system/framestyles.h"
#include "fenncore/system/systemsettings.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>
#include <vector>

namespace {

// Only ASCII letters are folded, so other bytes compare as they are.
char lowerchar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool beforeignoringcase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lowerchar(x) < lowerchar(y); });
}

void sortignoringcase(std::vector<std::string>& names) {
    // A stable sort keeps names that differ only in case in the order they were found.
    std::stable_sort(names.begin(), names.end(), beforeignoringcase);
}

// The "*.kcs" files of the schemes folder by name without extension.
std::vector<std::string> savedschemes() {
    std::vector<std::string> names;
    tplatformfolder folder;
    std::string message;
    if (!folder.read(subfolderpath("schemes"), message)) return names;
    for (int32_t i = 0; i < folder.count(); ++i) {
        if (folder.isfolder(i)) continue;
        const std::string file(folder.name(i));
        if (extlower(file) != "kcs") continue;
        const std::string name = noext(file);
        // A file is listed only when schemefile gives a non-empty result for its name.
        if (!schemefile(name).empty()) names.push_back(name);
    }
    sortignoringcase(names);
    return names;
}

void schemeitem(tstr8& menu, const std::string& caption, const std::string& value) {
    additem(menu, iconcolor20, caption, true, menunoshortcut, 1, value, "Select color scheme");
}

std::string currentscheme() {
    const std::string name = sysvars()->gets("colorname");
    // An unset scheme name means the default scheme.
    return name.empty() ? std::string(defaultschemename) : name;
}

} // namespace

tschemequery& schemequery() {
    // Kept in a static returned by reference so callers can swap it. Each user checks that it is
    // set before calling it.
    static tschemequery query = [](tbasicsystem& sys, const std::string& question, const std::string& okcaption) {
        return askquery(sys, question, "", false, okcaption);
    };
    return query;
}

tschemesavedialog& schemesavedialog() {
    static tschemesavedialog dialog = [](tbasicsystem& sys, std::string& path) {
        return saveas(sys, path, "Color Scheme", "kcs;", schemesfolder());
    };
    return dialog;
}

tschemeviews& schemeviews() {
    static tschemeviews views;
    return views;
}

// ---- the scheme list and the frame list -------------------------------------------

void schemelistitems(tstr8& menu) {
    menu.clear();
    addheading(menu, iconnone, "Built-In", "Select color scheme");
    schemeitem(menu, "Default", defaultschemename);
    std::vector<std::string> builtins = builtinschemes();
    sortignoringcase(builtins);
    // Built-in and custom entries carry a "?" before their name in the value, while saved files
    // carry their bare name.
    for (const std::string& n : builtins) schemeitem(menu, n, "?" + n);
    schemeitem(menu, "Pasted from Clipboard", pastedschemekey);
    addheading(menu, iconnone, "Custom", "Select color scheme");
    for (int32_t i = 0; i < 10; ++i) schemeitem(menu, "Custom " + std::to_string(i + 1), "?custom" + std::to_string(i));
    addheading(menu, iconnone, "Saved", "Select color scheme");
    const std::vector<std::string> saved = savedschemes();
    // With no saved files, a placeholder item with the value "none" keeps the heading from
    // standing empty.
    if (saved.empty()) schemeitem(menu, "(none)", "none");
    for (const std::string& n : saved) schemeitem(menu, n, n);
    finishmenu(menu);
}

void framelistitems(tstr8& menu) {
    menu.clear();
    additem(menu, iconframe20, "Default", true, menunoshortcut, 1, "Default", "Select frame");
    std::vector<std::string> names = framestylenames();
    sortignoringcase(names);
    for (const std::string& n : names) additem(menu, iconframe20, n, true, menunoshortcut, 1, n, "Select frame");
    finishmenu(menu);
}

void buildschemelist() {
    tschemeviews& views = schemeviews();
    try {
        if (views.schemes != nullptr) {
            tstr8 menu;
            schemelistitems(menu);
            views.schemes->setitems(menu);
        }
        // The scheme list is rebuilt on every call, but the frame list is filled only while it is
        // empty.
        if (views.frames != nullptr && views.frames->count() == 0) {
            tstr8 menu;
            framelistitems(menu);
            views.frames->setitems(menu);
        }
    } catch (...) {
    }
}

// ---- the options menu -------------------------------------------------------------------

void schemeoptionsitems(tstr8& menu, bool clipboardtext, bool editable) {
    menu.clear();
    additem(menu, iconcopy20, "Copy", true, menunoshortcut, 1, "copy", "Copy color scheme to clipboard as plain text");
    additem(menu, iconpaste20, "Paste and Use", clipboardtext, menunoshortcut, 1, "pasteuse",
            "Paste color scheme from Clipboard and use");
    // Paste Replace needs both clipboard text and a current scheme that can be edited.
    additem(menu, iconpaste20, "Paste Replace...", clipboardtext && editable, menunoshortcut, 1, "paste",
            "Paste color scheme from Clipboard and overwrite current");
    additem(menu, iconpaste20, "Paste New...", clipboardtext, menunoshortcut, 1, "pastenew",
            "Paste color scheme from Clipboard and save to file");
    addseparator(menu);
    additem(menu, iconrefresh20, "Refresh", true, menunoshortcut, 1, "refresh", "Refresh Color Schemes list");
    additem(menu, iconsaveas20, "Save As...", true, menunoshortcut, 1, "save", "Save Color Scheme to file");
    additem(menu, iconfolder20, "Show Folder", true, menunoshortcut, 1, "folder", "Show Color Schemes folder");
    finishmenu(menu);
}

namespace {

bool clipboardhastext(tbasicsystem& sys) {
    try {
        return sys.host() != nullptr && sys.host()->hasclipboardtext();
    } catch (...) {
        return false;
    }
}

std::string clipboard(tbasicsystem& sys) {
    try {
        return sys.host() != nullptr ? sys.host()->clipboardtext() : std::string();
    } catch (...) {
        return "";
    }
}

} // namespace

void showschemeoptions(tbasicsystem& sys, tbasiccontrol* anchor) {
    tstr8 menu;
    // Enablement is decided when the menu is built, from the clipboard and the current scheme.
    schemeoptionsitems(menu, clipboardhastext(sys), editablescheme(currentscheme()));
    tpopupoptions options;
    options.name = "Color Schemes - Options";
    options.caption = "Color Schemes - Options";
    options.help = "Color options";
    tmenuchoice choice;
    // Only a chosen item runs an action. A dismissed menu does nothing.
    if (showpopupmenu(sys, menu, options, anchor, choice)) schemeaction(sys, choice.command);
}

// ---- actions --------------------------------------------------------------------------------

namespace {

void tell(tbasicsystem& sys, const std::string& message) {
    // A message hook, when set, takes the message in place of the error dialog.
    if (sys.messagehook) {
        sys.messagehook(message);
    } else {
        showerror(sys, message);
    }
}

} // namespace

bool schemepickable(tbasicsystem& sys, const std::string& name) {
    tscheme scheme;
    std::string message;
    // A scheme that is not found but yields no message still counts as pickable. Only a failure
    // with a reason is told and refused.
    if (findscheme(name, scheme, &message) || message.empty()) return true;
    tell(sys, message);
    return false;
}

namespace {

// The file name the save dialogs start from; the last one chosen.
std::string& lastsavename() {
    static std::string name = "Untitled.kcs";
    return name;
}

// Asks for a scheme file; the chosen path ends in ".kcs".
bool askschemefile(tbasicsystem& sys, std::string& path) {
    path = schemesfolder() + lastsavename();
    // Fails without a dialog hook as well as on cancel.
    if (!schemesavedialog() || !schemesavedialog()(sys, path)) return false;
    if (extlower(path) != "kcs") path += ".kcs";
    // Only the file name part is remembered, and the next dialog starts from it in the schemes
    // folder.
    lastsavename() = nameof(path);
    return true;
}

void reloadeditor(const std::string& name) {
    tbasiccolors* editor = schemeviews().editor;
    // The editor reloads only when it shows the scheme that changed.
    if (editor != nullptr && editor->schemename() == name) editor->load(name);
}

bool pasteanduse(tbasicsystem& sys) {
    std::string normalised;
    std::string message;
    if (!readscheme(clipboard(sys), 0, normalised, message)) {
        tell(sys, message);
        return false;
    }
    // The normalised text is stored before the name is switched, so reapply finds the pasted
    // scheme already in place.
    sysvars()->sets(pastedschemekey, normalised);
    sysvars()->sets("colorname", pastedschemekey);
    reloadeditor(pastedschemekey);
    reapply();
    buildschemelist();
    return true;
}

bool pastereplace(tbasicsystem& sys) {
    const std::string name = currentscheme();
    // A non-editable current scheme fails silently, matching the disabled menu item.
    if (!editablescheme(name)) return false;
    if (!schemequery() || !schemequery()(sys, "Replace current color scheme with clipboard color scheme?", "Replace"))
        return false;
    const std::string text = clipboard(sys);
    std::string message;
    tbasiccolors* editor = schemeviews().editor;
    if (editor != nullptr && editor->schemename() == name) {
        // With the editor open on the same scheme, the text goes through the editor and whatever
        // storage follows is left to it.
        if (!editor->settext(text, message)) {
            tell(sys, message);
            return false;
        }
        return true;
    }
    // Without the editor the text goes straight to the slot or file.
    std::string normalised;
    bool changed = false;
    if (!readscheme(text, 0, normalised, message) || !storescheme(name, normalised, changed, message)) {
        tell(sys, message);
        return false;
    }
    // Reapplies only when storing actually changed the scheme.
    if (changed) reapply();
    return true;
}

bool pastenew(tbasicsystem& sys) {
    std::string path;
    if (!askschemefile(sys, path)) return false;
    std::string normalised;
    std::string message;
    if (!readscheme(clipboard(sys), 0, normalised, message)) {
        tell(sys, message);
        return false;
    }
    if (!savetext(path, normalised, message)) {
        tell(sys, message);
        return false;
    }
    // A file saved elsewhere is written but cannot be named as a scheme.
    if (withslash(folderof(path)) == schemesfolder()) {
        sysvars()->sets("colorname", noext(nameof(path)));
        reapply();
    }
    buildschemelist();
    return true;
}

bool savecurrent(tbasicsystem& sys) {
    std::string path;
    if (!askschemefile(sys, path)) return false;
    std::string message;
    // Saves the colours currently in use, built from the standard and title sets and the
    // generators.
    if (!savetext(path, schemetext(&standardset(), &titleset(), schemegenerators().data()), message)) {
        tell(sys, message);
        return false;
    }
    buildschemelist();
    return true;
}

bool adjustpasted(int32_t adjustment) {
    std::string normalised;
    std::string message;
    // Adjusts the stored pasted scheme. It fails without telling when that text does not read.
    if (!readscheme(sysvars()->gets(pastedschemekey), adjustment, normalised, message)) return false;
    sysvars()->sets(pastedschemekey, normalised);
    reloadeditor(pastedschemekey);
    reapply();
    buildschemelist();
    return true;
}

bool copyscheme(tbasicsystem& sys) {
    tscheme scheme;
    if (!findscheme(currentscheme(), scheme))
        scheme = schemefromsets(&standardset(), &titleset(), schemegenerators().data());
    try {
        return sys.host() != nullptr && sys.host()->setclipboardtext(hexform(scheme));
    } catch (...) {
        return false;
    }
}

} // namespace

bool schemeaction(tbasicsystem& sys, const std::string& action) {
    try {
        if (action == "copy") return copyscheme(sys);
        if (action == "pasteuse") return pasteanduse(sys);
        if (action == "paste") return pastereplace(sys);
        if (action == "pastenew") return pastenew(sys);
        if (action == "save") return savecurrent(sys);
        // brighten and darken are not on the options menu, and they only adjust the pasted scheme
        // by plus or minus 10.
        if (action == "brighten") return adjustpasted(10);
        if (action == "darken") return adjustpasted(-10);
        if (action == "refresh") {
            buildschemelist();
            return true;
        }
        if (action == "folder") {
            std::string message;
            // Opens the folder with xdg-open; the message is dropped and only success is returned.
            return platformspawn({"xdg-open", schemesfolder()}, message);
        }
    } catch (...) {
    }
    // Unknown actions and any exception both end here as false.
    return false;
}
