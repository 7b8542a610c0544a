/*
 * Builds the file lists a listing control shows. listfolder starts the list, forgets the cached
 * folder icons and the owner's pictures, sets one picture budget, then fills the list with either
 * the home list or optional path entries followed by the folder's contents, and finishes it with
 * listend in every case, even after a failure or exception. addcontents decides from the masks
 * alone which entries need sizes and dates, reads those in one batch and adds the entries in name
 * order. listfolderpictures and listreaddetails later revisit display positions of a finished list
 * to settle negated picture icons and fill in unread details.
 */
#include "listfolder.h"

#include "fenncore/data/tstr8lease.h"
#include "fenncore/files/drives.h"
#include "fenncore/files/filelist.h"
#include "fenncore/files/filetypes.h"
#include "fenncore/files/paths.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/imaging/tpicturecache.h"
#include "fenncore/platform/platformfiles.h"
#include "fenncore/platform/tplatformfolder.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <vector>

namespace {

// Appends an entry that is not a file (heading, path or drive); only kind, icon, label and name
// vary between places, the other listadd arguments are the same for all.
bool addplace(tstr8* list, int32_t kind, int32_t icon, const std::string& label, const std::string& name) {
    return listadd(list, kind, icon, label, name, 0, 0, 0, 1, 1, 0, 0);
}

// Adds a home path entry with empty name, then one entry per separator in the folder, each named
// by the prefix up to and including that separator: "/a/b/" gives "/", "/a/" and "/a/b/". Each
// ancestor's icon draws on the shared budget, so once it is spent an ancestor gets its standard
// icon negated.
bool addpathentries(int32_t owner, tstr8* list, const std::string& folder, tpicturebudget& budget) {
    if (!addplace(list, listkindpath, 0, "", "")) return false;
    bool first = true;
    for (size_t i = 0; i < folder.size(); ++i) {
        if (!isseparator(folder[i])) continue;
        // The name keeps its trailing separator, which is the form foldericon and drivelabel are
        // given for folders here.
        const std::string name = folder.substr(0, i + 1);
        // The root is labelled with its drive, and so is any ancestor that is
        // itself the mount point of a drive.
        const bool labelled = first || driveatfolder(name) != nullptr;
        const std::string label = labelled ? drivelabel(name, true) : std::string();
        if (!addplace(list, listkindpath, foldericon(owner, name, &budget), label, name)) return false;
        first = false;
    }
    return true;
}

// Whether the size window can leave out any file at all.
bool sizelimited(int64_t maxsize, int64_t minsize) {
    // With minsize 0 and maxsize -1 (or INT64_MAX) no file can fall outside, so the window is off;
    // minsize 0 and maxsize 500 turns it on.
    return minsize > 0 || (maxsize >= 0 && maxsize < INT64_MAX);
}

// Size and date orders sort on every entry's details in listend, so with these orders the details
// are read even under tlistdetails::needed.
bool sortsbydetails(int32_t order) {
    return order == sortsize || order == sortsizedown || order == sortdate || order == sortdatedown;
}

// Setting detailed is what makes listreaddetails pass over this item later.
void takedetails(const tplatformitemdetails& d, tlistitem& item) {
    item.detailed = true;
    item.size = d.size;
    item.year = d.year;
    item.month = d.month;
    item.day = d.day;
    item.hour = d.hour;
    item.minute = d.minute;
    item.second = d.second;
}

// Answers false only when the folder cannot be read or an add fails; entries added before a
// failure stay in the list.
bool addcontents(int32_t owner, tstr8* list, const std::string& folder, bool files, bool folders,
                 const std::string& alwaysmask, int64_t maxsize, int64_t minsize, const std::string& excludemask,
                 const std::string& includemask, int32_t order, tlistdetails details, tpicturebudget& budget, toversize oversize) {
    tplatformfolder contents;
    std::string message;
    if (!contents.read(folder, message)) return false;
    // The directory's own order is arbitrary; adding in name order makes the
    // "As Is" orders repeatable.
    contents.sortbyname();
    const bool all = details == tlistdetails::all;
    const bool limited = sizelimited(maxsize, minsize);
    const bool bydetails = sortsbydetails(order);
    // Room for every entry at once, instead of growing by steps and copying
    // the list each time; entries are 29 bytes plus their name.
    const int64_t room = static_cast<int64_t>(list->len) + 29LL * contents.count() + contents.namebytes() + 4096;
    // Skipped when room reaches INT32_MAX / 2, which keeps the int32 cast in range; the list's
    // capacity is then left as it is.
    if (room < INT32_MAX / 2 && list->capacity < room) list->setcapacity(static_cast<int32_t>(room), false);
    // First what each entry needs: the masks cost no trip to the disk, and a
    // file they leave out needs no size; a file the always-listed mask names
    // is kept whatever its size. The sizes and dates wanted are then read in
    // one batch.
    enum : uint8_t { skip, plain, detailed, checked };
    std::vector<uint8_t> plan(static_cast<size_t>(contents.count()), skip);
    std::vector<int32_t> wanted;
    std::string name;
    for (int32_t i = 0; i < contents.count(); ++i) {
        if (contents.isfolder(i)) {
            // Folders pass no masks and no size window; they are only left out when folders are
            // not wanted.
            if (folders) plan[static_cast<size_t>(i)] = all ? detailed : plain;
        } else if (files) {
            const std::string_view view = contents.name(i);
            name.assign(view.data(), view.size());
            if (platformistempname(name)) continue;
            if (!maskmatch(name, includemask)) continue;
            if (!excludemask.empty() && maskmatch(name, excludemask)) continue;
            const bool sizematters = limited && !maskmatch(name, alwaysmask);
            // Example: with a window set and a name the always mask misses, the file is checked;
            // otherwise it is detailed when all details are wanted or the order sorts by them,
            // else plain.
            plan[static_cast<size_t>(i)] = sizematters ? checked : all || bydetails ? detailed : plain;
        }
        // wanted collects indices in ascending order, the same order the second loop visits them
        // in, so a running counter pairs each entry with its slot in read and found.
        if (plan[static_cast<size_t>(i)] >= detailed) wanted.push_back(i);
    }
    std::vector<tplatformitemdetails> read;
    std::vector<uint8_t> found;
    contents.details(wanted, read, found);

    // One item is reused for every entry, so its texts keep their memory.
    tlistitem item;
    tlistcounts counts;
    // Counts the detailed entries seen so far; it is advanced before the found test so a vanished
    // entry still uses up its slot.
    size_t next = 0;
    for (int32_t i = 0; i < contents.count(); ++i) {
        const uint8_t how = plan[static_cast<size_t>(i)];
        if (how == skip) continue;
        const std::string_view view = contents.name(i);
        item.name.assign(view.data(), view.size());
        // The reused item would otherwise carry the previous entry's details into a plain one;
        // detailed false marks it unread.
        item.detailed = false;
        item.size = 0;
        if (how >= detailed) {
            const size_t k = next++;
            // An item that vanished since the folder was read is left out.
            if (found[k] == 0) continue;
            takedetails(read[k], item);
            // Example: with minsize 100 and maxsize 500 a file of 600 bytes is outside; with a
            // negative maxsize only the lower bound applies. Under toversize::keep it is listed
            // with its size read.
            const bool outside = how == checked && (item.size < minsize || (maxsize >= 0 && item.size > maxsize));
            if (outside && oversize == toversize::drop) continue;
        }
        if (contents.isfolder(i)) {
            item.kind = listkindfolder;
            // folder already ends with a separator (withslash), so this is the child's full path
            // with its own trailing separator.
            item.icon = foldericon(owner, folder + item.name + pathsep, &budget);
        } else {
            item.kind = listkindfile;
            item.icon = fileicon(item.name);
        }
        if (!listcall("add", list, 0, item, counts)) return false;
    }
    return true;
}

} // namespace

