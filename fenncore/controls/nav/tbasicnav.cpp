// Section index:
//   helpers
//   creation and styles
//   parts and layout
//   timer work and listing
//   list clicks
//   formats and the name box
//   preview
//   settings and dialogs
#include "fenncore/controls/nav/tbasicnav.h"

#include "fenncore/controls/menus/menupopup.h"
#include "fenncore/controls/base/scrollgeometry.h"
#include "fenncore/controls/text/tbasicedit.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/bars/tbasictitle.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/controls/text/tlinetext.h"
#include "fenncore/controls/nav/tnavhistory.h"
#include "fenncore/files/filetypes.h"
#include "fenncore/files/drives.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/files/listfolder.h"
#include "fenncore/files/paths.h"
#include "fenncore/files/tvars8.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/imaging/tpicturecache.h"
#include "fenncore/system/keycodes.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tinput.h"
#include "fenncore/system/tlayer.h"

#include <algorithm>

// ---- helpers ------------------------------------------------------------------------

namespace {

// Which parts a style shows.
bool liststyles(tnavstyle style) {
    return style == tnavstyle::navigate || style == tnavstyle::browser || style == tnavstyle::folderform ||
           style == tnavstyle::openform || style == tnavstyle::saveform || style == tnavstyle::files;
}
bool favouritestyles(tnavstyle style) {
    return style == tnavstyle::favouritesform || style == tnavstyle::favourites || style == tnavstyle::folderform ||
           style == tnavstyle::openform || style == tnavstyle::saveform;
}
bool formstyles(tnavstyle style) { return style == tnavstyle::openform || style == tnavstyle::saveform; }
bool ownbars(tnavstyle style) {
    return style == tnavstyle::favouritesform || style == tnavstyle::navigate || style == tnavstyle::folderform ||
           style == tnavstyle::openform || style == tnavstyle::saveform;
}
// The favourites styles show no folder, so they go nowhere.
bool favouritesonly(tnavstyle style) { return style == tnavstyle::favouritesform || style == tnavstyle::favourites; }

// The folder picture of a folder belongs to the folder, not to its contents.
constexpr const char* folderpicture = ".wz.tea";

// Each navigator gets its own owner number for the folder pictures of its
// list and of its favourites.
int32_t nextowner() {
    static int32_t counter = 1000;
    return ++counter;
}

} // namespace

// ---- creation and styles ------------------------------------------------------------

tbasicnav::tbasicnav(tbasiccontrol* owner) : tbasiccontrol(owner, false) {
    fill = true;
    setmargin(0);
    listowner = nextowner();
    favowner = nextowner();
    setready();
}

tbasicnav::~tbasicnav() {
    tpicturecache::shared().dropowner(listowner);
    tpicturecache::shared().dropowner(favowner);
}

void tbasicnav::setstyle(tnavstyle value) {
    const auto number = static_cast<int32_t>(value);
    navstyle = number < static_cast<int32_t>(tnavstyle::none) || number > static_cast<int32_t>(tnavstyle::files)
                   ? tnavstyle::none
                   : value;
    createparts();
    showparts();
    fillbottombar();
    // The navigator decides what a choice in the favourites list does: a key
    // that only moves the cursor must not end the favourites form.
    if (favlist != nullptr) favlist->closeonchoose = false;
    rebuild = true;
    requestlayout();
    requestpaint();
}

void tbasicnav::setname(const std::string& value) {
    const bool renamed = !sametext(value, navname);
    navname = value;
    if (list == nullptr) return;
    tnavhistory::shared().record(navname, folder, list->scrollposition(), list->cursor(), renamed);
}

void tbasicnav::gofolder(const std::string& target) {
    if (favouritesonly(style())) return;
    pending = target.empty() || sametext(target, "home") ? std::string("home") : withslash(target);
}

void tbasicnav::gopath(const std::string& path) {
    size_t at = std::string::npos;
    for (size_t i = path.size(); i > 0; --i) {
        if (isseparator(path[i - 1])) {
            at = i - 1;
            break;
        }
    }
    std::string where;
    std::string name;
    if (at == std::string::npos) {
        if (path.size() >= 2 && path[1] == ':') where = path;
        else name = path;
    } else {
        where = path.substr(0, at + 1);
        name = path.substr(at + 1);
    }
    pending = where.empty() ? std::string("home") : where;
    pendingname = name;
}

