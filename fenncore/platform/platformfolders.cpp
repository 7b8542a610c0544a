/*
 * Answers questions about mounted file systems, block devices, the environment and the home
 * folder, mostly by reading small kernel text files through platformreadsmallfile. platformmounts
 * reads /proc/self/mounts and hands the text to platformparsemounts. The two device queries first
 * resolve the device name with realpath, then match it against the /dev/disk/by-label links or
 * look it up under /sys/class/block. No state is kept between calls: each query opens again what
 * it reads.
 */
#include "platformfolders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Answers "" when the path cannot be resolved, for example when it is missing or cannot be
// searched; callers take "" as no answer.
std::string realpathof(const std::string& path) {
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer)) return std::string();
    return buffer;
}

// Trailing slashes are dropped first, so "/a/b/" gives "/a", "/a" gives "/" and "/" stays "/". A
// name with no slash gives "", which ends the upward walk in platformfilesystemok.
std::string parentof(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const size_t at = p.rfind('/');
    if (at == std::string::npos) return std::string();
    if (at == 0) return "/";
    return p.substr(0, at);
}

// The kernel writes space, tab, newline and backslash in mount texts as
// three octal digits after a backslash.
std::string unescapeoctal(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Needs the backslash and three more characters. The first digit is limited to 0 to 3 so
        // the value fits in a byte: "\040" gives 0*64 + 4*8 + 0 = 32, a space.
        if (s[i] == '\\' && i + 3 < s.size()) {
            const char a = s[i + 1], b = s[i + 2], c = s[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// udev writes unsafe characters of label links as "\xNN".
std::string unescapehex(const std::string& s) {
    auto hexvalue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // "\x41" gives 4*16 + 1 = 65. A backslash that is not followed by 'x' and two hex digits
        // is kept as it stands.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            const int hi = hexvalue(s[i + 2]), lo = hexvalue(s[i + 3]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// A file that is missing, unreadable or empty counts as false.
bool readflag(const std::string& file) {
    std::string text;
    return platformreadsmallfile(file, 16, text) && !text.empty() && text[0] == '1';
}

} // namespace

std::vector<tplatformmount> platformparsemounts(const std::string& text) {
    std::vector<tplatformmount> mounts;
    size_t from = 0;
    while (from < text.size()) {
        size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        const std::string line = text.substr(from, to - from);
        from = to + 1;
        std::string fields[3];
        size_t at = 0;
        int got = 0;
        // Only the first three fields are taken, and any further fields are ignored. Escaped
        // spaces cannot split a field, because unescaping happens only after the split.
        while (got < 3) {
            while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
            if (at >= line.size()) break;
            size_t end = at;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
            fields[got++] = line.substr(at, end - at);
            at = end;
        }
        if (got < 3) continue;
        tplatformmount m;
        m.device = unescapeoctal(fields[0]);
        m.folder = unescapeoctal(fields[1]);
        m.type = unescapeoctal(fields[2]);
        // Lines whose mount point does not start with "/" after unescaping are dropped.
        if (m.folder.empty() || m.folder[0] != '/') continue;
        mounts.push_back(std::move(m));
    }
    return mounts;
}

std::vector<tplatformmount> platformmounts() {
    std::string text;
    if (!platformreadsmallfile("/proc/self/mounts", 4 * 1024 * 1024, text)) return {};
    return platformparsemounts(text);
}

std::string platformdevicelabel(const std::string& device) {
    if (device.empty() || device[0] != '/') return std::string();
    const std::string target = realpathof(device);
    if (target.empty()) return std::string();
    // Each label link is compared by its resolved target, so any alias of the device finds its
    // label. Without the folder the answer is "".
    DIR* dir = ::opendir("/dev/disk/by-label");
    if (!dir) return std::string();
    std::string label;
    while (const dirent* d = ::readdir(dir)) {
        // Skips "." and "..", and also any name that starts with a dot.
        if (d->d_name[0] == '.') continue;
        const std::string link = std::string("/dev/disk/by-label/") + d->d_name;
        if (realpathof(link) == target) {
            label = unescapehex(d->d_name);
            break;
        }
    }
    ::closedir(dir);
    return label;
}

bool platformdeviceremovable(const std::string& device) {
    if (device.empty() || device[0] != '/') return false;
    const std::string target = realpathof(device);
    // The last step of the resolved name is looked up in sysfs. For example, "/dev/sda1" gives
    // "sda1", and the realpath of /sys/class/block/sda1 lies inside the folder of its disk.
    if (target.rfind("/dev/", 0) != 0) return false;
    const std::string name = target.substr(target.rfind('/') + 1);
    const std::string sysdir = realpathof("/sys/class/block/" + name);
    if (sysdir.empty()) return false;
    // A partition has no flag of its own; its disk is the folder above.
    std::string flag;
    // When the device's own flag can be read, it decides the answer; the folder above is asked
    // only when it cannot be read.
    if (platformreadsmallfile(sysdir + "/removable", 16, flag)) return !flag.empty() && flag[0] == '1';
    return readflag(parentof(sysdir) + "/removable");
}

bool platformfilesystemok(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    std::string p = path;
    // Walks upward until statvfs answers. ENOENT and ENOTDIR mean a step does not exist yet, so
    // the parent is tried; any other error answers false. The depth cap bounds the loop.
    for (int depth = 0; depth < 4096 && !p.empty(); ++depth) {
        struct statvfs info;
        if (::statvfs(p.c_str(), &info) == 0) return true;
        if (errno != ENOENT && errno != ENOTDIR) return false;
        if (p == "/") return false;
        p = parentof(p);
    }
    return false;
}

std::string platformenv(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    return v ? std::string(v) : std::string();
}

std::string platformhomefolder() {
    // A HOME that is set but empty falls through to the password database.
    std::string home = platformenv("HOME");
    if (!home.empty()) return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    // An entry larger than the fixed buffer makes the call fail, and the answer is then "".
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return std::string();
}

bool platformreadsmallfile(const std::string& path, int32_t maxbytes, std::string& text) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[65536];
    bool ok = true;
    // Reads in 64 KiB chunks until maxbytes are gathered or the end is reached. The last chunk may
    // overshoot and is cut back below. On a read error, text keeps what was already read.
    while (static_cast<int64_t>(text.size()) < maxbytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (static_cast<int64_t>(text.size()) > maxbytes) text.resize(static_cast<size_t>(maxbytes));
    return ok;
}
