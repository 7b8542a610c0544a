// Section index:
//   shown names
//   entry display
//   queries: iteminfo, fullname, selectedfolder, itemtype
#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/nav/tbasicnav.h"
#include "fenncore/data/textformat.h"
#include "fenncore/files/filetypes.h"
#include "fenncore/files/listfolder.h"
#include "fenncore/files/paths.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/platform/platformutf8.h"

// ---- shown names -------------------------------------------------------------------

std::string shownname(const std::string& name) {
    static const char replacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(name.size());
    // The header never advances i; platformutf8next moves it past one character, or past a single
    // broken byte, so every pass consumes at least one byte.
    for (size_t i = 0; i < name.size();) {
        const size_t from = i;
        platformutf8next(name, i);
        // The decoder steps over a broken byte on its own, as it steps over
        // an ASCII character; only well-formed sequences are kept.
        if (i - from > 1 || static_cast<unsigned char>(name[from]) < 0x80) {
            // Kept bytes are either a sequence of two or more bytes or one ASCII byte. For
            // example, C3 A9 gives i - from == 2 and is copied, while a lone C3 gives 1 with a
            // high byte and becomes one replacement sequence.
            out.append(name, from, i - from);
        } else {
            out += replacement;
        }
    }
    return out;
}

// ---- entry display -----------------------------------------------------------------

bool tbasicnav::entry(int32_t index, tlistitem& out) const {
    // counts is refreshed by relist, so this check keeps listget within the entries of the last
    // listing.
    if (index < 0 || index >= counts.total) return false;
    return listget(&buffer, index, out);
}

std::string tbasicnav::summary() const {
    // Two spaces part the caption from the counts, as in "Docs  3 folders, 1 file". A list message
    // replaces the counts entirely.
    std::string text = caption().empty() ? std::string() : caption() + "  ";
    if (!listmessage.empty()) return text + listmessage;
    text += thousands(counts.folders) + " folder" + (counts.folders == 1 ? "" : "s") + ", ";
    text += thousands(counts.files) + " file" + (counts.files == 1 ? "" : "s");
    if (oversizecount > 0) text += ", " + thousands(oversizecount) + " over the size limit";
    return text;
}

namespace {

// The last component of a place: "Documents" for "/home/ann/Documents/",
// the root itself for "/", a drive root such as "c:\" as "C:".
std::string placename(const std::string& name) {
    std::string part = lastpart(name);
    // When lastpart answers "?", the whole name is used as the place name.
    if (part == "?") part = name;
    // Only a lowercase letter followed by a colon is raised, by subtracting 32: 'c' (99) becomes
    // 'C' (67).
    if (part.size() == 2 && part[1] == ':' && part[0] >= 'a' && part[0] <= 'z') part[0] = static_cast<char>(part[0] - 32);
    return part;
}

} // namespace

void tbasicnav::entryitem(int32_t index, tmenuitem& out) const {
    out = tmenuitem{};
    tlistitem e;
    if (!entry(index, e)) {
        // An index with no entry still yields a numbered placeholder row instead of an empty item.
        out.caption = "list__" + std::to_string(index);
        out.hint = "list.label__" + std::to_string(index);
        out.icon = iconnew20;
        return;
    }
    out.icon = iconshown(e.icon);
    switch (e.kind) {
    case listkindheading:
        out.heading = true;
        out.icon = iconnone;
        // Only a nameless heading in row 0 carries the folder summary. Other headings show their
        // own name and label.
        if (index == 0 && e.name.empty()) {
            out.caption = summary();
        } else {
            out.caption = shownname(e.name);
            out.hint = e.label;
        }
        break;
    case listkindpath:
        if (e.name.empty()) {
            out.caption = "Home";
            out.icon = iconhome20;
            break;
        }
        out.caption = shownname(placename(e.name));
        out.hint = shownname(e.label);
        {
            // Path entries step in by one level each below the home entry.
            tlistitem first;
            // home is the row of the home entry, which is row 0 unless another entry comes first.
            // With a path entry in row 0, row 3 gets indent 15; otherwise row 3 gets 10. Rows at
            // or above home get 0.
            const int32_t home = entry(0, first) && first.kind == listkindpath ? 0 : 1;
            out.indent = 5 * std::max(index - home, 0);
        }
        break;
    case listkinddrive:
        out.caption = shownname(placename(e.name));
        out.hint = shownname(e.label);
        break;
    case listkindfolder:
        out.caption = shownname(e.name);
        out.hint = shownname(e.label);
        break;
    default:
        out.caption = shownname(e.name);
        // Files outside the size window stay listed but cannot be chosen.
        if (oversize(e)) {
            // Out of reach of the job: greyed out, its size saying why.
            out.enabled = false;
            out.caption += "\t" + sizetext(e.size);
            out.hint = "Over the size limit: " + sizetext(e.size);
        }
        break;
    }
}

