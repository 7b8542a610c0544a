#pragma once

#include <string>
#include <vector>

// Drives and special folders.
//
// On this platform a "drive" is a mounted file system a user would browse:
// "/" and the mount points under /media, /run/media and /mnt. Where the
// framework shows a drive letter ("X:") it shows the mount point instead.
// Paths written with a drive letter name no drive here.

struct tdriveinfo {
    std::string folder;  // mount point, ending with the separator
    std::string kind;    // as drivekind
    std::string label;   // volume label, or the mount point's last part; "" for "/"
};

// True when the file system that holds the path answers. False for empty,
// relative or unsafe paths and for drive-letter paths.
bool driveok(const std::string& path);

// "fixed", "removable", "network", "cd" or "ram" for the file system that
// holds the path, from its type and its block device's removable flag.
std::string drivekind(const std::string& path);

// The kind for a file system type and its device: "network" for nfs, cifs,
// sshfs and the like, "cd" for iso9660 and udf, "ram" for tmpfs and ramfs,
// "removable" when the block device says so, "fixed" otherwise.
std::string filesystemkind(const std::string& type, const std::string& device);

// The volume label of the file system that holds the path. With the letter:
// label + " (" + mount point + ")" when there is a label, else the mount
// point alone.
std::string drivelabel(const std::string& path, bool withletter);

// The drives of the home list, "/" first. Cached; refreshspecialfolders
// reads them again.
const std::vector<tdriveinfo>& presentdrives();

// The drive whose mount point is exactly this folder, or null.
const tdriveinfo* driveatfolder(const std::string& folder);

// Special folders. Every answer ends with the separator.
enum class tspecial { desktop, startmenu, programs };

// The platform's folder for the id, falling back to the temporary folder when
// the lookup gives nothing usable.
std::string specialfolder(tspecial id);

// Cached answers; refreshspecialfolders reads everything again (done at
// start-up and at every folder listing).
std::string desktopfolder();
std::string startmenufolder();
std::string programsfolder();
// $TMPDIR or /tmp, created when missing.
std::string tempfolder();
// The machine-wide temporary folder /var/tmp; tempfolder when it is missing.
std::string commontemp();
void refreshspecialfolders();

// The user's home folder (ends with the separator). Tests point it somewhere
// harmless with sethomeoverride; an empty text restores the real one. While
// overridden, $XDG_CONFIG_HOME and $XDG_DATA_HOME are ignored in favour of
// the override's ".config" and ".local/share".
std::string homefolder();
void sethomeoverride(const std::string& folder);

// The value of XDG_<key>_DIR in a user-dirs.dirs text, with "$HOME"
// expanded; "" when the key is missing or the value is not a usable folder.
std::string xdguserdir(const std::string& dirsfile, const std::string& key, const std::string& home);
