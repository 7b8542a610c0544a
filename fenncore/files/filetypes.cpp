/*
 * Picks icons for folders and files, and describes file-type keys. A folder shows its own picture
 * from the picture cache when one loads within an optional budget of time and bytes. Otherwise it
 * gets a standard icon chosen by drive kind, the program's folders and system folders. The program
 * folder paths are cached in one shared record until refreshfoldericons clears it. File icons come
 * from a table of lowercase extensions, and filetype turns a key of '+'-joined extensions into a
 * caption and a filter.
 */
#include "filetypes.h"

#include "fenncore/data/tstr8.h"
#include "fenncore/files/drives.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/files/paths.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/imaging/picturedecoding.h"
#include "fenncore/imaging/tbasicimage.h"
#include "fenncore/imaging/teaformat.h"
#include "fenncore/imaging/tpicturecache.h"
#include "fenncore/platform/platformfiles.h"
#include "fenncore/system/msclock.h"

#include <algorithm>
#include <vector>

namespace {

// The program's own folders, resolved once per refresh: resolving them
// creates them on disk, which is too slow to repeat for every folder shown.
struct tprogcache {
    bool filled = false;
    std::string root, maker, settings, schemes;
};

// Shared by every folder lookup and emptied by refreshfoldericons.
tprogcache progcache;

const tprogcache& programfolders() {
    if (!progcache.filled) {
        progcache.root = rootfolder();
        progcache.maker = makerfolder();
        progcache.settings = settingsfolder();
        progcache.schemes = schemesfolder();
        // Marked filled only after all four paths have been resolved.
        progcache.filled = true;
    }
    return progcache;
}

struct ticonrow {
    const char* ext;
    int32_t icon;
};

// Compared whole with extlower's result; the first matching row wins, and unlisted extensions get
// iconplain.
const ticonrow iconrows[] = {
    {"bmp", iconpicture}, {"wmf", iconpicture}, {"emf", iconpicture}, {"jpg", iconpicture},
    {"jpeg", iconpicture}, {"jif", iconpicture}, {"gif", iconpicture}, {"ico", iconpicture},
    {"png", iconpicture}, {"tea", iconpicture}, {"tep", iconpicture},
    {"cur", 187}, {"ani", 187},
    {"wav", 172}, {"mp1", 172}, {"mp2", 172}, {"mp3", 172}, {"wma", 172},
    {"mid", 177}, {"midi", 177}, {"rmi", 177},
    {"m3u", 95},
    {"ini", 173}, {"txt", 173},
    {"rtf", 188},
    {"htm", 181}, {"html", 181},
    {"xml", 180},
    {"exe", 174},
    {"bat", 170},
    {"zip", 184},
    {"7z", 185},
    {"vrex", 189},
};

struct ttyperow {
    const char* key;
    const char* description;
};

// Keys match only as whole lowercase texts, so "ani+cur" finds no row while "cur+ani" does.
const ttyperow typerows[] = {
    {"*", "All Files"},
    {"ini", "INI Document"},
    {"txt", "Text Document"},
    {"vrex", "Corvane File"},
    {"xml", "XML (Pad) Document"},
    {"html", "HTML Document"},
    {"bat", "Batch File"},
    {"bmp", "Bitmap Picture"},
    {"gif", "GIF Picture"},
    {"jpg", "JPEG Picture"},
    {"jpeg", "JPEG Picture"},
    {"jif", "JIF Picture"},
    {"png", "Portable Network Graphic Picture"},
    {"ico", "Icon"},
    {"cur", "Static Cursor"},
    {"ani", "Animated Cursor"},
    {"tep", "Text Picture"},
    {"tea", "TEA Picture"},
    {"bvid", "Basic Video"},
    {"au22", "Raw Audio - 22,050 Hz"},
    {"au44", "Raw Audio - 44,100 Hz"},
    {"au48", "Raw Audio - 48,000 Hz"},
    {"mjpeg", "Motion JPEG Video"},
    {"m3u", "Playlist"},
    {"png+gif+jpg+jif+jpeg+bmp+tea", "All Images"},
    {"cur+ani", "All Cursors"},
    {"cur+ani+ico+png+gif", "All Cursors"},
    {"jpg+jif+jpeg", "All JPEG Pictures"},
};

// Lowercases ASCII letters only.
std::string lowertext(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

void refreshfoldericons() {
    // The next programfolders call resolves the paths again.
    progcache.filled = false;
    refreshspecialfolders();
}

namespace {

// The icon of a folder that shows no picture of its own.
int32_t standardfoldericon(const std::string& f) {
    // A bare root counts as a disk.
    if (f == "/" || f == "\\") return icondisk;
    // Drives are checked before the program's folders, so a drive's icon wins.
    if (const tdriveinfo* drive = driveatfolder(f)) {
        if (drive->kind == "cd") return iconcd;
        if (drive->kind == "removable" || drive->kind == "floppy" || drive->kind == "network") return iconremovable;
        return icondisk;
    }
    const tprogcache& prog = programfolders();
    if (f == prog.root) return iconopen;
    if (f == prog.settings) return iconsettings;
    if (f == prog.schemes) return iconschemes;
    // These system folders are looked up on every call and are not cached.
    if (f == startmenufolder()) return iconstartmenu;
    if (f == desktopfolder()) return icondesktop;
    if (f == programsfolder()) return iconprograms;
    if (f == prog.maker) return iconmaker;
    return iconfolder;
}

// The folder's own picture in the picture cache for the owner; 0 when it has
// none that loads. Its header is read first, so a picture too large for an
// icon, or one whose header claims more pixels than its bytes hold, is
// passed over before its pixels are allocated.
int32_t folderpicture(int32_t owner, const std::string& folder, tpicturebudget* budget) {
    // Most folders have no picture; one look at the disk settles that, where
    // loading goes through the checks of a name and an open.
    const std::string name = folder + folderpicturename;
    if (!platformfileexists(name)) return 0;
    tstr8 data;
    std::string message;
    int64_t from = 0;
    int64_t size = 0;
    tfileoptions options;
    options.existingname = true;
    // Only teaheader2 + 1 bytes are asked for, so teainfo can judge the header before the whole
    // file is read.
    if (!loadrange(name, &data, message, teaheader2 + 1, from, size, options)) return 0;
    teaheader header;
    if (!teainfo(data.memory, static_cast<size_t>(std::max(data.len, 0)), header)) return 0;
    if (header.width > folderpictureside || header.height > folderpictureside) return 0;
    // Four bytes a pixel is the most a picture needs (runs of one pixel).
    const int64_t pixels = int64_t{header.width} * header.height;
    // A file larger than its header plus four bytes per pixel is refused; a 32 by 32 picture, for
    // example, may hold at most headersize + 4096 bytes. A picture is also refused when
    // teapixelroom, given the file size, answers fewer pixels than the header claims.
    if (size > header.headersize + 4 * pixels || pixels > teapixelroom(static_cast<size_t>(size), header)) return 0;
    // The budget is charged before decoding, so a picture that then fails still spends it; bytes
    // may go negative, which spent counts as spent.
    if (budget != nullptr) budget->bytes -= size + 4 * pixels;
    // Reset so the second load reads the whole file from its start.
    from = 0;
    if (!loadrange(name, &data, message, size, from, size, options)) return 0;
    tbasicimage picture;
    if (!decodepicture(data, picture)) return 0;
    return tpicturecache::shared().add(owner, picture);
}

} // namespace

// Spent when the bytes run out or the deadline has passed.
bool tpicturebudget::spent() const { return bytes <= 0 || msclock() >= deadline; }

// The deadline is now plus ms on the millisecond clock.
tpicturebudget picturebudget(int64_t ms, int64_t bytes) { return tpicturebudget{msclock() + ms, bytes}; }

int32_t foldericon(int32_t owner, const std::string& folder, tpicturebudget* budget) {
    // Every comparison below uses the folder with its slash added.
    const std::string f = withslash(folder);
    // An owner of 0 or less never looks for a picture.
    if (owner > 0) {
        // The negative sign marks a folder whose own picture was skipped because the budget was
        // spent, as opposed to one that has none.
        if (budget != nullptr && budget->spent()) return -standardfoldericon(f);
        if (const int32_t picture = folderpicture(owner, f, budget)) return picture;
    }
    return standardfoldericon(f);
}

int32_t fileicon(const std::string& name) {
    const std::string ext = extlower(name);
    for (const ticonrow& row : iconrows)
        if (ext == row.ext) return row.icon;
    return iconplain;
}

bool filetype(const std::string& key, std::string& caption, std::string& keyout, std::string& filter) {
    // Cleared first, so a key that matches no row leaves all three outputs empty.
    caption.clear();
    keyout.clear();
    filter.clear();
    const std::string k = lowertext(key);
    for (const ttyperow& row : typerows) {
        if (k != row.key) continue;
        std::string extensions;
        size_t from = 0;
        // Running up to from == size handles the piece after the last '+'; empty pieces are
        // skipped. For example, "jpg+jif+jpeg" gives the caption "All JPEG Pictures
        // (jpg;jif;jpeg)" and the filter "*.jpg;*.jif;*.jpeg".
        while (from <= k.size()) {
            size_t to = k.find('+', from);
            if (to == std::string::npos) to = k.size();
            const std::string ext = k.substr(from, to - from);
            from = to + 1;
            if (ext.empty()) continue;
            if (!extensions.empty()) {
                extensions += ';';
                filter += ';';
            }
            extensions += ext;
            // "*" goes into the filter as it is; any other extension gets "*." in front.
            filter += ext == "*" ? ext : "*." + ext;
        }
        caption = std::string(row.description) + " (" + extensions + ")";
        keyout = k;
        return true;
    }
    return false;
}
