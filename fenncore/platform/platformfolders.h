#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Folder enumeration, mounted file systems and the user's folders.

struct tplatformfolderitem {
    std::string name;
    int64_t size = 0;        // bytes, never negative; 0 for folders
    bool isfolder = false;   // a folder, or a link that leads to one
    bool islink = false;     // the item itself is a symbolic link
    // Last change as local time.
    int32_t year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Every item in the folder ("." and ".." left out, hidden items included).
// Links are described by what they lead to, so a link to a folder lists as a
// folder; `islink` tells callers that must not follow it. An item that
// vanishes while the folder is read is skipped. False with a message when
// the folder cannot be opened.
bool platformlistfolder(const std::string& folder, std::vector<tplatformfolderitem>& items, std::string& message);

struct tplatformmount {
    std::string device;
    std::string folder;  // mount point as written by the kernel, unescaped
    std::string type;    // file system type
};

// The mounted file systems of this process, in mount order.
std::vector<tplatformmount> platformmounts();
// Parses the text of /proc/self/mounts (octal escapes such as "\040"
// unescaped). Malformed lines are skipped.
std::vector<tplatformmount> platformparsemounts(const std::string& text);

// The volume label of a block device from /dev/disk/by-label; "" when it has
// none.
std::string platformdevicelabel(const std::string& device);
// True when the block device, or the disk it is a partition of, reports
// itself removable.
bool platformdeviceremovable(const std::string& device);

// True when the file system that holds the path answers a statvfs query.
// A path that does not exist yet is answered for its nearest existing folder.
bool platformfilesystemok(const std::string& path);

// An environment variable; "" when unset.
std::string platformenv(const std::string& name);
// $HOME, or the password database's home folder when $HOME is unset.
std::string platformhomefolder();

// Reads a small text file whole (at most maxbytes). False when it cannot be
// read.
bool platformreadsmallfile(const std::string& path, int32_t maxbytes, std::string& text);
