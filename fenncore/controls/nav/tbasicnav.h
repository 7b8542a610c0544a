#pragma once

// Section index (one class, three files):
//   tbasicnav.cpp       creation and styles, parts, layout, timer work and
//                       listing, history moves, list clicks, formats and the
//                       name box, preview, settings
//   navitems.cpp        entry display, queries: iteminfo, fullname,
//                       selectedfolder, itemtype
//   navcommands.cpp     commands, selection, clipboard, favourites, the
//                       list menu, toolbars and their link states

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/controls/nav/tnavlist.h"
#include "fenncore/data/tdynamicinteger.h"
#include "fenncore/data/tdynamicstring.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/filelist.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class tbasicedit;
class tbasictitle;
class tbasictoolbar;
struct tmenuitem;

// What `iteminfo` answers about one entry of the navigator's list.
struct tnavinfo {
    int32_t current = 0;        // the list's cursor
    int32_t selected = 0;       // the list's selection length
    tlistitem entry;            // kind, icon, name, label, date
    int64_t size = -1;          // bytes for files, -1 when unknown
    int32_t placecount = 0;
    int32_t foldercount = 0;
    int32_t filecount = 0;
    bool inplaces = false;      // index < placecount
    bool infolders = false;     // the next foldercount indices
    bool infiles = false;       // the next filecount indices
    int32_t relative = 0;       // the index inside its group
    std::string fullname;       // with want name only
};

// What a navigator shows. The values are the numbers settings and callers
// have always used, so they stay as they are.
enum class tnavstyle : int32_t {
    none = 0,             // no parts at all
    favouritesform = 1,   // the favourites with Add/Edit links and Close: the favourites form
    favourites = 2,       // the favourites list alone
    navigate = 3,         // the file list with its own links, Select and Cancel
    browser = 4,          // the file list alone (the program's panels)
    folderform = 5,       // the favourites beside a folder list, Select and Cancel
    openform = 6,         // favourites, file list, name box and formats, Open
    saveform = 7,         // the same with Save
    files = 8,            // the file list with files only: no folders, no path entries
};

// The file and folder navigator: the home list or a folder's contents as a
// list with path entries, a back/forward history per navigator name, the
// scroll position and current item per folder, favourites, ten sort orders,
// selection commands, clipboard copies, an optional preview, and queries
// about its items for the batch job.
//
// What it shows depends on its style (`tnavstyle`). The list rows are parts of one `tbasicmenu` used as a
// custom list, so a folder of 100,000 files takes one registry slot.
//
// The folder is listed on the next timer step after it changed, never in a
// setter, so a burst of changes costs one listing.
class tbasicnav : public tbasiccontrol {
public:
    static constexpr int32_t maxfavourites = 100;
    static constexpr int32_t maxformats = 99;
    static constexpr int32_t currentitem = INT32_MAX;   // index of the list's current item
    static constexpr int64_t nolimit = INT64_MAX;

    explicit tbasicnav(tbasiccontrol* owner);
    ~tbasicnav() override;

    std::string classname() const override { return "tbasicnav"; }
    bool canmenu() const override;
    void showmenu() override;
    bool loadsettings(tvars8& store, const std::string& prefix) override;
    bool savesettings(tvars8& store, const std::string& prefix) override;
    void timerwork() override;
    void paint() override;
    void arrange() override;
    bool filltoolbar(tbasictoolbar& toolbar) override;
    bool synctoolbar(tbasictoolbar& toolbar) override;
    bool toolbarcommand(tbasictoolbar& toolbar) override;
    int64_t idletime() const override;

    // ---- Style and name ---------------------------------------------------
    // A value outside the named ones becomes `none`. The helpers for the
    // list styles and the forms also set `filesfirst`.
    void setstyle(tnavstyle value);
    void setnavigate() { filesfirst = true; setstyle(tnavstyle::navigate); }
    void setbrowser() { filesfirst = true; setstyle(tnavstyle::browser); }
    void setopenform() { filesfirst = true; setstyle(tnavstyle::openform); }
    void setsaveform() { filesfirst = true; setstyle(tnavstyle::saveform); }
    tnavstyle style() const { return navstyle; }
    void setname(const std::string& name);
    const std::string& name() const { return navname; }

