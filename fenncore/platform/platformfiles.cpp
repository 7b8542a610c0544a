#include "platformfiles.h"

#include "platformrandom.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string_view>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary's name is "." + the target's name + this + six random
// characters. A very long target name is shortened in the temporary's name so
// that the result stays within the file system's limit of 255 bytes.
constexpr const char* tempmark = ".fenn-";
constexpr size_t tempmarklen = 6;
constexpr size_t temprandomlen = 6;
constexpr size_t tempbasemax = 200;
constexpr const char tempchars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Read and write calls are kept below this so that a count always fits the
// system's signed result.
constexpr int64_t maxiosize = 1 << 30;

bool isalnumascii(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The folder part of a name, up to and including the last "/"; empty when
// the name has none. Only "/" counts, because that is what the system splits
// on: a temporary must land in the same folder as its target for the final
// rename to be atomic.
std::string folderpart(const std::string& name) {
    const size_t at = name.rfind('/');
    return at == std::string::npos ? std::string() : name.substr(0, at + 1);
}

std::string namepart(const std::string& name) {
    const size_t at = name.rfind('/');
    return at == std::string::npos ? name : name.substr(at + 1);
}

// "." + name + ".fenn-", with the name shortened when it is very long.
std::string tempprefix(const std::string& target) {
    const std::string base = namepart(target);
    return "." + base.substr(0, tempbasemax) + tempmark;
}

bool openfolderfd(const std::string& folder, int& fd) {
    do {
        fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd >= 0;
}

// Removes the temporaries in `folder` whose names start with `prefix` (all
// temporaries when it is empty) and that no running save holds locked. They
// are what a save left behind when its process was killed or the machine
// went down before the rename. Only this user's regular files are touched:
// somebody else's file of the same pattern is not ours to judge.
void sweepfolder(const std::string& folder, const std::string& prefix) {
    int dirfd = -1;
    if (!openfolderfd(folder, dirfd)) return;
    DIR* dir = fdopendir(dirfd);
    if (dir == nullptr) {
        close(dirfd);
        return;
    }
    const uid_t self = geteuid();
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!prefix.empty() &&
            (name.size() != prefix.size() + temprandomlen || name.substr(0, prefix.size()) != prefix))
            continue;
        if (!platformistempname(std::string(name))) continue;
        int fd = -1;
        do {
            fd = openat(dirfd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) continue;
        struct stat st {};
        // A lock we can take means the save that made this file is gone; a
        // file system without locks refuses it, and then nothing is removed.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == self && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dirfd, entry->d_name, 0);
        close(fd);
    }
    closedir(dir);
}

// The umask of the process, read without changing it: umask() can only be
// asked by setting it, which another thread creating a file at that moment
// would feel.
mode_t currentumask() {
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned int mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f) != nullptr)
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found) return static_cast<mode_t>(mask & 0777);
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// Makes a new name in the folder durable; the content behind it was flushed
// before. The new content is in place whatever this answers.
void flushfolderof(const std::string& target) { platformflushfolder(folderpart(target)); }

tnoreplace noreplacestart = tnoreplace::best;

} // namespace

namespace {

void stampfrom(const struct stat& st, tfilestamp& stamp) {
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.mtimens = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.mode = static_cast<int32_t>(st.st_mode & 0777);
    stamp.links = static_cast<int64_t>(st.st_nlink);
}

} // namespace

bool platformstampfile(tfilehandle file, tfilestamp& stamp) {
    struct stat st {};
    if (file < 0 || fstat(file, &st) != 0) return false;
    stampfrom(st, stamp);
    return true;
}

bool platformstampname(const std::string& name, tfilestamp& stamp) {
    struct stat st {};
    if (name.empty() || stat(name.c_str(), &st) != 0) return false;
    stampfrom(st, stamp);
    return true;
}

int64_t platformnamemax(const std::string& folder) {
    const long n = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return n > 0 ? static_cast<int64_t>(n) : 255;
}