// The budget may be null, in which case every folder picture is looked at. The rows are drive
// entries, so the special folders get the same kind and labels rules as drives.
bool listhome(int32_t owner, tstr8* list, tpicturebudget* budget) {
    if (!addplace(list, listkindheading, 0, "", "Drives")) return false;
    for (const tdriveinfo& d : presentdrives()) {
        const std::string label = drivelabel(d.folder, true);
        if (!addplace(list, listkinddrive, foldericon(owner, d.folder, budget), label, d.folder)) return false;
    }
    if (!addplace(list, listkindheading, 0, "", "Special Folders")) return false;

    struct tspecialrow {
        std::string folder;
        const char* label;
    };
    // Windows and system folders have no counterpart here and are left out.
    const tspecialrow rows[] = {
        {rootfolder(), ""},
        {makerfolder(), ""},
        {schemesfolder(), ""},
        {settingsfolder(), ""},
        {desktopfolder(), ""},
        {startmenufolder(), ""},
        {programsfolder(), ""},
        {portabletempfolder(), "Portable Temp"},
        {tempfolder(), "Temp"},
        {commontemp(), "Common Temp"},
    };
    // Folders already added, compared by exact text, so two rows naming the same folder add one
    // entry.
    std::vector<std::string> shown;
    for (const tspecialrow& row : rows) {
        // An empty folder text means the platform has no such folder.
        if (row.folder.empty()) continue;
        // Start menu and programs are one folder here; show it once.
        if (std::find(shown.begin(), shown.end(), row.folder) != shown.end()) continue;
        shown.push_back(row.folder);
        if (!addplace(list, listkinddrive, foldericon(owner, row.folder, budget), row.label, row.folder)) return false;
    }
    return true;
}

