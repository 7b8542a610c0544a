/*
 * Runs each file dialog through one navigator: browse looks up the mode's row (caption, settings
 * prefix, size, picture), builds a dialog window around a filling tbasicnav, sets it up for that
 * mode, runs it modally and copies the answer into `path`. The open, save and navigate forms read
 * navigator settings from the store of sysvars before the run and write them back afterwards. The
 * wrappers only choose a caption, start folder and filter list, and pass a filter index they then
 * discard.
 */
#include "fenncore/controls/dialogs/filedialogs.h"

#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/nav/tbasicnav.h"
#include "fenncore/controls/bars/tbasicscroll.h"
#include "fenncore/controls/dialogs/tdialogwindow.h"
#include "fenncore/files/paths.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/system/systemsettings.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"

#include <algorithm>
#include <cctype>

namespace {

struct tmodeinfo {
    const char* mode;
    const char* prefix;
    const char* caption;
    int32_t width;
    int32_t height;
    ticon picture;
};

constexpr tmodeinfo modes[] = {
    {"open", "opensave", "Open", 800, 550, iconopen20},
    {"save", "opensave", "Save As", 800, 550, iconsaveas20},
    {"folder", "folder", "Select Folder", 800, 550, iconfolder20},
    {"nav", "nav", "Navigate", 600, 550, iconfolder20},
    {"fav", "", "Favourites", 500, 450, iconfav20},
};

// Matches without regard to case, so "SAVE" and "Save" both find the "save" row; an unknown or
// empty mode gets the first row, which is why "open" stands first.
const tmodeinfo& modeinfo(const std::string& mode) {
    std::string key = mode;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const tmodeinfo& m : modes) {
        if (key == m.mode) return m;
    }
    return modes[0];
}

} // namespace

std::string browsemode(const std::string& mode) { return modeinfo(mode).mode; }

bool browse(tbasicsystem& sys, std::string& path, int32_t& filterindex, bool preview, const std::string& title,
            const std::string& prefix, const std::string& mode, const std::string& startfolder,
            const std::string& filters) {
    const tmodeinfo& m = modeinfo(mode);
    const std::string kind = m.mode;
    const std::string caption = title.empty() ? std::string(m.caption) : title;
    const std::string settings = prefix.empty() ? std::string(m.prefix) : prefix;
    tdialogwindow dialog(sys, dialogrect(sys, m.width, m.height), m.picture, caption);
    if (!dialog.made()) return false;
    auto* nav = new tbasicnav(dialog.window());
    if (nav->failed()) {
        delete nav;
        return false;
    }
    nav->fill = true;
    nav->setcaption(caption);
    nav->setname("dialog." + kind);
    // An existing path wins over the start folder, so a dialog reopens where the caller's last
    // answer was.
    const std::string start = path.empty() ? startfolder : path;
    tvars8& store = *sysvars();

    if (kind == "open" || kind == "save") {
        nav->setpreviewallowed(preview);
        if (kind == "open")
            nav->setopenform();
        else
            nav->setsaveform();
        nav->loadsettings(store, settings);
        nav->setformats(filters);
        // Keeps the index within the loaded formats: with three formats 7 becomes 2, and with none
        // max(-1, 0) makes it 0.
        nav->setformat(std::clamp(filterindex, 0, std::max(nav->formatcount() - 1, 0)));
        // A save dialog with a path goes to it and puts its name part in the name box; otherwise a
        // path for which noslash holds is opened with gopath, and anything else opens the start
        // folder.
        if (kind == "save" && !path.empty()) {
            nav->gopath(path);
            nav->setnametext(nameof(path));
        } else if (!path.empty() && noslash(path)) {
            nav->gopath(path);
        } else {
            nav->gofolder(start);
        }
    } else if (kind == "folder") {
        nav->setstyle(tnavstyle::folderform);
        nav->gofolder(start);
    } else if (kind == "nav") {
        nav->setnavigate();
        nav->loadsettings(store, settings);
        if (!start.empty() && noslash(start))
            nav->gopath(start);
        else
            nav->gofolder(start);
    } else {
        nav->setstyle(tnavstyle::favouritesform);
        nav->loadfavourites();
    }
    // The file list gets the focus where there is one; the favourites list gets it in the fav form
    // or when no file list exists.
    dialog.focuson(nav->filelist() != nullptr && kind != "fav" ? static_cast<tbasiccontrol*>(nav->filelist())
                                                                : static_cast<tbasiccontrol*>(nav->favouriteslist()));

    const bool ok = dialog.run();
    // The navigator was created inside that window, so nothing reads it once the window is
    // reported gone; `path` and `filterindex` stay unchanged then.
    if (dialog.window() == nullptr) return false;
    if (ok) {
        // The full name of the chosen item comes first, and the current folder covers an answer
        // with no item; an empty answer leaves `path` as it was.
        std::string chosen = nav->fullname();
        if (chosen.empty()) chosen = nav->currentfolder();
        if (!chosen.empty()) path = chosen;
    }
    filterindex = nav->format();
    if (kind == "open" || kind == "save") {
        nav->savesettings(store, "opensave");
    } else if (kind == "nav") {
        nav->savesettings(store, "nav");
    }
    if (kind != "folder" && kind != "fav") applysettings(sys.host());
    // OK alone is not enough: a confirmed dialog that leaves `path` empty still answers false.
    return ok && !path.empty();
}

// ---- wrappers ------------------------------------------------------------------------

bool openimage(tbasicsystem& sys, std::string& path, const std::string& startfolder) {
    int32_t index = 0;
    // The first filter joins all image extensions with "+", so index 0 lists every image type
    // together.
    return browse(sys, path, index, true, "Open Image", "", "open",
                  startfolder.empty() ? imagesfolder() : startfolder,
                  "png+gif+jpg+jif+jpeg+bmp+tea;png;gif;jpg;jif;jpeg;bmp;tea;*;");
}

bool saveimage(tbasicsystem& sys, std::string& path, const std::string& suffix, const std::string& startfolder) {
    int32_t index = 0;
    return browse(sys, path, index, true, "Save Image" + suffix, "", "save",
                  startfolder.empty() ? imagesfolder() : startfolder, "png;gif;jpg;jif;jpeg;bmp;tea;");
}

bool opencursor(tbasicsystem& sys, std::string& path, bool allowimages, const std::string& startfolder) {
    int32_t index = 0;
    const std::string filters = allowimages ? "cur+ani+ico+png+gif;cur;ani;ico;png;gif;" : "cur+ani;cur;ani;";
    return browse(sys, path, index, allowimages, "Open Cursor", "", "open",
                  startfolder.empty() ? subfolder("cursors") : startfolder, filters);
}

bool saveas(tbasicsystem& sys, std::string& path, const std::string& what, const std::string& filters,
            const std::string& startfolder) {
    int32_t index = 0;
    // An empty start folder is passed on unchanged, so browse starts at `path` when it is set.
    return browse(sys, path, index, false, what.empty() ? std::string("Save") : "Save " + what, "", "save",
                  startfolder, filters);
}

bool choosefavourite(tbasicsystem& sys, std::string& path) {
    int32_t index = 0;
    return browse(sys, path, index, false, "Favourites", "", "fav", "", "");
}