bool tbasicnav::openpath(const std::string& text) {
    size_t from = text.find_first_not_of(" \t");
    size_t to = text.find_last_not_of(" \t\r\n");
    std::string path = from == std::string::npos ? std::string() : text.substr(from, to - from + 1);
    if (path == "~" || path.compare(0, 2, "~/") == 0) path = homefolder() + path.substr(std::min<size_t>(path.size(), 2));
    if (path.empty() || unsafefolder(path)) return false;
    if (folderexists(path)) {
        gofolder(path);
        return true;
    }
    if (fileexists(path)) {
        gopath(path);
        selectonce = true;
        return true;
    }
    if (system() != nullptr) system()->helpline = "Not found: \"" + shownname(path) + "\"";
    return false;
}

void tbasicnav::setsort(int32_t order) {
    order = std::clamp(order, 0, sortordercount - 1);
    if (order == sortorder) return;
    sortorder = order;
    resort = true;
}

std::string tbasicnav::currentfolder() const { return favouritesonly(style()) ? std::string() : folder; }

bool tbasicnav::hasprev() const { return list != nullptr && tnavhistory::shared().hasprev(navname); }

bool tbasicnav::hasnext() const { return list != nullptr && tnavhistory::shared().hasnext(navname); }

void tbasicnav::setmasks(const std::string& include, const std::string& exclude) {
    if (include == includemask && exclude == excludemask) return;
    includemask = include;
    excludemask = exclude;
    rebuild = true;
}

void tbasicnav::setalwaysmask(const std::string& mask) {
    if (mask == alwaysmask) return;
    alwaysmask = mask;
    rebuild = true;
}

void tbasicnav::setsizewindow(int64_t minimum, int64_t maximum) {
    if (minimum == sizemin && maximum == sizemax) return;
    sizemin = minimum;
    sizemax = maximum;
    rebuild = true;
}

// ---- parts and layout ---------------------------------------------------------------

void tbasicnav::createparts() {
    const tnavstyle s = style();
    if (liststyles(s) && list == nullptr) {
        listtitle = new tbasictitle(this, "Navigation");
        list = new tnavlist(this);
        list->help = "Select a file or folder";
        list->closeonchoose = false;
        list->setcustomcount(0);
        list->menuenabled = true;
        list->onitem = [this](const tbasicmenu&, int32_t index, tmenuitem& it) { entryitem(index, it); };
        list->onchoose = [this](tbasicmenu&) { listchosen(*list); };
        list->onmenuafter = [this](tbasiccontrol&, const std::string&, std::string&, int32_t&, tstr8& menu) {
            buildlistmenu(menu);
        };
        list->onmenuchosen = [this](tbasiccontrol&, const std::string&, int32_t, const std::string& text, int32_t) {
            return command(text);
        };
        // The list handles its own pointer input; a right click there opens
        // the navigator's list menu.
        list->onmenuclick = [this](tnavlist&) { showmenu(); };
    }
    if (favouritestyles(s) && favlist == nullptr) {
        favtitle = new tbasictitle(this, "Favourites");
        favlist = new tnavlist(this);
        favlist->help = "Jump to favourite folder";
        favlist->setcursorlist();
        favlist->onchoose = [this](tbasicmenu&) { favouritechosen(*favlist); };
    }
    if (formstyles(s) && previewarea == nullptr) {
        previewtitle = new tbasictitle(this, "Preview");
        previewarea = new tbasiccontrol(this);
        previewarea->setcaption("Preview");
        previewarea->help = "File Preview";
        previewarea->picturemode = 1;
        nametitle = new tbasictitle(this, "Name");
        namebox = new tbasicedit(this, "Type a filename");
        namebox->help = "Type a filename";
        // What the user types is taken as it stands; it is made safe when the
        // full name is put together.
        namebox->ontextchange = [this](tbasicedit& box) { boxname = box.text(); };
        formattitle = new tbasictitle(this, "Format");
        formatbox = new tbasictoolbar(this);
        formatbox->help = "Select file format";
        formatbox->oncommand = [this](tbasictoolbar& t) { toolbarcommand(t); };
        setformat(formatindex);
    }
    if (ownbars(s) && topbar == nullptr) {
        topbar = new tbasictoolbar(this);
        filltoolbar(*topbar);
        topbar->oncommand = [this](tbasictoolbar& t) { toolbarcommand(t); };
    }
    if (ownbars(s) && bottombar == nullptr) {
        bottombar = new tbasictoolbar(this);
        bottombar->oncommand = [this](tbasictoolbar& t) { toolbarcommand(t); };
    }
}

