// Section index:
//   commands
//   history moves and new folders
//   selection
//   clipboard, explorer and the open/save prompts
//   favourites
//   the list menu
//   toolbars and their link states
#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/nav/tbasicnav.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/controls/text/tlinetext.h"
#include "fenncore/controls/nav/tnavhistory.h"
#include "fenncore/files/drives.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/files/filetypes.h"
#include "fenncore/files/paths.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/files/strint.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/imaging/tpicturecache.h"
#include "fenncore/platform/platformshell.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tlayer.h"

#include <algorithm>
#include <vector>

namespace {

// The lines of a favourites text: empty lines and lines repeated without
// regard to case dropped (the first stays), at most the given number kept.
std::vector<std::string> cleanlines(const std::string& text, int32_t most) {
    // Keeps order and the first spelling of each line. For example, "a\r\nA\r\n\r\nb" gives "a"
    // and "b": the "\r\n" pair and the blank line produce empty pieces, which are skipped, and "A"
    // repeats "a" once case is ignored. A `most` of zero or less gives no lines.
    std::vector<std::string> lines;
    std::vector<std::string> seen;
    size_t at = 0;
    // The cap counts kept lines only, so skipped blanks and repeats do not use up the limit.
    while (at < text.size() && static_cast<int32_t>(lines.size()) < most) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        // When no break remains, `end` is the text's size, so `at` moves past the end and the loop
        // stops.
        at = end + 1;
        if (line.empty()) continue;
        // Each key is matched against every earlier key, so the work grows with the square of the
        // line count. This suits short favourite lists.
        const std::string key = lowercase(line);
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(key);
        lines.push_back(line);
    }
    return lines;
}

// Every line, the last included, ends in "\r\n", so an empty list gives an empty text. The result
// is the form `cleanlines` reads back.
std::string joinlines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

} // namespace

// ---- commands ---------------------------------------------------------------------