// ---- queries: iteminfo, fullname, selectedfolder, itemtype ---------------------------

bool tbasicnav::iteminfo(int32_t index, bool wantname, tnavinfo& info) const {
    info = tnavinfo{};
    if (list == nullptr) return false;
    // currentitem stands for whatever row the list cursor is on.
    if (index == currentitem) index = list->cursor();
    if (index < 0 || index >= counts.total) return false;
    if (!entry(index, info.entry)) return false;
    if (!info.entry.detailed && (info.entry.kind == listkindfile || info.entry.kind == listkindfolder)) {
        // Listed by name only: the size and time are read now, once, and
        // kept in the list.
        listreaddetails(&buffer, folder, index, 1, true);
        // The entry is read again so that info holds the details just stored.
        entry(index, info.entry);
    }
    info.current = list->cursor();
    info.selected = list->selectionlength();
    // Only files report a size; everything else gets -1.
    info.size = info.entry.kind == listkindfile ? info.entry.size : -1;
    info.placecount = counts.places;
    info.foldercount = counts.folders;
    info.filecount = counts.files;
    // Rows run as places, then folders, then files, and relative counts within the region. With 2
    // places and 3 folders, row 6 is file 1. A row past all three regions sets none of the flags.
    if (index < counts.places) {
        info.inplaces = true;
        info.relative = index;
    } else if (index < counts.places + counts.folders) {
        info.infolders = true;
        info.relative = index - counts.places;
    } else if (index < counts.places + counts.folders + counts.files) {
        info.infiles = true;
        info.relative = index - counts.places - counts.folders;
    }
    if (wantname) info.fullname = fullname(index);
    return true;
}

std::string tbasicnav::fullname(int32_t index) const {
    switch (style()) {
    case tnavstyle::openform:
    case tnavstyle::saveform: return typedfullname();
    case tnavstyle::folderform: return folder;
    case tnavstyle::favouritesform:
    case tnavstyle::favourites: {
        // For currentitem, the favourites cursor is used; with no favourites list, -1 yields an
        // empty name.
        const int32_t at = index == currentitem ? (favlist != nullptr ? favlist->cursor() : -1) : index;
        return at >= 0 && at < favourites.count ? localpath(favourites.value(at)) : std::string();
    }
    case tnavstyle::navigate:
    case tnavstyle::browser:
    case tnavstyle::files: {
        if (list == nullptr) return std::string();
        tlistitem e;
        if (!entry(index == currentitem ? list->cursor() : index, e)) return std::string();
        if (e.kind == listkindpath || e.kind == listkinddrive) return e.name;
        // Folders end with a separator through asfolder, while files are the plain folder plus
        // name.
        if (e.kind == listkindfolder) return asfolder(folder + e.name);
        if (e.kind == listkindfile) return folder + e.name;
        return std::string();
    }
    default: return std::string();
    }
}

std::string tbasicnav::selectedfolder() const {
    tlistitem e;
    if (list != nullptr && entry(list->cursor(), e)) {
        if (e.kind == listkindpath || e.kind == listkinddrive) return e.name;
        if (e.kind == listkindfolder) return withslash(folder + e.name);
    }
    // With no list, no valid cursor row or a cursor on a file, the shown folder is the answer.
    return folder;
}

int32_t tbasicnav::itemtype() const {
    // The form styles always report a file, since their item is the typed name, not the list
    // cursor.
    if (style() == tnavstyle::openform || style() == tnavstyle::saveform) return listkindfile;
    tlistitem e;
    // listkindreserved marks that there is no list or no entry under its cursor.
    if (list == nullptr || !entry(list->cursor(), e)) return listkindreserved;
    return e.kind;
}

// Non-file items have no extension here.
std::string tbasicnav::currentext() const { return itemtype() == listkindfile ? extlower(fullname()) : std::string(); }