void tbasicnav::showparts() {
    const tnavstyle s = style();
    const auto show = [](tbasiccontrol* c, bool value) {
        if (c != nullptr) c->setvisible(value);
    };
    show(list, liststyles(s));
    show(listtitle, liststyles(s));
    show(favlist, favouritestyles(s));
    show(favtitle, favouritestyles(s));
    show(previewtitle, formstyles(s) && showpreview);
    show(previewarea, formstyles(s) && showpreview);
    show(nametitle, formstyles(s));
    show(namebox, formstyles(s));
    show(formattitle, formstyles(s));
    show(formatbox, formstyles(s));
    show(topbar, ownbars(s));
    show(bottombar, ownbars(s));
}

void tbasicnav::fillbottombar() {
    if (bottombar == nullptr) return;
    bottombar->clearlinks();
    const tnavstyle s = style();
    if (s == tnavstyle::favouritesform) {
        bottombar->addtimedlink("Close", iconclose20, 300, "Close window", "dlg:", 0);
        return;
    }
    const bool chooser = s == tnavstyle::navigate || s == tnavstyle::folderform;
    if (chooser) bottombar->addlink("Select", iconok20, "Select folder", "dlg:", 1);
    if (s == tnavstyle::openform) bottombar->addlink("Open", iconopen20, "Open file", "nav.openprompt");
    if (s == tnavstyle::saveform) bottombar->addlink("Save", iconsave20, "Save file", "nav.saveprompt");
    if (chooser || formstyles(s)) {
        bottombar->addtimedlink("Cancel", iconclose20, 300, "Close window", "dlg:", 0);
        bottombar->addlink("Common Folder", iconhome20, "Goto common folder", "nav.commonfolder");
    }
}

void tbasicnav::arrange() {
    const int32_t z = zoom();
    const int32_t gap = 2 * z;
    const int32_t bw = borderwidth();
    const trect b = bounds();
    const int32_t left = b.left + bw;
    const int32_t right = b.right - bw;
    const int32_t width = std::max(right - left + 1, 0);
    int32_t top = b.top + bw;
    int32_t bottom = b.bottom - bw;
    // A navigator squeezed below the height of its parts gives each part
    // only the room that is left, so none reaches out of it.
    if (bottombar != nullptr && bottombar->visible()) {
        const int32_t h = std::clamp(bottombar->heightfor(width), 0, std::max(bottom - top + 1, 0));
        bottombar->setbounds(trect{left, bottom - h + 1, right, bottom});
        bottom -= h + gap;
    }
    if (topbar != nullptr && topbar->visible()) {
        const int32_t h = std::clamp(topbar->heightfor(width), 0, std::max(bottom - top + 1, 0));
        topbar->setbounds(trect{left, top, right, top + h - 1});
        top += h + gap;
    }
    // A title with the part below it, from `from` down to `to`. Where the
    // room is too low for the title and three rows of a list below it, the
    // title gives its room to the list: rows are what the user came for, and
    // the title is back as soon as the room allows both.
    const auto stack = [](tbasictitle* title, tbasiccontrol* part, int32_t l, int32_t r, int32_t from, int32_t to) {
        int32_t y = std::min(from, to + 1);
        if (title != nullptr) {
            const int32_t room = std::max(to - y + 1, 0);
            int32_t h = std::clamp(title->heightfor(r - l + 1), 0, room);
            if (const auto* rows = dynamic_cast<const tbasicmenu*>(part)) {
                if (room < h + keptcontentroom(rows->rowheight(), 2 * rows->borderwidth())) h = 0;
            }
            title->setbounds(trect{l, y, r, y + h - 1});
            y += h;
        }
        if (part != nullptr) part->setbounds(trect{l, y, r, std::max(to, y - 1)});
    };
    const int32_t leftright = left + width * 35 / 100 - 1;
    const int32_t rightleft = leftright + 1 + gap;
    switch (navstyle) {
    case tnavstyle::favouritesform:
    case tnavstyle::favourites: stack(favtitle, favlist, left, right, top, bottom); break;
    case tnavstyle::navigate:
    case tnavstyle::browser:
    case tnavstyle::files: stack(listtitle, list, left, right, top, bottom); break;
    case tnavstyle::folderform:
        stack(favtitle, favlist, left, leftright, top, bottom);
        stack(listtitle, list, rightleft, right, top, bottom);
        break;
    case tnavstyle::openform:
    case tnavstyle::saveform: {
        const int32_t boxh =
            std::max(formatbox->heightfor(leftright - left + 1), namebox->heightfor(right - rightleft + 1));
        const int32_t titleh = nametitle->heightfor(right - rightleft + 1);
        const int32_t boxtop = bottom - boxh + 1;
        const int32_t titletop = boxtop - titleh;
        formatbox->setbounds(trect{left, boxtop, leftright, bottom});
        namebox->setbounds(trect{rightleft, boxtop, right, bottom});
        formattitle->setbounds(trect{left, titletop, leftright, boxtop - 1});
        nametitle->setbounds(trect{rightleft, titletop, right, boxtop - 1});
        const int32_t above = titletop - gap;
        if (showpreview) {
            const int32_t middle = (top + above) / 2;
            stack(previewtitle, previewarea, left, leftright, top, middle);
            stack(favtitle, favlist, left, leftright, middle + 1 + gap, above);
        } else {
            stack(favtitle, favlist, left, leftright, top, above);
        }
        stack(listtitle, list, rightleft, right, top, above);
        break;
    }
    default: break;
    }
    tbasiccontrol::arrange();
}