bool tbasicnav::command(const std::string& text) {
    // The whole text is lowercased, so commands match without regard to case, and "nav.sort."
    // suffixes are read from the lowercased copy.
    const std::string c = lowercase(text);
    // With a count of 4, `compare` also works on texts shorter than four characters, so "nav" or
    // "" return false here.
    if (c.compare(0, 4, "nav.") != 0) return false;
    try {
        if (c == "nav.home") {
            // Going to a folder is only recorded in `pending` here; this method does not move the
            // list itself.
            pending = "home";
        } else if (c == "nav.refresh") {
            rebuild = true;
        } else if (c == "nav.commonfolder") {
            if (!commonfolder.empty()) pending = commonfolder;
        } else if (c == "nav.prev" || c == "nav.next") {
            historymove(c == "nav.prev");
        } else if (c == "nav.fav") {
            std::string chosen = currentfolder();
            if (dialog("choosefavourite", "", "", chosen) && !chosen.empty()) gofolder(chosen);
        } else if (c == "nav.favadd") {
            if (favlist != nullptr && !folder.empty()) addfavourite(folder);
        } else if (c == "nav.favedit") {
            std::string edited;
            std::string message;
            // If the file cannot be read, the editor opens empty instead of failing.
            if (!loadtext(favouritesfile(), edited, message)) edited.clear();
            if (dialog("edittext", "Edit Favourites List",
                       "Type one complete folder name per line including the trailing slash - e.g. C:\\Windows\\",
                       edited)) {
                // The edited text is cleaned before saving: blank lines and case-insensitive
                // repeats are dropped, and it is cut to `maxfavourites`.
                savefavourites(joinlines(cleanlines(edited, maxfavourites)));
                loadfavourites();
            }
        } else if (c == "nav.up") {
            // Finds the parent by cutting at the last separator before the trailing one. For
            // example, "/usr/share/docs/" becomes "/usr/share/docs", and the cut keeps
            // "/usr/share/".
            if (!folder.empty()) {
                std::string f = folder;
                if (!f.empty() && isseparator(f.back())) f.pop_back();
                size_t at = std::string::npos;
                for (size_t i = f.size(); i > 0; --i) {
                    if (isseparator(f[i - 1])) {
                        at = i - 1;
                        break;
                    }
                }
                // With no separator left, as for "C:\" or "/", there is no parent, so the target
                // is "home".
                pending = at == std::string::npos ? std::string("home") : f.substr(0, at + 1);
            }
        } else if (c == "nav.showfolder") {
            const std::string f = selectedfolder();
            if (!f.empty()) explore(f);
        } else if (c == "nav.copy") {
            copytoclipboard(fullname());
        } else if (c == "nav.copyall") {
            std::string all;
            tlistitem e;
            // Starts after the place and folder rows and keeps only file entries. Each one becomes
            // the folder plus the name and a line break.
            for (int32_t i = counts.places + counts.folders; i < counts.total; ++i) {
                if (entry(i, e) && e.kind == listkindfile) all += folder + e.name + "\r\n";
            }
            // Empty when there are no files; `copytoclipboard` then leaves the clipboard alone.
            copytoclipboard(all);
        } else if (c == "nav.selectall") {
            // Folders and files: the summary and the path rows above them
            // are places to go, not entries to work on.
            if (list != nullptr && counts.total > counts.places) {
                // Selects from the first folder to the last entry. For example, with 2 places and
                // 30 rows in all, this is select(2, 28).
                list->select(counts.places, counts.total - counts.places);
                // The anchor and end record this run for a later "nav.selectrange".
                rangeanchor = counts.places;
                rangeend = counts.total - 1;
            }
        } else if (c == "nav.selectrange") {
            // Only a range list with a run of more than one row has a range to select again.
            if (list != nullptr && list->style() == tbasicmenu::tstyle::range && rangeanchor != rangeend)
                selectrun(rangeanchor, rangeend);
        } else if (c == "nav.selectstart" || c == "nav.selectend") {
            if (list != nullptr) {
                // Goes to the first or last selected item, or to the cursor when nothing is
                // selected.
                const std::vector<int32_t> chosen = list->selection();
                int32_t at = list->cursor();
                if (!chosen.empty()) at = c == "nav.selectstart" ? chosen.front() : chosen.back();
                // Puts that item about mid-page. For example, item 40 with 10 rows per page
                // scrolls to 35.
                list->scrollto(at - list->rowsperpage() / 2);
            }
        } else if (c.compare(0, 9, "nav.sort.") == 0) {
            // The number after "nav.sort." is the order. For example, "nav.sort.7" calls
            // setsort(7).
            setsort(strint(c.substr(9)));
        } else if (c == "nav.newfolder") {
            newfolder();
        } else if (c == "nav.folderimage") {
            std::string f = selectedfolder();
            // A rebuild is asked for only when the folder image dialog reports a change.
            if (!f.empty() && driveok(f) && dialog("folderimage", "", "", f)) rebuild = true;
        } else if (c == "nav.openprompt") {
            // Each prompt runs only in its own form, so the save command does nothing in an open
            // form, and the reverse.
            if (style() == tnavstyle::openform) prompt(false);
        } else if (c == "nav.saveprompt") {
            if (style() == tnavstyle::saveform) prompt(true);
        } else if (c == "nav.explore") {
            if (!folder.empty()) explore(folder);
        } else if (c == "nav.preview") {
            preview = !preview;
        } else if (c == "nav.showmenu") {
            showmenu();
        } else if (c == "nav.format") {
            formatmenu();
        } else {
            return false;
        }
    } catch (...) {
        // Not a hook's failure (the dialogs report their own): a command
        // works on files, the clipboard and long lists, and one that fails
        // half way leaves the navigator as it stands rather than ending the
        // event loop. It was still a command the navigator knows.
    }
    // Reached also after a caught exception, so a known command counts as handled even when it
    // failed part way.
    return true;
}

// ---- history moves and new folders ------------------------------------------------

void tbasicnav::historymove(bool back) {
    // History is kept under the navigator's name, so an unnamed navigator, or one with no list,
    // does not move.
    if (list == nullptr || navname.empty()) return;
    tnavhistory::tentry to;
    tnavhistory& h = tnavhistory::shared();
    // The current scroll position and cursor go with the move, so history can record where this
    // folder stood.
    const bool moved = back ? h.back(navname, list->scrollposition(), list->cursor(), to)
                            : h.forward(navname, list->scrollposition(), list->cursor(), to);
    // History targets get a leading colon, which sets them apart from the plain targets set in
    // `command`. An empty stored folder means home.
    if (moved) pending = ":" + (to.folder.empty() ? std::string("home") : to.folder);
}

void tbasicnav::newfolder() {
    if (folder.empty()) return;
    std::string created = folder;
    // With a dialog, it starts from the current folder and the user supplies the name. Cancelling
    // or an empty answer creates nothing.
    if (hasdialog()) {
        if (!dialog("createfolder", "New Folder", "", created) || created.empty()) return;
    } else {
        // Without the dialog the folder gets the first free "New Folder" name.
        created.clear();
        // Tries "New Folder", then "New Folder (2)", "New Folder (3)" and so on. A name used by a
        // folder or a file is skipped. If all 1000 are taken, `created` stays empty and nothing
        // happens.
        for (int32_t n = 1; n <= 1000 && created.empty(); ++n) {
            const std::string name = folder + "New Folder" + (n == 1 ? std::string() : " (" + std::to_string(n) + ")");
            if (folderexists(name) || fileexists(name)) continue;
            // The first failed create reports an error and stops; the remaining names are not
            // tried.
            if (!makefolder(name)) {
                std::string text = "The folder could not be created";
                dialog("error", "", "", text);
                return;
            }
            created = name;
        }
    }
    if (!created.empty()) gofolder(created);
}