    // ---- Where it is ------------------------------------------------------
    void gofolder(const std::string& target);
    // Splits a full path into folder and name; the name is selected after
    // the folder opens.
    void gopath(const std::string& path);
    // A path the user typed: a folder opens, a file opens its folder with
    // the file selected, "~/" stands for the home folder. False (with the
    // reason in the help line) when it names nothing on disk.
    bool openpath(const std::string& text);
    void setsort(int32_t order);
    int32_t sort() const { return sortorder; }
    void refresh() { rebuild = true; }
    // "" in the favourites styles, else the shown folder ("" = home list).
    std::string currentfolder() const;
    const std::string& shownfolder() const { return folder; }
    int32_t changes() const { return changecount; }
    // Why the list is empty or short ("" when the folder was read).
    const std::string& message() const { return listmessage; }
    bool hasprev() const;
    bool hasnext() const;

    // ---- What it lists ----------------------------------------------------
    void setmasks(const std::string& include, const std::string& exclude);
    void setalwaysmask(const std::string& mask);
    // Files outside min..max bytes are left out unless the always mask
    // names them.
    void setsizewindow(int64_t minimum, int64_t maximum);
    void setcommonfolder(const std::string& value) { commonfolder = value; }
    // Selects the named item after the next listing (always in the open and
    // save styles, elsewhere with `selectnamed`).
    void selectname(const std::string& name) { pendingname = name; }
    bool selectnamed = false;
    bool filesfirst = false;

    // ---- Queries ----------------------------------------------------------
    bool iteminfo(int32_t index, bool wantname, tnavinfo& info) const;
    std::string fullname(int32_t index = currentitem) const;
    std::string selectedfolder() const;
    int32_t itemtype() const;
    std::string currentext() const;
    int32_t placecount() const { return counts.places; }
    int32_t foldercount() const { return counts.folders; }
    int32_t filecount() const { return counts.files; }
    int32_t total() const { return counts.total; }
    // The row as the list shows it (caption, second text as hint, icon).
    void entryitem(int32_t index, tmenuitem& out) const;

    // ---- Commands ---------------------------------------------------------
    // Runs a "nav." command; false for a command it does not know.
    bool command(const std::string& text);

    // ---- Favourites -------------------------------------------------------
    bool addfavourite(const std::string& path);
    void loadfavourites();
    int32_t favouritecount() const { return favourites.count; }
    std::string favourite(int32_t index) const { return favourites.value(index); }
    int32_t favouriteicon(int32_t index) const { return favicons.value(index); }
    static std::string favouritesfile();

    // ---- Open and save forms ----------------------------------------------
    // Keys of the file-type list separated by ";"; unknown keys are skipped.
    void setformats(const std::string& keys);
    int32_t formatcount() const { return static_cast<int32_t>(formats.size()); }
    void setformat(int32_t index);
    int32_t format() const { return formatindex; }
    // The name box (an edit box) holds the name without folder (and without
    // the format's single extension).
    void setnametext(const std::string& text);
    const std::string& nametext() const { return boxname; }

    // ---- Preview ----------------------------------------------------------
    void setpreviewallowed(bool value);
    bool previewallowed() const { return allowpreview; }
    bool preview = false;
    bool previewshown() const { return showpreview; }
    const std::string& previewname() const { return previewed; }

    // ---- Parts ------------------------------------------------------------
    tbasicmenu* filelist() const { return list; }
    tbasicmenu* favouriteslist() const { return favlist; }
    tbasictoolbar* toptoolbar() const { return topbar; }
    tbasictoolbar* bottomtoolbar() const { return bottombar; }
    tbasicedit* namefield() const { return namebox; }

