#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Mounted file systems and the user's folders. A folder's items are read
// through tplatformfolder.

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