bool platformfileexists(const std::string& name) {
    struct stat st {};
    return !name.empty() && stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool platformfolderexists(const std::string& name) {
    struct stat st {};
    return !name.empty() && stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

tnamekind platformnamekind(const std::string& name) {
    struct stat st {};
    if (name.empty()) return tnamekind::none;
    if (stat(name.c_str(), &st) != 0) {
        if (errno == ENAMETOOLONG) return tnamekind::toolong;
        return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? tnamekind::none : tnamekind::unknown;
    }
    if (S_ISREG(st.st_mode)) return tnamekind::file;
    return S_ISDIR(st.st_mode) ? tnamekind::folder : tnamekind::other;
}

bool platformnametaken(const std::string& name) {
    struct stat st {};
    return !name.empty() && lstat(name.c_str(), &st) == 0;
}

int64_t platformpathmax() { return PATH_MAX; }

bool platformfolderwritable(const std::string& name) {
    return platformfolderexists(name) && access(name.c_str(), W_OK | X_OK) == 0;
}

bool platformislink(const std::string& name) {
    struct stat st {};
    return !name.empty() && lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool platformmakefolder(const std::string& name, int32_t mode) {
    if (name.empty()) return false;
    if (mkdir(name.c_str(), static_cast<mode_t>(mode) & 07777) == 0) return true;
    return errno == EEXIST && platformfolderexists(name);
}

bool platformrenamefresh(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return false;
    // A second name made by link() never replaces a file, so no file that
    // appeared meanwhile is lost.
    if (link(from.c_str(), to.c_str()) == 0) {
        if (unlink(from.c_str()) == 0) return true;
        unlink(to.c_str());
        return false;
    }
    if (errno == EEXIST) return false;
    struct stat st {};
    if (lstat(to.c_str(), &st) == 0 || errno != ENOENT) return false;
    return rename(from.c_str(), to.c_str()) == 0;
}

bool platformdeletefile(const std::string& name) {
    return !name.empty() && unlink(name.c_str()) == 0;
}

bool platformclearreadonly(const std::string& name) {
    struct stat st {};
    if (name.empty() || lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if ((st.st_mode & S_IWUSR) != 0) return true;
    // AT_SYMLINK_NOFOLLOW makes sure that a link swapped in meanwhile is
    // refused instead of followed.
    return fchmodat(AT_FDCWD, name.c_str(), (st.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW) == 0;
}

tfilehandle platformopenread(const std::string& name, bool keepaccesstime) {
    if (name.empty()) return nofile;
    int fd = -1;
    // O_NONBLOCK keeps a pipe swapped in for the file from blocking the open;
    // the check below then refuses it.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
#ifdef O_NOATIME
    // The system takes O_NOATIME only for the file's owner; anyone else
    // reads the file the ordinary way.
    if (keepaccesstime) {
        do {
            fd = open(name.c_str(), flags | O_NOATIME);
        } while (fd < 0 && errno == EINTR);
    }
#endif
    if (fd < 0) {
        do {
            fd = open(name.c_str(), flags);
        } while (fd < 0 && errno == EINTR);
    }
    if (fd < 0) return nofile;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nofile;
    }
    const int now = fcntl(fd, F_GETFL);
    if (now >= 0) fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    return fd;
}

tlockresult platformlockfile(const std::string& name, tfilehandle& file) {
    file = nofile;
    if (name.empty()) return tlockresult::unavailable;
    // As platformopenread: a pipe swapped in must not block the open.
    int fd = -1;
    do {
        fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return tlockresult::unavailable;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return tlockresult::unavailable;
    }
    int rc = 0;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        file = fd;
        return tlockresult::locked;
    }
    const bool busy = errno == EWOULDBLOCK;
    close(fd);
    return busy ? tlockresult::busy : tlockresult::unavailable;
}

bool platformseek(tfilehandle file, int64_t pos) {
    if (file < 0 || pos < 0) return false;
    return lseek(file, static_cast<off_t>(pos), SEEK_SET) == static_cast<off_t>(pos);
}

int64_t platformread(tfilehandle file, void* dest, int64_t count) {
    if (file < 0 || dest == nullptr || count < 0) return -1;
    if (count > maxiosize) count = maxiosize;
    ssize_t got = 0;
    do {
        got = read(file, dest, static_cast<size_t>(count));
    } while (got < 0 && errno == EINTR);
    return static_cast<int64_t>(got);
}

bool platformwriteall(tfilehandle file, const void* src, int64_t count) {
    if (file < 0 || count < 0 || (src == nullptr && count > 0)) return false;
    const auto* p = static_cast<const char*>(src);
    while (count > 0) {
        const int64_t piece = count > maxiosize ? maxiosize : count;
        const ssize_t put = write(file, p, static_cast<size_t>(piece));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        count -= put;
    }
    return true;
}

void platformclosefile(tfilehandle& file) {
    if (file < 0) return;
    // Linux releases the descriptor even when close reports EINTR, so a retry
    // could close a descriptor another part of the program just opened.
    close(file);
    file = nofile;
}

tfilehandle platformcreatetemp(const std::string& target, std::string& tempname, bool sweep) {
    tempname.clear();
    if (namepart(target).empty()) return nofile;
    if (sweep) sweepfolder(folderpart(target), tempprefix(target));
    const std::string base = folderpart(target) + tempprefix(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = base;
        // One call of the system for the whole name: bytes below the largest
        // multiple of the alphabet's size pick a character evenly, and the
        // rare byte above it is drawn again one at a time.
        constexpr size_t alphabet = sizeof tempchars - 1;
        unsigned char bytes[temprandomlen];
        const bool drawn = platformrandombytes(bytes, sizeof bytes);
        for (size_t i = 0; i < temprandomlen; ++i) {
            const bool even = drawn && bytes[i] < 256 / alphabet * alphabet;
            name += tempchars[even ? bytes[i] % alphabet : platformrandom(alphabet)];
        }
        int fd = -1;
        do {
            fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nofile;
        }
        // The lock tells other saves that this temporary is alive. Where the
        // file system has no locks, nobody else can take one either, so the
        // temporary is never removed as an orphan.
        flock(fd, LOCK_EX | LOCK_NB);
        tempname = name;
        return fd;
    }
    return nofile;
}

void platformsweeptemps(const std::string& folder) {
    if (!folder.empty()) sweepfolder(folder, std::string());
}

bool platformsetsize(tfilehandle file, int64_t size) {
    if (file < 0 || size < 0) return false;
    if (size == 0) return ftruncate(file, 0) == 0;
#ifdef __linux__
    int rc = 0;
    do {
        rc = fallocate(file, 0, 0, static_cast<off_t>(size));
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return true;
    // File systems that cannot reserve space get the plain size; a full disk
    // then shows up in the writes instead.
    if (errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) return false;
#endif
    int rt = 0;
    do {
        rt = ftruncate(file, static_cast<off_t>(size));
    } while (rt != 0 && errno == EINTR);
    return rt == 0;
}

bool platformflushtemp(tfilehandle file, int32_t mode, int64_t mtimens) {
    if (file < 0) return false;
    // The temporary was made 0600; it gets its final bits only now that its
    // content is complete, and never more than were asked for.
    const mode_t bits = mode >= 0 ? static_cast<mode_t>(mode) & 0777 : 0644 & ~currentumask();
    if (fchmod(file, bits) != 0) return false;
    if (mtimens >= 0) {
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(mtimens / 1000000000), static_cast<long>(mtimens % 1000000000)}};
        if (futimens(file, times) != 0) return false;
    }
    int rc = 0;
    do {
        rc = fsync(file);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool platformrenametemp(tfilehandle& file, const std::string& tempname, const std::string& target) {
    // The temporary stays open, and so locked, until it carries the target's
    // name; no other save can take it for an orphan in between.
    if (file < 0 || tempname.empty() || target.empty()) return false;
    if (rename(tempname.c_str(), target.c_str()) != 0) return false;
    flushfolderof(target);
    platformclosefile(file);
    return true;
}

void platformflushfolder(const std::string& folder) {
    int dirfd = -1;
    if (openfolderfd(folder, dirfd)) {
        fsync(dirfd);
        close(dirfd);
    }
}

tplaceresult platformplacetemp(tfilehandle& file, const std::string& tempname, const std::string& target,
                               bool flushfolder) {
    if (file < 0 || tempname.empty() || target.empty()) return tplaceresult::failed;
    tnoreplace way = noreplacestart;
    if (way == tnoreplace::best) {
        if (renameat2(AT_FDCWD, tempname.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            if (flushfolder) flushfolderof(target);
            platformclosefile(file);
            return tplaceresult::placed;
        }
        if (errno == EEXIST) return tplaceresult::exists;
        // EINVAL: the file system does not know the flag; ENOSYS: the kernel
        // does not know the call.
        if (errno != EINVAL && errno != ENOSYS) return tplaceresult::failed;
        way = tnoreplace::link;
    }
    if (way == tnoreplace::link) {
        // A new name for the same file fails when the name is taken, as a
        // rename without replacing would; the temporary's name then goes.
        if (link(tempname.c_str(), target.c_str()) == 0) {
            unlink(tempname.c_str());
            if (flushfolder) flushfolderof(target);
            platformclosefile(file);
            return tplaceresult::placed;
        }
        if (errno == EEXIST) return tplaceresult::exists;
        // EPERM is what FAT and similar file systems answer for a file
        // system without hard links.
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return tplaceresult::failed;
    }
    // The last way, for file systems with neither: not atomic, since a file
    // made between the look and the rename would be replaced, but it keeps
    // every file that was there before the save ended.
    if (platformnametaken(target)) return tplaceresult::exists;
    return platformrenametemp(file, tempname, target) ? tplaceresult::placed : tplaceresult::failed;
}

void platformsetnoreplace(tnoreplace start) { noreplacestart = start; }

void platformdiscardtemp(tfilehandle& file, const std::string& tempname) {
    platformclosefile(file);
    if (!tempname.empty()) unlink(tempname.c_str());
}

bool platformsamefile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    if (a.empty() || b.empty() || stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool platformistempname(const std::string& name) {
    // "." + at least one character + ".fenn-" + six letters or digits
    const size_t least = 1 + 1 + tempmarklen + temprandomlen;
    if (name.size() < least || name[0] != '.') return false;
    const size_t mark = name.size() - temprandomlen - tempmarklen;
    if (name.compare(mark, tempmarklen, tempmark) != 0) return false;
    for (size_t i = name.size() - temprandomlen; i < name.size(); ++i)
        if (!isalnumascii(name[i])) return false;
    return true;
}
