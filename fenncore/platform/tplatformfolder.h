#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Size and last change of one folder item.
struct tplatformitemdetails {
    int64_t size = 0;   // bytes, never negative; 0 for folders
    // Last change as local time.
    int32_t year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// One open folder: its item names and kinds, read in one pass, and the size
// and time of any item on request.
//
// Reading takes the kind from the directory entry itself, so a folder of
// 100,000 files is read without asking the file system about each one; only
// links and items on file systems that do not tell the kind are looked up.
// Sizes and times cost one lookup per item, relative to the open folder,
// and are read only for the items a caller asks about.
//
// Links are described by what they lead to, so a link to a folder lists as
// a folder; `islink` tells callers that must not follow it. "." and ".." are
// left out, hidden items are included.
class tplatformfolder {
public:
    tplatformfolder() = default;
    ~tplatformfolder();
    tplatformfolder(const tplatformfolder&) = delete;
    tplatformfolder& operator=(const tplatformfolder&) = delete;

    // Opens the folder without reading it. False with a message ("Access
    // Denied", "File not found") when it cannot be opened.
    bool open(const std::string& folder, std::string& message);
    // Opens the folder and reads every item's name and kind.
    bool read(const std::string& folder, std::string& message);
    void close();

    int32_t count() const { return static_cast<int32_t>(items.size()); }
    std::string_view name(int32_t index) const {
        const titem& it = items[static_cast<size_t>(index)];
        return std::string_view(names.data() + it.at, it.length);
    }
    bool isfolder(int32_t index) const { return items[static_cast<size_t>(index)].folder; }
    bool islink(int32_t index) const { return items[static_cast<size_t>(index)].link; }
    // Bytes of all names together (with one separator each).
    int64_t namebytes() const { return static_cast<int64_t>(names.size()); }

    // Puts the items in byte order of their names.
    void sortbyname();

    // Size and time of the named item of the open folder (of what a link
    // leads to; a broken link by its own data). False when it is gone.
    bool details(std::string_view name, tplatformitemdetails& out) const;
    // Details of the items at `indexes`, in the same positions of `out`;
    // `found` is 0 where an item is gone. Each lookup is one system call, so
    // a large batch is shared among the processor's cores.
    void details(const std::vector<int32_t>& indexes, std::vector<tplatformitemdetails>& out,
                 std::vector<uint8_t>& found) const;

private:
    struct titem {
        uint32_t at = 0;       // start of the name in `names`
        uint32_t length = 0;
        bool folder = false;
        bool link = false;
    };

    void* dir = nullptr;       // the platform's folder stream
    int handle = -1;           // the open folder, for lookups relative to it
    std::string names;         // every name, each followed by a zero byte
    std::vector<titem> items;
};