// ---- selection ----------------------------------------------------------------------

void tbasicnav::selectrun(int32_t first, int32_t last) {
    if (list == nullptr) return;
    // The ends may come in either order. For example, first 8 and last 3 select six items from 3
    // on.
    const int32_t from = std::min(first, last);
    const int32_t to = std::max(first, last);
    list->select(from, to - from + 1);
}

// ---- clipboard, explorer and the open/save prompts --------------------------------

void tbasicnav::copytoclipboard(const std::string& text) {
    // Does nothing with empty text or without a system or host, and reports nothing then.
    if (text.empty() || system() == nullptr || system()->host() == nullptr) return;
    // A failed copy is shown in the help line, not raised.
    if (!system()->host()->setclipboardtext(text)) system()->helpline = "The clipboard could not be set";
}

void tbasicnav::explore(const std::string& target) {
    // The path goes to the desktop's opener as one argument; no shell ever
    // reads it.
    std::string message;
    // If the opener cannot start, its message goes to the help line when a system exists.
    if (!platformspawn({"xdg-open", localpath(target)}, message) && system() != nullptr) system()->helpline = message;
}

void tbasicnav::prompt(bool save) {
    tbasicsystem* s = system();
    const std::string name = fullname();
    if (s == nullptr || folder.empty() || name.empty()) return;
    // Opening needs an existing file. Saving over one needs the user's consent first.
    if (!save && !fileexists(name)) {
        std::string text = "File not found \"" + shownname(nameof(name)) + "\"";
        dialog("error", "", "", text);
        return;
    }
    if (save && fileexists(name)) {
        std::string text = "Replace existing file \"" + shownname(nameof(name)) + "\" ?";
        if (!dialog("query", "Replace", "", text)) return;
    }
    // Walks back from the last stack entry and closes only the first visible modal window it
    // finds, with result code 1 and "open" or "save". If none is found, the checks above still ran
    // but nothing closes.
    for (int32_t p = s->stackcount() - 1; p >= 0; --p) {
        tbasiccontrol* w = s->controlat(s->stackentry(p));
        if (w == nullptr || w->layer() != layermodal || !w->visible()) continue;
        w->resultcode = 1;
        w->resultcommand = save ? "save" : "open";
        w->setvisible(false);
        break;
    }
}

// ---- favourites --------------------------------------------------------------------

std::string tbasicnav::favouritesfile() { return settingsfolder() + "fav.txt"; }

void tbasicnav::savefavourites(const std::string& text) {
    std::string message;
    // A failed save is reported in the help line; callers carry on either way.
    if (!savesettingstext(favouritesfile(), text, message) && system() != nullptr) system()->helpline = message;
}

void tbasicnav::loadfavourites() {
    if (favlist == nullptr) return;
    std::string text;
    std::string message;
    if (!loadtext(favouritesfile(), text, message)) text.clear();
    // Skips the rebuild when the file has not changed since the last load. An empty list is
    // rebuilt every time, because its count is zero.
    if (text == favouritestext && favourites.count > 0) return;
    favouritestext = text;
    const std::vector<std::string> lines = cleanlines(text, maxfavourites);
    // The old entries and their icons go before rebuilding. Dropping the pictures held for
    // `favowner` frees the icons of the previous list before new ones are made.
    favourites.clear();
    favicons.clear();
    tpicturecache::shared().dropowner(favowner);
    tstr8 menu;
    beginmenu(menu);
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto at = static_cast<int32_t>(i);
        const int32_t icon = foldericon(favowner, localpath(lines[i]));
        // `favourites` and `favicons` share the row index of the menu item built next.
        favourites.setvalue(at, lines[i]);
        favicons.setvalue(at, icon);
        // Each row carries the stored line as its command and the local path, as shown, as its
        // hint.
        additem(menu, icon, shownname(lines[i]), true, menunoshortcut, 1, lines[i], shownname(localpath(lines[i])));
    }
    finishmenu(menu);
    // The list copies the buffer and keeps its items when the bytes are the same.
    favlist->setitems(menu);
}

