/*
 * Reads one folder's entries into a single string of zero-terminated names plus a vector of items
 * holding each name's offset, length and kind. The kind comes from the directory entry, and only
 * links and entries of unknown kind are looked up. Sizes and times are looked up later by name,
 * relative to the folder descriptor kept open, so details works only between read (or open) and
 * close. Large batches of details are split across threads. Sorting reorders the items, never the
 * name bytes.
 */
#include "tplatformfolder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// Kind of an item the directory entry did not tell, or a link: looked up
// relative to the folder. A link to a folder counts as a folder; a broken
// link stays a file. False when the item is gone.
bool lookupkind(int folder, const char* name, bool& isfolder, bool& islink) {
    struct stat own;
    // The link itself is examined first, so `islink` reflects the entry and not its target.
    if (::fstatat(folder, name, &own, AT_SYMLINK_NOFOLLOW) != 0) return false;
    islink = S_ISLNK(own.st_mode);
    if (!islink) {
        isfolder = S_ISDIR(own.st_mode);
        return true;
    }
    struct stat target;
    // This lookup follows the link; a broken link fails it and stays a file.
    isfolder = ::fstatat(folder, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
    return true;
}

} // namespace

tplatformfolder::~tplatformfolder() { close(); }

void tplatformfolder::close() {
    // closedir also closes the descriptor handed to fdopendir, so `handle` is closed directly only
    // when no stream was made.
    if (dir != nullptr) {
        ::closedir(static_cast<DIR*>(dir));  // also closes the handle
    } else if (handle >= 0) {
        ::close(handle);
    }
    dir = nullptr;
    handle = -1;
    names.clear();
    items.clear();
}

bool tplatformfolder::open(const std::string& folder, std::string& message) {
    // Reopening discards the previous folder's names and items.
    close();
    handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) {
        message = (errno == EACCES || errno == EPERM) ? "Access Denied" : "File not found";
        return false;
    }
    return true;
}

bool tplatformfolder::read(const std::string& folder, std::string& message) {
    if (!open(folder, message)) return false;
    DIR* stream = ::fdopendir(handle);
    if (stream == nullptr) {
        message = "File not found";
        // fdopendir failed, so `dir` is still null and close shuts the bare descriptor.
        close();
        return false;
    }
    dir = stream;
    while (const dirent* d = ::readdir(stream)) {
        const char* n = d->d_name;
        // Only "." and ".." are skipped; ".profile" is kept.
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        titem it;
        switch (d->d_type) {
        case DT_DIR: it.folder = true; break;
        case DT_LNK:
        case DT_UNKNOWN:
            // The item vanished between readdir and the lookup, so it is left out.
            if (!lookupkind(handle, n, it.folder, it.link)) continue;
            break;
        default: break;
        }
        const size_t length = std::strlen(n);
        it.at = static_cast<uint32_t>(names.size());
        it.length = static_cast<uint32_t>(length);
        // The zero byte is stored too; "a" then "bc" give names "a\0bc\0", items at 0 and 2, and
        // namebytes 5.
        names.append(n, length + 1);
        items.push_back(it);
    }
    return true;
}

void tplatformfolder::sortbyname() {
    const char* base = names.data();
    std::sort(items.begin(), items.end(), [base](const titem& a, const titem& b) {
        // string_view compares bytes as unsigned, so "B" sorts before "a".
        return std::string_view(base + a.at, a.length) < std::string_view(base + b.at, b.length);
    });
}

bool tplatformfolder::details(std::string_view name, tplatformitemdetails& out) const {
    out = tplatformitemdetails{};
    // A longer name cannot be one entry, and the copy below needs room for a terminator that
    // string_view lacks.
    if (handle < 0 || name.empty() || name.size() > NAME_MAX) return false;
    char text[NAME_MAX + 1];
    std::memcpy(text, name.data(), name.size());
    text[name.size()] = 0;
    struct stat st;
    // A link is shown as what it leads to; a broken link by its own data.
    if (::fstatat(handle, text, &st, 0) != 0 && ::fstatat(handle, text, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    // Folders report 0 whatever the file system gives.
    out.size = S_ISDIR(st.st_mode) || st.st_size < 0 ? 0 : static_cast<int64_t>(st.st_size);
    struct tm local;
    const time_t when = st.st_mtime;
    // On failure the time fields keep their defaults.
    if (::localtime_r(&when, &local)) {
        out.year = local.tm_year + 1900;
        out.month = local.tm_mon + 1;
        out.day = local.tm_mday;
        out.hour = local.tm_hour;
        out.minute = local.tm_min;
        // A leap second (60) is held to 59.
        out.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    }
    return true;
}

void tplatformfolder::details(const std::vector<int32_t>& indexes, std::vector<tplatformitemdetails>& out,
                              std::vector<uint8_t>& found) const {
    const size_t n = indexes.size();
    out.assign(n, tplatformitemdetails{});
    found.assign(n, 0);
    auto run = [&](size_t first, size_t last) {
        // Each k is written by exactly one thread, and `indexes` must be valid item indexes.
        for (size_t k = first; k < last; ++k) found[k] = details(name(indexes[k]), out[k]) ? 1 : 0;
    };
    // Below a few thousand lookups a thread costs more than it saves.
    constexpr size_t perthread = 4096;
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // For example, n = 10000 with 16 cores gives min(16, 8, 3) = 3 parts of step 3334.
    const size_t parts = std::min<size_t>({cores, 8, (n + perthread - 1) / perthread});
    if (parts <= 1) {
        run(0, n);
        return;
    }
    std::vector<std::thread> helpers;
    const size_t step = (n + parts - 1) / parts;
    try {
        for (size_t p = 1; p < parts; ++p) helpers.emplace_back(run, p * step, std::min(n, (p + 1) * step));
    } catch (const std::system_error&) {
        // No thread to be had: this one does the rest itself.
        const size_t started = helpers.size();
        // With one helper started, it covers [step, 2·step), and this thread takes from 2·step to
        // the end.
        run((started + 1) * step, n);
    }
    run(0, std::min(n, step));
    // Joining before return guarantees every slot of `out` and `found` is filled.
    for (std::thread& t : helpers) t.join();
}
