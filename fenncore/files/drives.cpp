/*
 * Works out where the special folders live (desktop, launcher folder, temp folders) and which
 * mounted filesystems count as drives, with a kind and a label for each. The desktop, start-menu,
 * programs and temp folders and the drive list come from one shared cache, which
 * refreshspecialfolders fills on first use. sethomeoverride empties that cache so the next lookup
 * refills it from the new home. drivekind and drivelabel read the mount table afresh on every
 * call, and the config and data folders follow the XDG variables unless a home override is set.
 */
#include "drives.h"

#include "fenncore/files/fileaccess.h"
#include "fenncore/files/paths.h"
#include "fenncore/platform/platformfolders.h"

namespace {

// filled stays false until refreshspecialfolders has run; each cached getter calls ensurecache
// before reading a field.
struct tfoldercache {
    bool filled = false;
    std::string desktop;
    std::string startmenu;
    std::string programs;
    std::string temp;
    std::string common;
    std::vector<tdriveinfo> drives;
};

tfoldercache cache;
// Either empty or ending in a separator; when set it replaces the platform home and also beats
// XDG_CONFIG_HOME and XDG_DATA_HOME.
std::string homeoverride;

bool startswith(const std::string& s, const std::string& head) {
    return s.size() >= head.size() && s.compare(0, head.size(), head) == 0;
}

bool isabsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

// Whether `folder` (a mount point without trailing separator, or "/") holds
// the path.
bool holds(const std::string& folder, const std::string& path) {
    // Other folders need the prefix to end at a separator: "/mnt/a" holds "/mnt/a" and "/mnt/a/x"
    // but not "/mnt/ab".
    if (folder == "/") return true;
    return startswith(path, folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// The mount that holds an absolute path: the longest mount point that is a
// prefix of it; among mounts on the same point the last one is on top.
bool mountof(const std::string& path, tplatformmount& found) {
    if (!isabsolute(path)) return false;
    bool any = false;
    for (const tplatformmount& m : platformmounts()) {
        if (!holds(m.folder, path)) continue;
        // Using >= lets a later mount of equal length win, so a mount stacked on the same point
        // replaces the earlier one; for "/home/u" with "/" and "/home" mounted, "/home" is chosen.
        if (!any || m.folder.size() >= found.folder.size()) {
            found = m;
            any = true;
        }
    }
    return any;
}

std::string kindofmount(const tplatformmount& m) {
    return filesystemkind(m.type, m.device);
}

std::string labelofmount(const tplatformmount& m) {
    std::string label = platformdevicelabel(m.device);
    if (label.empty() && m.folder != "/") label = lastpart(m.folder);
    // The two-character string is built with an explicit length so the NUL is part of the set; the
    // label is cut at the first '?' or NUL.
    const size_t cut = label.find_first_of(std::string("?\0", 2));
    if (cut != std::string::npos) label.resize(cut);
    return label;
}

std::string withlabel(const std::string& label, const std::string& folder, bool withletter) {
    if (!withletter) return label;
    // With a label and the letter wanted the result reads "Data (/mnt/data)"; with no label it is
    // the folder alone.
    return label.empty() ? folder : label + " (" + folder + ")";
}

bool browsable(const std::string& folder) {
    // Only root and the usual manual and removable mount trees become drives, so "/home" or
    // "/boot" never appear in the list.
    return folder == "/" || folder == "/mnt" || startswith(folder, "/mnt/") || startswith(folder, "/media/") ||
           startswith(folder, "/run/media/");
}

std::vector<tdriveinfo> readdrives() {
    const std::vector<tplatformmount> mounts = platformmounts();
    std::vector<tdriveinfo> drives;
    // "/" leads even when the table does not name it; the rest follow in
    // mount order, a re-mounted point keeping its first place but the
    // details of the mount on top.
    drives.push_back({"/", "fixed", ""});
    for (const tplatformmount& m : mounts) {
        if (!browsable(m.folder)) continue;
        tdriveinfo info{withslash(m.folder), kindofmount(m), labelofmount(m)};
        if (m.folder == "/") {
            // A mount of "/" overwrites the placeholder in place, so root always stays first.
            drives[0] = info;
            continue;
        }
        bool replaced = false;
        // An entry is only appended when no match exists, so at most one entry can share a folder
        // and this loop replaces at most one.
        for (tdriveinfo& d : drives)
            if (d.folder == info.folder) {
                d = info;
                replaced = true;
            }
        if (!replaced) drives.push_back(info);
    }
    return drives;
}

std::string configfolder() {
    if (!homeoverride.empty()) return homeoverride + ".config/";
    const std::string xdg = platformenv("XDG_CONFIG_HOME");
    // A relative or empty XDG value is ignored and the home-based default is used instead.
    if (isabsolute(xdg)) return withslash(xdg);
    const std::string home = homefolder();
    return home.empty() ? std::string() : home + ".config/";
}

std::string datafolder() {
    if (!homeoverride.empty()) return homeoverride + ".local/share/";
    const std::string xdg = platformenv("XDG_DATA_HOME");
    if (isabsolute(xdg)) return withslash(xdg);
    const std::string home = homefolder();
    return home.empty() ? std::string() : home + ".local/share/";
}

std::string looktempfolder() {
    const std::string env = platformenv("TMPDIR");
    // TMPDIR counts only when it is absolute and not unsafefolder; if the folder cannot be made,
    // /tmp/ is used without a further check.
    std::string folder = isabsolute(env) && !unsafefolder(env) ? withslash(env) : std::string("/tmp/");
    if (!makefolder(folder)) folder = "/tmp/";
    return folder;
}

// A special-folder answer is used only when it is longer than 2 characters.
std::string accepted(const std::string& folder) {
    // For example "/a" (two characters) gives empty, which lookspecial treats as no answer.
    return folder.size() > 2 ? withslash(folder) : std::string();
}

std::string lookspecial(tspecial id) {
    std::string folder;
    if (id == tspecial::desktop) {
        const std::string home = homefolder();
        std::string dirs;
        const std::string config = configfolder();
        // Reads at most 65536 bytes of user-dirs.dirs and takes XDG_DESKTOP_DIR from it, before
        // falling back to home plus "Desktop/".
        if (!config.empty() && platformreadsmallfile(config + "user-dirs.dirs", 65536, dirs))
            folder = accepted(xdguserdir(dirs, "DESKTOP", home));
        if (folder.empty() && !home.empty()) folder = accepted(home + "Desktop/");
    } else {
        const std::string data = datafolder();
        if (!data.empty()) folder = accepted(data + "applications/");
    }
    // looktempfolder never answers empty, so lookspecial never does either; an unknown desktop or
    // data folder ends up as the temp folder.
    return folder.empty() ? looktempfolder() : folder;
}

void ensurecache() {
    if (!cache.filled) refreshspecialfolders();
}

} // namespace

bool driveok(const std::string& path) {
    // Relative and unsafe paths are refused before the platform is asked.
    if (!isabsolute(path) || unsafefolder(path)) return false;
    return platformfilesystemok(path);
}

std::string filesystemkind(const std::string& type, const std::string& device) {
    static const char* const network[] = {
        "nfs", "nfs4", "cifs", "smbfs", "smb3", "sshfs", "fuse.sshfs", "afs", "ncpfs", "ceph",
        "glusterfs", "fuse.glusterfs", "davfs", "fuse.davfs2", "9p", "lustre", "fuse.rclone", "fuse.s3fs",
    };
    for (const char* t : network)
        if (type == t) return "network";
    if (type == "iso9660" || type == "udf" || startswith(device, "/dev/sr")) return "cd";
    if (type == "tmpfs" || type == "ramfs") return "ram";
    // Removability is tested only after the network, optical and RAM checks, so a tmpfs is always
    // "ram".
    if (platformdeviceremovable(device)) return "removable";
    return "fixed";
}

std::string drivekind(const std::string& path) {
    tplatformmount m;
    // A relative path or one that no mount holds counts as "fixed".
    if (!mountof(path, m)) return "fixed";
    return kindofmount(m);
}

std::string drivelabel(const std::string& path, bool withletter) {
    tplatformmount m;
    if (!mountof(path, m)) {
        // A drive-letter path names no drive here; show its letter as given.
        if (path.size() >= 2 && path[1] == ':' && !isseparator(path[0]))
            return withletter ? path.substr(0, 2) : std::string();
        return std::string();
    }
    return withlabel(labelofmount(m), m.folder, withletter);
}

const std::vector<tdriveinfo>& presentdrives() {
    ensurecache();
    return cache.drives;
}

const tdriveinfo* driveatfolder(const std::string& folder) {
    // Drive folders are stored with a trailing separator, so "/mnt/usb" must become "/mnt/usb/" to
    // match; the pointer points into the cache and lasts only until the next refresh.
    const std::string f = withslash(folder);
    for (const tdriveinfo& d : presentdrives())
        if (d.folder == f) return &d;
    return nullptr;
}

std::string specialfolder(tspecial id) {
    // Bypasses the cache and looks the folder up again on every call.
    return lookspecial(id);
}

std::string desktopfolder() {
    ensurecache();
    return cache.desktop;
}

std::string startmenufolder() {
    ensurecache();
    return cache.startmenu;
}

std::string programsfolder() {
    ensurecache();
    return cache.programs;
}

std::string tempfolder() {
    ensurecache();
    return cache.temp;
}

std::string commontemp() {
    ensurecache();
    return cache.common;
}

void refreshspecialfolders() {
    cache.temp = looktempfolder();
    // /var/tmp/ is preferred when it exists; otherwise the common temp folder is the user's temp
    // folder.
    cache.common = folderexists("/var/tmp/") ? std::string("/var/tmp/") : cache.temp;
    cache.desktop = lookspecial(tspecial::desktop);
    cache.startmenu = lookspecial(tspecial::startmenu);
    cache.programs = lookspecial(tspecial::programs);
    cache.drives = readdrives();
    cache.filled = true;
}

std::string homefolder() {
    if (!homeoverride.empty()) return homeoverride;
    const std::string home = platformhomefolder();
    return isabsolute(home) ? withslash(home) : std::string();
}

void sethomeoverride(const std::string& folder) {
    homeoverride = folder.empty() ? std::string() : withslash(folder);
    // Clearing filled makes the next cached getter rebuild every field from the new home.
    cache.filled = false;
}

std::string xdguserdir(const std::string& dirsfile, const std::string& key, const std::string& home) {
    const std::string wanted = "XDG_" + key + "_DIR=";
    std::string value;
    bool found = false;
    size_t from = 0;
    while (from < dirsfile.size()) {
        size_t to = dirsfile.find('\n', from);
        if (to == std::string::npos) to = dirsfile.size();
        std::string line = dirsfile.substr(from, to - from);
        from = to + 1;
        size_t at = 0;
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        // The key must start the line after blanks and match exactly, case included; other lines
        // are skipped.
        if (line.compare(at, wanted.size(), wanted) != 0) continue;
        std::string raw = line.substr(at + wanted.size());
        while (!raw.empty() && (raw.back() == '\r' || raw.back() == ' ' || raw.back() == '\t')) raw.pop_back();
        // The value is normally in double quotes, with \" \\ and \$ escaped.
        value.clear();
        if (!raw.empty() && raw[0] == '"') {
            for (size_t i = 1; i < raw.size() && raw[i] != '"'; ++i) {
                // A backslash makes the next character literal; the first unescaped quote ends the
                // value and anything after it is dropped.
                if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
                value += raw[i];
            }
        } else {
            value = raw;
        }
        found = true;  // the last assignment wins, as in a shell
    }
    if (!found || value.empty()) return std::string();
    if (value == "$HOME" || startswith(value, "$HOME/")) {
        if (home.empty()) return std::string();
        // Drops the leading "$HOME/": "$HOME/Desktop" with home "/home/u" gives
        // "/home/u/Desktop/", and "$HOME" alone gives the home itself.
        const std::string rest = value.size() > 6 ? value.substr(6) : std::string();
        return withslash(withslash(home) + rest);
    }
    // Any other value must be absolute; a bare "Desktop" gives empty.
    return isabsolute(value) ? withslash(value) : std::string();
}