void tbasicnav::paint() {
    // The parts draw everything; the navigator only fills the gaps between
    // them.
    tbasiccontrol::paint();
}

int64_t tbasicnav::idletime() const {
    int64_t least = tbasiccontrol::idletime();
    for (const tbasiccontrol* c : {static_cast<const tbasiccontrol*>(list), static_cast<const tbasiccontrol*>(favlist),
                                   static_cast<const tbasiccontrol*>(namebox), static_cast<const tbasiccontrol*>(formatbox)}) {
        if (c != nullptr) least = std::min(least, c->idletime());
    }
    return least;
}

// ---- timer work and listing ---------------------------------------------------------

void tbasicnav::timerwork() {
    bool changed = false;
    if (!pending.empty()) {
        openpending();
        changed = true;
    }
    if (rebuild) {
        rebuild = false;
        changed = true;
    }
    const int64_t now = msclock();
    if (changed || now >= nextcheck) {
        nextcheck = now + 250;
        if (list != nullptr) list->keepposition = true;
        if (favlist != nullptr) favlist->keepposition = true;
        if (formstyles(style()) && formatindex < formatcount()) includemask = formats[formatindex].filter;
        if (everlisted && includemask + "|" + excludemask + "|" + alwaysmask != listedmasks) changed = true;
        // A folder that went away while shown is listed again, which leaves
        // its path entries and says why the rest is missing.
        if (everlisted && listmessage.empty() && !folder.empty() && !folderexists(folder)) changed = true;
        if (topbar != nullptr && topbar->visible()) synctoolbar(*topbar);
        if (bottombar != nullptr && bottombar->visible()) synctoolbar(*bottombar);
    }
    if (list != nullptr && (changed || resort)) relist(!changed);
    else if (changed) loadfavourites();
    if (pictureswaiting && list != nullptr) loadwaitingpictures();
    takependingname();
    updatepreview();
}

void tbasicnav::openpending() {
    std::string target = pending;
    pending.clear();
    const bool historymove = !target.empty() && target[0] == ':';
    if (historymove) target.erase(0, 1);
    target = sametext(target, "home") ? std::string() : asfolder(target);
    if (!historymove && list != nullptr) tnavhistory::shared().record(navname, target, 0, 0, false);
    folder = target;
}