bool listfolder(int32_t owner, tstr8* list, int32_t order, const std::string& alwaysmask, int64_t maxsize,
                int64_t minsize, bool files, bool folders, bool pathentries, const std::string& excludemask,
                const std::string& includemask, const std::string& folder, tlistdetails details,
                toversize oversize) {
    if (!list) return false;
    tstr8lease lease(list);
    bool ok = false;
    try {
        // When listinit fails nothing is added, but listend still runs below.
        ok = listinit(list);
        if (ok && (files || folders)) {
            // An empty include mask would match nothing in maskmatch, so it is widened to "*",
            // which matches every non-empty name.
            const std::string include = includemask.empty() ? std::string("*") : includemask;
            // Both caches are cleared before any foldericon call, so this listing sees the drives,
            // special folders and pictures as they are now.
            refreshfoldericons();
            tpicturecache::shared().dropowner(owner);
            tpicturebudget budget = picturebudget(listpicturems, listpicturebytes);
            if (folder.empty()) {
                ok = listhome(owner, list, &budget);
            } else {
                const std::string f = withslash(folder);
                // An unsafe folder is not read and the answer is false, yet the list is still
                // finished.
                if (unsafefolder(f)) {
                    ok = false;
                } else {
                    // The leading heading is added only when files, folders and path entries are
                    // all wanted.
                    if (files && folders && pathentries) ok = addplace(list, listkindheading, 0, "", "");
                    if (ok && pathentries) ok = addpathentries(owner, list, f, budget);
                    if (ok) {
                        ok = addcontents(owner, list, f, files, folders, alwaysmask, maxsize, minsize, excludemask,
                                         include, order, details, budget, oversize);
                    }
                }
            }
        }
    } catch (...) {
        ok = false;
    }
    // Runs in its own try so the list is finished even after an exception above, which already set
    // ok to false.
    try {
        if (!listend(list, order)) ok = false;
    } catch (...) {
        ok = false;
    }
    return ok;
}

// Positions run from max(first, 0) up to first + count - 1; last is computed in 64 bits so first +
// count cannot overflow, and a negative count visits nothing. Example: first 10, count 5 visits 10
// to 14, stopping early where listget fails past the end.
bool listfolderpictures(int32_t owner, tstr8* list, const std::string& folder, int32_t first, int32_t count,
                        tpicturebudget& budget) {
    if (!list) return false;
    bool waiting = false;
    try {
        tlistitem item;
        const int64_t last = static_cast<int64_t>(first) + std::max(count, 0);
        for (int64_t i = std::max(first, 0); i < last; ++i) {
            if (!listget(list, static_cast<int32_t>(i), item)) break;
            // Icons of 0 and above are settled; only negated ones still wait.
            if (item.icon >= 0) continue;
            // A spent budget stops the walk at once and reports the rest as waiting without
            // looking at them.
            if (budget.spent()) {
                waiting = true;
                break;
            }
            // Folders inside the listed folder go by their name; places carry
            // their whole path.
            const std::string path = item.kind == listkindfolder ? withslash(folder) + item.name : item.name;
            const int32_t icon = foldericon(owner, path, &budget);
            listseticon(list, static_cast<int32_t>(i), icon);
            // foldericon can hand back a negated icon again when the budget runs out inside the
            // call, so that entry keeps waiting.
            waiting = waiting || icon < 0;
        }
    } catch (...) {
    }
    return waiting;
}

// The folder is opened only once an unread file (or folder, when asked) turns up, so a range that
// is all read costs no disk access. An open failure answers false at once.
bool listreaddetails(tstr8* list, const std::string& folder, int32_t first, int32_t count, bool folders) {
    if (!list || folder.empty()) return false;
    tplatformfolder place;
    bool opened = false;
    bool ok = true;
    try {
        tlistitem item;
        tplatformitemdetails d;
        const int64_t last = static_cast<int64_t>(first) + std::max(count, 0);
        for (int64_t i = std::max(first, 0); i < last; ++i) {
            if (!listget(list, static_cast<int32_t>(i), item)) break;
            if (item.detailed) continue;
            // Headings, drives and path entries have no details to read.
            if (item.kind != listkindfile && !(folders && item.kind == listkindfolder)) continue;
            if (!opened) {
                std::string message;
                if (!place.open(withslash(folder), message)) return false;
                opened = true;
            }
            // An entry that is gone keeps reading as unread, with size 0.
            if (!place.details(item.name, d)) {
                ok = false;
                continue;
            }
            takedetails(d, item);
            if (!listsetdetails(list, static_cast<int32_t>(i), item)) ok = false;
        }
    } catch (...) {
        ok = false;
    }
    return ok;
}
