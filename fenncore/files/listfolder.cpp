#include "listfolder.h"

#include "fenncore/data/tstr8lease.h"
#include "fenncore/files/drives.h"
#include "fenncore/files/filelist.h"
#include "fenncore/files/filetypes.h"
#include "fenncore/files/paths.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/platform/platformfolders.h"

#include <algorithm>
#include <vector>

namespace {

bool addplace(tstr8* list, int32_t kind, int32_t icon, const std::string& label, const std::string& name) {
    return listadd(list, kind, icon, label, name, 0, 0, 0, 1, 1, 0, 0);
}

bool addpathentries(int32_t owner, tstr8* list, const std::string& folder) {
    if (!addplace(list, listkindpath, 0, "", "")) return false;
    bool first = true;
    for (size_t i = 0; i < folder.size(); ++i) {
        if (!isseparator(folder[i])) continue;
        const std::string name = folder.substr(0, i + 1);
        // The root is labelled with its drive, and so is any ancestor that is
        // itself the mount point of a drive.
        const bool labelled = first || driveatfolder(name) != nullptr;
        const std::string label = labelled ? drivelabel(name, true) : std::string();
        if (!addplace(list, listkindpath, foldericon(owner, name), label, name)) return false;
        first = false;
    }
    return true;
}

bool addcontents(int32_t owner, tstr8* list, const std::string& folder, bool files, bool folders,
                 const std::string& alwaysmask, int64_t maxsize, int64_t minsize, const std::string& excludemask,
                 const std::string& includemask) {
    std::vector<tplatformfolderitem> items;
    std::string message;
    if (!platformlistfolder(folder, items, message)) return false;
    // The directory's own order is arbitrary; adding in name order makes the
    // "As Is" orders repeatable.
    std::sort(items.begin(), items.end(),
              [](const tplatformfolderitem& a, const tplatformfolderitem& b) { return a.name < b.name; });
    for (const tplatformfolderitem& it : items) {
        if (it.isfolder) {
            if (!folders) continue;
            if (!listadd(list, listkindfolder, foldericon(owner, folder + it.name + pathsep), "", it.name, it.second,
                         it.minute, it.hour, it.day, it.month, it.year, 0))
                return false;
            continue;
        }
        if (!files) continue;
        const bool outside = it.size < minsize || (maxsize >= 0 && it.size > maxsize);
        if (outside && !maskmatch(it.name, alwaysmask)) continue;
        if (!maskmatch(it.name, includemask)) continue;
        if (!excludemask.empty() && maskmatch(it.name, excludemask)) continue;
        if (!listadd(list, listkindfile, fileicon(it.name), "", it.name, it.second, it.minute, it.hour, it.day,
                     it.month, it.year, it.size))
            return false;
    }
    return true;
}

} // namespace

bool listhome(int32_t owner, tstr8* list) {
    if (!addplace(list, listkindheading, 0, "", "Drives")) return false;
    for (const tdriveinfo& d : presentdrives()) {
        const std::string label = drivelabel(d.folder, true);
        if (!addplace(list, listkinddrive, foldericon(owner, d.folder), label, d.folder)) return false;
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
    std::vector<std::string> shown;
    for (const tspecialrow& row : rows) {
        if (row.folder.empty()) continue;
        // Start menu and programs are one folder here; show it once.
        if (std::find(shown.begin(), shown.end(), row.folder) != shown.end()) continue;
        shown.push_back(row.folder);
        if (!addplace(list, listkinddrive, foldericon(owner, row.folder), row.label, row.folder)) return false;
    }
    return true;
}

bool listfolder(int32_t owner, tstr8* list, int32_t order, const std::string& alwaysmask, int64_t maxsize,
                int64_t minsize, bool files, bool folders, bool pathentries, const std::string& excludemask,
                const std::string& includemask, const std::string& folder) {
    if (!list) return false;
    tstr8lease lease(list);
    bool ok = false;
    try {
        ok = listinit(list);
        if (ok && (files || folders)) {
            const std::string include = includemask.empty() ? std::string("*") : includemask;
            refreshfoldericons();
            if (folder.empty()) {
                ok = listhome(owner, list);
            } else {
                const std::string f = withslash(folder);
                if (unsafefolder(f)) {
                    ok = false;
                } else {
                    if (files && folders && pathentries) ok = addplace(list, listkindheading, 0, "", "");
                    if (ok && pathentries) ok = addpathentries(owner, list, f);
                    if (ok) ok = addcontents(owner, list, f, files, folders, alwaysmask, maxsize, minsize, excludemask, include);
                }
            }
        }
    } catch (...) {
        ok = false;
    }
    try {
        if (!listend(list, order)) ok = false;
    } catch (...) {
        ok = false;
    }
    return ok;
}