bool tbasicnav::addfavourite(const std::string& path) {
    std::string f = path;
    // A last component with a "." names a file; its folder is the favourite.
    if (nameof(f).find('.') != std::string::npos) f = folderof(f);
    // The path is made a folder with its trailing separator, then put in portable form before it
    // is compared and stored.
    f = portablepath(asfolder(f));
    if (f.empty()) return false;
    std::string text;
    std::string message;
    if (!loadtext(favouritesfile(), text, message)) text.clear();
    // The new folder goes first, so it survives the clean-up, and any later line equal to it
    // without regard to case is dropped. For example, "A" added to "b" and "a" gives "A" and "b".
    // At the cap, the oldest last line falls off.
    savefavourites(joinlines(cleanlines(f + "\r\n" + text, maxfavourites)));
    // Clearing the cached text and the list makes the next load rebuild, even if the save failed
    // and the file is unchanged.
    favouritestext.clear();
    favourites.clear();
    loadfavourites();
    // Returns true even when saving failed; only an empty path gives false.
    return true;
}

// ---- the list menu ----------------------------------------------------------------

bool tbasicnav::canmenu() const {
    // True when either list is visible and can show a menu.
    return (list != nullptr && list->visible() && list->canmenu()) ||
           (favlist != nullptr && favlist->visible() && favlist->canmenu());
}

void tbasicnav::showmenu() {
    // The main list wins over the favourites list, and its menu goes by the navigator's name, or
    // by "nav.1" without one. The base menu is used only when neither list can show one.
    if (list != nullptr && list->visible() && list->canmenu()) {
        list->showmenunamed(navname.empty() ? std::string("nav.1") : navname);
    } else if (favlist != nullptr && favlist->visible() && favlist->canmenu()) {
        favlist->showmenu();
    } else {
        tbasiccontrol::showmenu();
    }
}

void tbasicnav::buildlistmenu(tstr8& menu) {
    // The folder form lists folders only, and folders always go by name:
    // its list has no menu.
    const tnavstyle s = style();
    // Only these five styles get a list menu. Any other style leaves the buffer as it came.
    if (s != tnavstyle::navigate && s != tnavstyle::browser && s != tnavstyle::openform && s != tnavstyle::saveform &&
        s != tnavstyle::files)
        return;
    // Every item in this menu carries this code.
    constexpr int32_t code = 100;
    addheading(menu, iconnone, "Sort By", "Change sort order");
    // The ten orders in this sequence, with a tick on the current one. Each item's command returns
    // through `command` to `setsort`.
    for (int32_t order : {0, 5, 2, 7, 1, 6, 3, 8, 4, 9}) {
        const std::string name = sortordername(order);
        additem(menu, order == sortorder ? icontick20 : iconuntick20, name, true, menunoshortcut, code,
                "nav.sort." + std::to_string(order), "Sort by " + name);
    }
    // A plain file list gets no folder options.
    if (s != tnavstyle::files) {
        const std::string selected = selectedfolder();
        const bool file = itemtype() == listkindfile;
        addheading(menu, iconfolder20, "Folder Options", "Folder options");
        additem(menu, iconnewfolder20, "New Folder...", !folder.empty(), menunoshortcut, code, "nav.newfolder", "Create a new folder");
        additem(menu, iconfolderimage20, "Change Folder Image...", !selected.empty(), menunoshortcut, code, "nav.folderimage",
                "Set a custom image for the folder");
        // "Show Folder" needs a selected path that starts with a separator.
        additem(menu, iconfolder20, "Show Folder", !selected.empty() && isseparator(selected[0]), menunoshortcut, code,
                "nav.showfolder", "Show selected folder or folder of selected file");
        // Both copy items are enabled only when the current item is a file.
        additem(menu, iconcopy20, "Copy Filename", file, menunoshortcut, code, "nav.copy", "Copy selected filename to Clipboard");
        additem(menu, iconcopy20, "Copy All Filenames", file, menunoshortcut, code, "nav.copyall",
                "Copy all filenames to Clipboard");
    }
    // Selection options exist only in a range list. "To Start" and "To End" need at least two
    // selected items.
    if (list != nullptr && list->style() == tbasicmenu::tstyle::range) {
        const bool several = list->selectionlength() > 1;
        addheading(menu, iconselectall20, "Selection Options", "Selection options");
        additem(menu, iconselectall20, "To Start", several, menunoshortcut, code, "nav.selectstart", "To Start");
        additem(menu, iconselectall20, "To End", several, menunoshortcut, code, "nav.selectend", "To End");
        additem(menu, iconselectall20, "Select Range", rangeanchor != rangeend, menunoshortcut, code, "nav.selectrange",
                "Select range");
        additem(menu, iconselectall20, "Select All", list->count() > 1, menunoshortcut, code, "nav.selectall", "Select All");
    }
}