void tbasicnav::relist(bool sortonly) {
    resort = false;
    if (!sortonly || !everlisted) {
        listmessage.clear();
        // Every list style lists files except the folder form; only the
        // files style leaves the folders and path entries out.
        const tnavstyle s = style();
        const bool files = liststyles(s) && s != tnavstyle::folderform;
        const bool folders = liststyles(s) && s != tnavstyle::files;
        // Names beginning with "." are listed like any other, so that such
        // files can be encrypted and decrypted too; only the folder picture
        // stays out. Files over the size window stay in, shown out of reach,
        // so that a folder never looks empty when it is not.
        const std::string exclude = excludemask + (excludemask.empty() ? "" : ";") + folderpicture;
        // The order is applied afterwards. Sizes and times are read only
        // where the size window needs them; the rest come when an order or a
        // query asks for them.
        const bool ok = listfolder(listowner, &buffer, sortasis, alwaysmask, sizemax, sizemin, files, folders, folders,
                                   exclude, includemask, folder, tlistdetails::needed, toversize::keep);
        if (!ok) {
            listmessage = folder.empty() ? std::string("The drives could not be listed")
                                         : "This folder cannot be read: \"" + shownname(folder) + "\"";
        }
        countoversize();
        listedmasks = includemask + "|" + excludemask + "|" + alwaysmask;
        pictureswaiting = true;
    }
    if (sortorder == sortsize || sortorder == sortsizedown || sortorder == sortdate || sortorder == sortdatedown) {
        // Folders always go by name; only the files' details are needed.
        tlistcounts c;
        if (!folder.empty() && listinfo(&buffer, c)) listreaddetails(&buffer, folder, 0, c.total, false);
    }
    listsort(&buffer, sortorder);
    listinfo(&buffer, counts);
    const bool moved = !everlisted || folder != listedfolder;
    if (moved || list->count() != counts.total) {
        // A new count resets the list to a cursor list; the owner's choice
        // of range selection stays.
        const tbasicmenu::tstyle chosen = list->style();
        list->setcustomcount(counts.total);
        list->setstyle(chosen);
    }
    if (moved) {
        everlisted = true;
        listedfolder = folder;
        restoreposition();
        ++changecount;
    }
    list->help = listmessage.empty() ? std::string("Select a file or folder") : listmessage;
    if (!listmessage.empty() && system() != nullptr) system()->helpline = listmessage;
    list->requestpaint();
    loadfavourites();
}

void tbasicnav::loadwaitingpictures() {
    // A step's share: the window stays responsive while a folder of many
    // pictured folders fills in over the next steps.
    tpicturebudget budget = picturebudget(20, int64_t{16} * 1024 * 1024);
    listfolderpictures(listowner, &buffer, folder, list->scrollposition(), list->rowsperpage() + 1, budget);
    pictureswaiting = listfolderpictures(listowner, &buffer, folder, 0, counts.total, budget);
    list->requestpaint();
}

bool tbasicnav::oversize(const tlistitem& e) const {
    if (e.kind != listkindfile || !e.detailed) return false;
    if (e.size >= sizemin && (sizemax < 0 || e.size <= sizemax)) return false;
    return !maskmatch(e.name, alwaysmask);
}

void tbasicnav::countoversize() {
    oversizecount = 0;
    tlistcounts c;
    if ((sizemin <= 0 && (sizemax < 0 || sizemax >= nolimit)) || !listinfo(&buffer, c)) return;
    tlistitem e;
    for (int32_t i = c.places + c.folders; i < c.total; ++i) {
        if (listget(&buffer, i, e) && oversize(e)) ++oversizecount;
    }
}

void tbasicnav::restoreposition() {
    tnavhistory::tentry e;
    if (!navname.empty() && tnavhistory::shared().current(navname, e) && sametext(e.folder, folder)) {
        list->select(e.item, 1);
        list->scrollto(e.scroll);
    } else {
        list->select(0, 1);
        list->scrollto(0);
    }
    rangeanchor = rangeend = list->cursor();
}