    // The dialogs of the window system, asked through one hook: "createfolder"
    // (text: the shown folder in, the created folder out), "edittext" (title,
    // help, text in and out), "choosefavourite" (text: start folder in,
    // chosen folder out), "folderimage" (text: the folder), "query" (text:
    // the question; title: the OK caption) and "error" (text: the message).
    // Without a hook a new folder is made under a free "New Folder" name,
    // questions answer yes and errors go to the help line.
    using tdialoghook = std::function<bool(tbasicnav&, const std::string& kind, const std::string& title,
                                           const std::string& help, std::string& text)>;
    tdialoghook ondialog;
    // The dialogs every navigator without its own hook uses; the window
    // system's dialogs install themselves here.
    static tdialoghook& defaultdialog();
    bool hasdialog() const { return ondialog || defaultdialog(); }

private:
    struct tformat {
        std::string caption;
        std::string key;
        std::string filter;
        int32_t icon = 0;
    };

    // tbasicnav.cpp
    void createparts();
    void showparts();
    void fillbottombar();
    bool listed() const;
    void openpending();
    void relist(bool sortonly);
    // Loads folder pictures the listing had no budget left for, the rows in
    // view first, as far as one step's budget goes.
    void loadwaitingpictures();
    // A file listed although it lies outside the size window: shown greyed
    // out with its size, and counted in the summary.
    bool oversize(const tlistitem& e) const;
    void countoversize();
    void restoreposition();
    void takependingname();
    void updatepreview();
    void listchosen(tnavlist& source);
    void favouritechosen(tnavlist& source);
    void openentry(int32_t index);
    void recordhere();
    void formatmenu();
    std::string typedfullname() const;
    bool dialog(const std::string& kind, const std::string& title, const std::string& help, std::string& text);
    // navcommands.cpp
    void buildlistmenu(tstr8& menu);
    void historymove(bool back);
    void newfolder();
    void copytoclipboard(const std::string& text);
    void explore(const std::string& target);
    void selectrun(int32_t first, int32_t last);
    void prompt(bool save);
    void savefavourites(const std::string& text);
    // navitems.cpp
    bool entry(int32_t index, tlistitem& out) const;
    std::string summary() const;

    // The style as its number, which arrange() switches on; the rest of the
    // navigator reads it through style().
    tnavstyle navstyle = tnavstyle::none;
    std::string navname;
    std::string folder;
    std::string pending;
    std::string pendingname;
    bool selectonce = false;   // select pendingname whatever the style
    int32_t sortorder = 0;
    std::string includemask, excludemask, commonfolder, alwaysmask;
    int64_t sizemin = -nolimit;
    int64_t sizemax = nolimit;
    bool rebuild = false;
    bool resort = false;
    int32_t changecount = 0;
    tlistcounts counts;
    int32_t oversizecount = 0;   // files of the list outside the size window
    mutable tstr8 buffer;
    tdynamicstring favourites;
    tdynamicinteger favicons;
    int32_t listowner = 0;
    int32_t favowner = 0;
    std::vector<tformat> formats;
    int32_t formatindex = 0;
    std::string boxname;
    bool allowpreview = false;
    bool showpreview = false;
    std::string previewed;
    std::string listmessage;

    // What the last listing used, so the timer sees what changed.
    std::string listedfolder;
    std::string listedmasks;
    bool everlisted = false;
    bool pictureswaiting = false;  // the list may hold folders whose picture was not looked at
    int64_t nextcheck = 0;
    int64_t nextpreview = 0;
    std::string favouritestext;
    // Range selection: where a plain click put the anchor and where a
    // shifted click ended the run.
    int32_t rangeanchor = 0;
    int32_t rangeend = 0;

    tnavlist* list = nullptr;
    tbasictitle* listtitle = nullptr;
    tnavlist* favlist = nullptr;
    tbasictitle* favtitle = nullptr;
    tbasiccontrol* previewarea = nullptr;
    tbasictitle* previewtitle = nullptr;
    tbasicedit* namebox = nullptr;
    tbasictitle* nametitle = nullptr;
    tbasictoolbar* formatbox = nullptr;
    tbasictitle* formattitle = nullptr;
    tbasictoolbar* topbar = nullptr;
    tbasictoolbar* bottombar = nullptr;
};

// A name as the list shows it: bytes that are not valid UTF-8 become the
// replacement character U+FFFD, so a name in a legacy code page is visibly
// odd instead of silently misread. The entry keeps its real bytes.
std::string shownname(const std::string& name);