// ---- toolbars and their link states ------------------------------------------------

namespace {

// One toolbar link: the name it is asked for by, plus its caption, icon, hint and command.
struct tnavlink {
    const char* name;
    const char* caption;
    ticon icon;
    const char* hint;
    const char* command;
};

// The "fav.add" and "add" names give the same link, as do "fav.edit" and "edit".
constexpr tnavlink navlinks[] = {
    {"prev", "Prev", iconprev20, "Previous folder", "nav.prev"},
    {"next", "Next", iconnext20, "Next folder", "nav.next"},
    {"home", "Home", iconhome20, "Home folder", "nav.home"},
    {"up", "Up", iconupone20, "Up one folder", "nav.up"},
    {"fav.add", "Add", iconfavadd20, "Add current folder to favourites list", "nav.favadd"},
    {"add", "Add", iconfavadd20, "Add current folder to favourites list", "nav.favadd"},
    {"fav.edit", "Edit", iconfavedit20, "Edit favourites list", "nav.favedit"},
    {"edit", "Edit", iconfavedit20, "Edit favourites list", "nav.favedit"},
    {"fav", "Fav", iconfav20, "Show favourites list", "nav.fav"},
    {"newfolder", "New Folder", iconnewfolder20, "Create a new folder", "nav.newfolder"},
    {"explore", "Explore", iconfolder20, "Explore current folder", "nav.explore"},
    {"menu", "Menu", iconmenu20, "Show menu", "nav.showmenu"},
    {"refresh", "Refresh", iconrefresh20, "Refresh list", "nav.refresh"},
    {"selectall", "Select All", iconselectall20, "Select All", "nav.selectall"},
    {"preview", "Preview", iconpreview20, "Toggle preview display", "nav.preview"},
};

// "sep" adds a separator. A name not found in `navlinks` adds nothing and reports nothing.
void addnavlink(tbasictoolbar& bar, const std::string& name) {
    if (name == "sep") {
        bar.addseparator();
        return;
    }
    for (const tnavlink& l : navlinks) {
        if (name == l.name) {
            bar.addlink(l.caption, l.icon, l.hint, l.command);
            return;
        }
    }
}

} // namespace

bool tbasicnav::filltoolbar(tbasictoolbar& toolbar) {
    std::vector<std::string> names;
    // The style picks the links. The favourites form gets only its two list links.
    switch (style()) {
    case tnavstyle::favouritesform: names = {"add", "edit"}; break;
    case tnavstyle::navigate:
    case tnavstyle::browser:
    case tnavstyle::files: names = {"prev", "next", "fav", "menu", "refresh"}; break;
    case tnavstyle::folderform:
    case tnavstyle::openform:
    case tnavstyle::saveform:
        names = {"fav.add", "fav.edit", "prev", "next", "home", "up", "menu", "refresh", "newfolder", "explore"};
        // Open and save forms also get the preview switch; the folder form does not.
        if (style() != tnavstyle::folderform) names.push_back("preview");
        break;
    // Other styles leave the toolbar untouched and report that nothing was filled.
    default: return false;
    }
    for (const std::string& n : names) addnavlink(toolbar, n);
    return true;
}

bool tbasicnav::synctoolbar(tbasictoolbar& toolbar) {
    // Most links need an open folder; without one, they are disabled.
    const bool shown = !folder.empty();
    toolbar.setenabled("nav.favadd", shown);
    toolbar.setenabled("nav.prev", hasprev());
    toolbar.setenabled("nav.next", hasnext());
    for (const char* c : {"nav.home", "nav.up", "nav.newfolder", "nav.explore"}) toolbar.setenabled(c, shown);
    // The preview link shows only when preview is allowed, and stays pressed only while preview is
    // also on.
    toolbar.setshown("nav.preview", allowpreview);
    toolbar.setdown("nav.preview", allowpreview && preview);
    toolbar.setenabled("nav.commonfolder", !commonfolder.empty());
    // Both prompts need an open folder and a non-empty `boxname`.
    toolbar.setenabled("nav.openprompt", shown && !boxname.empty());
    toolbar.setenabled("nav.saveprompt", shown && !boxname.empty());
    return true;
}

bool tbasicnav::toolbarcommand(tbasictoolbar& toolbar) {
    const std::string c = toolbar.resultcommand;
    // The prefix test ignores case, as `command` does, and any other command is left for the
    // toolbar's owner.
    if (lowercase(c).compare(0, 4, "nav.") != 0) return false;
    return command(c);
}