void tbasicnav::takependingname() {
    if (pendingname.empty()) return;
    const std::string wanted = pendingname;
    pendingname.clear();
    if (formstyles(style())) setnametext(wanted);
    const bool once = selectonce;
    selectonce = false;
    if (list == nullptr || !(formstyles(style()) || selectnamed || once)) return;
    tlistitem e;
    int32_t found = -1;
    for (int32_t i = counts.places; i < counts.total; ++i) {
        if (!listget(&buffer, i, e)) continue;
        if (e.name == wanted) {
            found = i;
            break;
        }
        if (found < 0 && sametext(e.name, wanted)) found = i;
    }
    if (found < 0) return;
    list->selectandshow(found);
    rangeanchor = rangeend = found;
}

// ---- list clicks --------------------------------------------------------------------

void tbasicnav::listchosen(tnavlist& source) {
    if (system() == nullptr) return;
    const tinput& event = source.handling();
    const int32_t index = source.chosenindex;
    const bool bykey = event.iskey();
    const bool shift = event.modifiers.shift;
    const bool ctrl = event.modifiers.ctrl;
    const bool range = source.style() == tbasicmenu::tstyle::range;
    bool open = false;
    if (bykey) {
        open = event.keyonly() == keycode::enter;
    } else if (event.doubleclick) {
        open = true;
    } else if (!guisettings().doubleclicks && !shift && !ctrl) {
        // A click with Shift or Ctrl selects; it never opens.
        const int32_t strip = std::max(40 * zoom(), source.rowheight());
        open = !range || event.at.x <= strip;
    }
    if (!open) {
        if (range && shift) {
            rangeend = index;
            selectrun(rangeanchor, rangeend);
        } else if (range && ctrl && !bykey) {
            source.toggle(index);
            rangeanchor = rangeend = index;
        } else {
            source.select(index, 1);
            rangeanchor = rangeend = index;
        }
    }
    if (open) {
        openentry(index);
    } else if (formstyles(style())) {
        // The open and save forms take a file's name at the first click.
        tlistitem e;
        if (entry(index, e) && e.kind == listkindfile) setnametext(e.name);
    }
    recordhere();
    // The owner may free the navigator in its hook; nothing follows it.
    changed();
}

void tbasicnav::recordhere() {
    if (list == nullptr) return;
    tnavhistory::shared().record(navname, folder, list->scrollposition(), list->cursor(), true);
}

void tbasicnav::openentry(int32_t index) {
    tlistitem e;
    if (!entry(index, e)) return;
    if (e.kind == listkindpath || e.kind == listkinddrive) gofolder(e.name.empty() ? std::string("home") : e.name);
    else if (e.kind == listkindfolder) gofolder(folder + e.name);
    else if (e.kind == listkindfile && formstyles(style())) setnametext(e.name);
}

void tbasicnav::favouritechosen(tnavlist& source) {
    const int32_t index = source.chosenindex;
    if (index < 0 || index >= favourites.count) return;
    // The favourites form's owner reads the choice from the cursor.
    source.select(index, 1);
    // The list reports every cursor move as a choice; only Enter, Space or
    // a click takes the favourite, so the arrow keys can walk the list.
    const tinput& event = source.handling();
    const int32_t key = event.iskey() ? event.keyonly() : keycode::none;
    if (key != keycode::none && key != keycode::enter && key != ' ') return;
    if (style() == tnavstyle::favouritesform) {
        // The favourites form ends with the favourite as its answer.
        tbasiccontrol* w = windowof();
        if (w != nullptr && w != this && w->layer() >= layerwindow) {
            w->resultcode = 1;
            w->setvisible(false);
        }
    } else if (style() != tnavstyle::favourites) {
        gofolder(localpath(favourites.value(index)));
    }
    changed();
}

// ---- formats and the name box --------------------------------------------------------

namespace {

// The one extension of a filter such as "*.txt"; "" for "*", for joined
// filters and for anything else.
std::string singleextension(const std::string& filter) {
    if (filter.size() < 3 || filter.compare(0, 2, "*.") != 0) return std::string();
    const std::string ext = filter.substr(2);
    if (ext.find_first_of("*;?") != std::string::npos) return std::string();
    std::string lower = ext;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return lower;
}

} // namespace

void tbasicnav::setformats(const std::string& keys) {
    formats.clear();
    size_t at = 0;
    while (at <= keys.size() && formatcount() < maxformats) {
        size_t end = keys.find(';', at);
        if (end == std::string::npos) end = keys.size();
        tformat f;
        if (filetype(keys.substr(at, end - at), f.caption, f.key, f.filter)) {
            const std::string ext = singleextension(f.filter);
            f.icon = ext.empty() ? iconplain : fileicon("x." + ext);
            formats.push_back(f);
        }
        at = end + 1;
    }
    formatindex = 0;
    setformat(0);
}

void tbasicnav::setformat(int32_t index) {
    formatindex = std::clamp(index, 0, std::max(formatcount() - 1, 0));
    if (formatbox != nullptr) {
        formatbox->clearlinks();
        if (formatindex < formatcount()) {
            const tformat& f = formats[formatindex];
            formatbox->addlink(f.caption, f.icon, "Select file format", "nav.format");
        }
    }
    if (formatindex < formatcount()) includemask = formats[formatindex].filter;
    setnametext(boxname);
    rebuild = true;
}

void tbasicnav::formatmenu() {
    if (system() == nullptr || formats.empty()) return;
    tstr8 menu;
    beginmenu(menu);
    for (int32_t i = 0; i < formatcount(); ++i) {
        additem(menu, formats[i].icon, formats[i].caption, true, menunoshortcut, i + 1, "mask", formats[i].caption);
    }
    finishmenu(menu);
    tmenuchoice choice;
    if (showpopupmenu(*system(), menu, "Available Formats", tbasicmenu::tstyle::plain, 1, formatbox, "", choice))
        setformat(choice.code - 1);
}

void tbasicnav::setnametext(const std::string& text) {
    std::string name = namesafe(nameof(text));
    if (formatindex < formatcount()) {
        const std::string ext = singleextension(formats[formatindex].filter);
        if (!ext.empty() && extlower(name) == ext) name = noext(name);
    }
    boxname = name;
    if (namebox != nullptr && namebox->text() != boxname) namebox->settext(boxname);
}

std::string tbasicnav::typedfullname() const {
    std::string name = namesafe(nameof(boxname));
    if (name.empty()) return std::string();
    if (formatindex < formatcount()) {
        const std::string ext = singleextension(formats[formatindex].filter);
        if (!ext.empty() && extlower(name) != ext) name += "." + ext;
    }
    return folder + name;
}

// ---- preview ------------------------------------------------------------------------

void tbasicnav::setpreviewallowed(bool value) { allowpreview = value; }

void tbasicnav::updatepreview() {
    const bool want = formstyles(style()) && allowpreview && preview && previewarea != nullptr;
    if (want != showpreview) {
        showpreview = want;
        showparts();
        requestlayout();
    }
    if (!showpreview) return;
    const int64_t now = msclock();
    if (now < nextpreview) return;
    nextpreview = now + 100;
    const std::string name = formstyles(style()) ? typedfullname() : fullname();
    if (name == previewed) return;
    previewed = name;
    if (!name.empty() && fileexists(name)) previewarea->loadpicture(name, false);
    previewtitle->setcaption(name.empty() ? std::string("Preview") : "Preview - " + shownname(nameof(name)));
}

// ---- settings and dialogs -----------------------------------------------------------

bool tbasicnav::loadsettings(tvars8& store, const std::string& prefix) {
    setsort(std::clamp(store.getidef(prefix + ".sort", 0), 0, sortordercount - 1));
    if (allowpreview) preview = store.getbdef(prefix + ".preview", false);
    return true;
}

bool tbasicnav::savesettings(tvars8& store, const std::string& prefix) {
    store.seti(prefix + ".sort", sortorder);
    if (allowpreview) store.setb(prefix + ".preview", preview);
    return true;
}

tbasicnav::tdialoghook& tbasicnav::defaultdialog() {
    static tdialoghook hook;
    return hook;
}

bool tbasicnav::dialog(const std::string& kind, const std::string& title, const std::string& help, std::string& text) {
    const tdialoghook& hook = ondialog ? ondialog : defaultdialog();
    if (hook) {
        // A dialog runs a modal loop, in which the navigator's window may
        // close and free it; then there is nothing left to act on, and the
        // answer is no.
        bool alive = true;
        const bool answer = callhookfor<bool>(*this, alive, false, hook, *this, kind, title, help, text);
        return answer && alive;
    }
    if (kind == "query") return true;
    if (kind == "error" && system() != nullptr) system()->helpline = text;
    return false;
}
